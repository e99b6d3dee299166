// Writes small RAR 1.5-4.x archives of stored (uncompressed) items, for tests that need
// archives this machine's tools cannot make.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeko::test {

using Bytes = std::vector<uint8_t>;

// 2024-05-17 13:45:30 as a DOS date-time.
constexpr uint32_t kFixtureDosTime = (44u << 25) | (5u << 21) | (17u << 16) | (13u << 11) | (45u << 5) | 15u;

struct FixtureItem {
    std::string name;            // the single-byte name field, as bytes
    std::u16string unicodeName;  // when set: flag 0x0200 and the encoded name after a zero byte
    Bytes data;                  // stored as it is
    bool directory = false;
    bool largeSizes = false;     // flag 0x0100 with the two high halves
    bool salt = false;           // flag 0x0400 and eight salt bytes
    bool extTime = false;        // flag 0x1000 with a modification time fraction
    uint16_t extraFlags = 0;
    uint8_t hostOS = 3;          // Unix
    uint32_t dosTime = kFixtureDosTime;
    uint8_t unpVer = 29;
    std::optional<uint64_t> unpackedSize;  // replaces the data's size in the header
    std::optional<uint32_t> attributes;    // replaces the attributes that follow from hostOS
};

Bytes MarkerBlock();
// A main header; a non-empty comment area makes it longer and sets flag 0x0002.
Bytes MainHeader(uint16_t flags = 0, const Bytes &commentArea = {});
// The header of one item, with its CRC. packSizeOverride replaces the packed size field.
Bytes FileHeader(const FixtureItem &item, const uint64_t *packSizeOverride = nullptr);
Bytes EndOfArchiveBlock();

// The RAR 2.x-4.x Unicode name encoding, in its plainest form.
Bytes EncodeUnicodeName(std::u16string_view name);

struct FixtureArchive {
    Bytes bytes;
    std::vector<size_t> headerOffsets;  // where each item's header starts
    std::vector<size_t> dataOffsets;    // where each item's packed data starts
};

struct ArchiveLayout {
    uint16_t mainFlags = 0;
    bool endBlock = true;
};

FixtureArchive StoredArchive(const std::vector<FixtureItem> &items, ArchiveLayout layout = {});

// Three stored items, the middle one ("outer.rar") itself a stored archive of one item
// ("inner.txt").
struct NestedArchive {
    FixtureArchive outer;
    FixtureArchive inner;
};
NestedArchive ArchiveInsideAnItem();

// size pseudo-random bytes, the same for the same seed.
Bytes RandomBytes(size_t size, uint32_t seed);

// A stored item of size bytes whose content depends on seed.
FixtureItem PatternItem(std::string name, size_t size, uint32_t seed = 1);

}  // namespace zeko::test
