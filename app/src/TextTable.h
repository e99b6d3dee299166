// A table of named texts: section and key of the language file, and the built-in English.
#pragma once

#include <QString>
#include <span>

namespace zeko::app {

class IniFile;

struct TextDefinition {
    const char *section;
    const char *key;
    const char *english;  // UTF-8
};

// Reads each text of the table from reader into texts (same order), with its English
// default where the file has none.
void LoadTextTable(std::span<const TextDefinition> table, const IniFile &reader, std::span<QString> texts);

std::span<const TextDefinition> ZarnTextDefinitions();
std::span<const TextDefinition> SpecTextDefinitions();

}  // namespace zeko::app
