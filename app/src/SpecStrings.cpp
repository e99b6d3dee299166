/*
 * Keeps one QString per SpecText, filled by LoadTextTable from the section, key and English rows
 * built out of ZEKO_SPEC_TEXTS. Until a reader is loaded, SpecStr returns default-constructed
 * strings.
 */
#include "SpecStrings.h"

#include <array>

#include "IniFile.h"
#include "TextTable.h"

namespace zeko::app {
namespace {

constexpr TextDefinition kDefinitions[] = {
#define ZEKO_TEXT_DEFINITION(section, key, english) {#section, #key, english},
    ZEKO_SPEC_TEXTS(ZEKO_TEXT_DEFINITION)
#undef ZEKO_TEXT_DEFINITION
};
// The table and the enum expand the same list, so equal counts keep each enumerator an index to
// its own row.
static_assert(std::size(kDefinitions) == kSpecTextCount);

std::array<QString, kSpecTextCount> g_texts;

}  // namespace

std::span<const TextDefinition> SpecTextDefinitions() { return kDefinitions; }

const QString &SpecStr(SpecText key) { return g_texts[key]; }

void LoadSpecStrings(const IniFile *reader) {
    if (reader) LoadTextTable(kDefinitions, *reader, g_texts);
}

}  // namespace zeko::app
