// The program's reader of language files and update descriptions, which come from disk and
// from the network, on the raw bytes of a file.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "FuzzCheck.h"
#include "IniFile.h"

using zeko::app::IniFile;

constexpr size_t kLookUps = 32;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = zeko::app::DecodeTextFile(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    const IniFile ini = IniFile::FromText(text);
    // Each look-up walks the file's keys: a few of them cover the reader, all of them would
    // make an input of many lines cost quadratic time.
    const auto keys = ini.Keys();
    for (size_t i = 0; i < keys.size() && i < kLookUps; ++i) {
        const auto &[section, key] = keys[i];
        ZEKO_FUZZ_CHECK(ini.ReadString(section, key, QString()).size() <= IniFile::kMaxValueLength);
        ini.ReadSection(section);
    }
    return 0;
}
