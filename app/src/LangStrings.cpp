/*
 * Parses the language file once and hands the same reader to the framework, standard-text and
 * product loaders, in that order.
 */
#include "LangStrings.h"

#include "IniFile.h"
#include "SpecStrings.h"
#include "StandardResStrings.h"
#include "ZARNStrings.h"

namespace zeko::app {

void LoadLangStrings(const QString &languageFile) {
    const IniFile reader(languageFile);
    LoadZARNStrings(&reader);
    LoadStandardResStrings(&reader, StandardTexts(), EnglishStandardTexts());
    LoadSpecStrings(&reader);
}

}  // namespace zeko::app
