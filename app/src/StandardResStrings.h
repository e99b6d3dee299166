// The standard texts of the program's own dialogs and message boxes (button captions,
// captions of the four box kinds, file and password dialog texts), as name=value lines of
// the language file's section "StandardResStrings", with a built-in English list.
#pragma once

#include <QString>
#include <QStringList>

namespace zeko::app {

class IniFile;

QStringList EnglishStandardTexts();

// Replaces list by the section's lines, or by a copy of englishList when the section gives
// none. Does nothing without a reader.
void LoadStandardResStrings(const IniFile *reader, QStringList &list, const QStringList &englishList);

// The list the dialogs use now.
QStringList &StandardTexts();
// The text of one name in that list; the English one when the list lacks it.
QString StandardText(const QString &name);

}  // namespace zeko::app
