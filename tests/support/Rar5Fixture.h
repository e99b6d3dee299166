// Writes small RAR 5.0 archives of stored items, for tests that need exact offsets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "RarFixture.h"

namespace zeko::test {

struct Rar5Item {
    std::string name;  // UTF-8
    Bytes data;        // stored as it is
    bool directory = false;
};

struct Rar5Layout {
    bool quickOpenCache = false;  // a "QO" service header whose data copies every file header
    bool locator = false;         // with the cache: the main header points to it, as RAR 5 writes
    bool endHeader = true;
};

// The variable-length integer of the format.
Bytes Vint(uint64_t value);
// One file header, with its CRC; dataSizeOverride replaces the data size it claims.
Bytes Rar5FileHeader(const Rar5Item &item, const uint64_t *dataSizeOverride = nullptr);

FixtureArchive Rar5StoredArchive(const std::vector<Rar5Item> &items, Rar5Layout layout = {});

}  // namespace zeko::test
