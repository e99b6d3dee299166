#include "ZARNStrings.h"

#include <array>

#include "IniFile.h"
#include "TextTable.h"

namespace zeko::app {
namespace {

constexpr TextDefinition kDefinitions[] = {
#define ZEKO_TEXT_DEFINITION(section, key, english) {#section, #key, english},
    ZEKO_ZARN_TEXTS(ZEKO_TEXT_DEFINITION)
#undef ZEKO_TEXT_DEFINITION
};
// Keeps the definitions and the enum the same length, so ZarnStr(key) reads the slot filled from
// the matching definition.
static_assert(std::size(kDefinitions) == kZarnTextCount);

std::array<QString, kZarnTextCount> g_texts;
QString g_copyrightNotice;

}  // namespace

std::span<const TextDefinition> ZarnTextDefinitions() { return kDefinitions; }

const QString &ZarnStr(ZarnText key) { return g_texts[key]; }

const QString &CopyrightNotice() { return g_copyrightNotice; }

void LoadZARNStrings(const IniFile *reader) {
    if (!reader) return;
    LoadTextTable(kDefinitions, *reader, g_texts);
    // Rebuilt after every load, so the notice follows the language just read.
    g_copyrightNotice = g_texts[SCopyrightNotice1] + g_texts[SCopyrightNotice2] + g_texts[SCopyrightNotice3];
}

}  // namespace zeko::app
