// The compressed items of real archives, for benchmark archives larger than any sample: no
// archiver on these machines compresses in the RAR formats, so each item's header and packed
// data are copied as they are, under a new name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "RarFixture.h"

namespace zeko::bench {

using zeko::test::Bytes;

struct CorpusItem {
    // RAR 1.5-4.x: the whole block header; RAR 5.0: the fields from the header type on,
    // without the CRC and the size that a renamed copy needs anew.
    Bytes header;
    size_t nameStart = 0;  // the name field; in RAR 5.0 with the length that comes before it
    size_t nameEnd = 0;
    Bytes packed;
    uint64_t unpackedSize = 0;
    uint32_t crc = 0;  // CRC-32 of the unpacked data
};

// The items of one archive file that decompress on their own wherever they are put: neither
// stored, solid, encrypted, split, a directory, a link nor (RAR 1.5-4.x) with a comment in
// their header. Archives that are volumes, solid or have encrypted headers give none.
std::vector<CorpusItem> CompressedItems(const Bytes &archive, bool rar5);

// The item's header under a new name, its CRC made again.
Bytes RenamedHeader(const CorpusItem &item, const std::string &name, bool rar5);

}  // namespace zeko::bench
