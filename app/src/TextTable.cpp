/*
 * Fills texts[i] from each entry's section and key, defaulting to its English; texts must be no
 * shorter than table.
 */
#include "TextTable.h"

#include "IniFile.h"

namespace zeko::app {

void LoadTextTable(std::span<const TextDefinition> table, const IniFile &reader, std::span<QString> texts) {
    for (size_t i = 0; i < table.size(); ++i) {
        texts[i] = reader.ReadString(QString::fromLatin1(table[i].section), QString::fromLatin1(table[i].key),
                                     QString::fromUtf8(table[i].english));
    }
}

}  // namespace zeko::app
