/*
 * Builds RAR 1.5-4.x archives byte by byte from stored items. BlockStart lays down the seven-byte
 * common header with a zero CRC and a zero size, and Seal fills both once the block is complete,
 * so Seal must run after every field is appended. FileHeader turns a FixtureItem's options into
 * flag bits and optional fields. StoredArchive joins the marker, a main header, each item's header
 * and raw data, and an optional end block, recording where each header and data run starts.
 * PatternItem and RandomBytes give repeatable contents, so tests can compare against known bytes.
 */
#include "RarFixture.h"

#include <zlib.h>

#include <algorithm>
#include <random>

namespace zeko::test {
namespace {

// Writes the low 16 bits, least significant byte first; any higher bits of v are dropped.
void Put16(Bytes &b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}

// Little-endian as two halves: 0x12345678 becomes 78 56 34 12.
void Put32(Bytes &b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

uint32_t Crc32(const uint8_t *data, size_t size) {
    return static_cast<uint32_t>(crc32(0L, data, static_cast<uInt>(size)));
}

// Fills HEAD_CRC and HEAD_SIZE of a finished block header.
void Seal(Bytes &header) {
    // The size is stored before the CRC is taken because the CRC covers these two bytes.
    header[5] = header.size() & 0xFF;
    header[6] = (header.size() >> 8) & 0xFF;
    // The CRC runs from the type byte to the end and keeps only the low 16 bits of the CRC-32.
    const uint16_t crc = Crc32(header.data() + 2, header.size() - 2) & 0xFFFF;
    header[0] = crc & 0xFF;
    header[1] = crc >> 8;
}

// Offsets 0-1 (CRC) and 5-6 (size) are left zero for Seal or MainHeader to overwrite.
Bytes BlockStart(uint8_t type, uint16_t flags) {
    Bytes b(2, 0);
    b.push_back(type);
    Put16(b, flags);
    Put16(b, 0);
    return b;
}

}  // namespace

Bytes MarkerBlock() { return {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00}; }

// After the common seven bytes come six zero bytes (a 16-bit and a 32-bit field), so the fixed
// part is 13 bytes before any comment area.
Bytes MainHeader(uint16_t flags, const Bytes &commentArea) {
    // A non-empty comment area turns flag 0x0002 on, whatever flags the caller passed.
    if (!commentArea.empty()) flags |= 0x0002;
    Bytes b = BlockStart(0x73, flags);
    Put16(b, 0);
    Put32(b, 0);
    b.insert(b.end(), commentArea.begin(), commentArea.end());
    // Size and CRC are filled by hand rather than with Seal, because Seal would hash the whole
    // header, comment area included.
    b[5] = b.size() & 0xFF;
    b[6] = (b.size() >> 8) & 0xFF;
    // The check value covers the first 13 bytes only, whatever the header's size.
    const uint16_t crc = Crc32(b.data() + 2, 11) & 0xFFFF;
    b[0] = crc & 0xFF;
    b[1] = crc >> 8;
    return b;
}

// Each group of up to four UTF-16 units gets one flag byte holding a 2-bit code per unit, filled
// from the high bits down, followed by each unit as two little-endian bytes. Five units give flags
// 0xAA and their four units, then 0x80 and the last unit.
Bytes EncodeUnicodeName(std::u16string_view name) {
    Bytes out{0};  // high byte, unused by code 2
    for (size_t i = 0; i < name.size(); i += 4) {
        const size_t group = std::min<size_t>(4, name.size() - i);
        uint8_t flags = 0;
        for (size_t k = 0; k < group; ++k) flags |= 2u << (6 - 2 * k);
        out.push_back(flags);
        for (size_t k = 0; k < group; ++k) Put16(out, name[i + k]);
    }
    return out;
}

Bytes FileHeader(const FixtureItem &item, const uint64_t *packSizeOverride) {
    // Each option ORs in its own bit here and appends its own field below, so a flag and its field
    // always come together.
    uint16_t flags = 0x8000 | item.extraFlags;
    if (item.directory) flags |= 0x00E0;
    if (item.largeSizes) flags |= 0x0100;
    if (!item.unicodeName.empty()) flags |= 0x0200;
    if (item.salt) flags |= 0x0400;
    if (item.extTime) flags |= 0x1000;

    // The header's name size counts this whole field: the single-byte name plus, for a Unicode
    // name, the zero separator and the encoded form.
    Bytes nameField(item.name.begin(), item.name.end());
    if (!item.unicodeName.empty()) {
        nameField.push_back(0);
        const Bytes encoded = EncodeUnicodeName(item.unicodeName);
        nameField.insert(nameField.end(), encoded.begin(), encoded.end());
    }

    // An override changes only the size the header claims, while StoredArchive still appends the
    // real data. Tests can use this to make the two disagree.
    const uint64_t packSize = packSizeOverride ? *packSizeOverride : item.data.size();
    const uint64_t unpSize = item.unpackedSize.value_or(item.data.size());
    // Explicit attributes win. Otherwise hostOS 3 gets octal mode values and any other host the
    // 0x10/0x20 values, with a different value for directories in each case.
    const uint32_t attr = item.attributes ? *item.attributes
                          : item.hostOS == 3 ? (item.directory ? 040755u : 0100644u)
                                             : (item.directory ? 0x10u : 0x20u);

    Bytes b = BlockStart(0x74, flags);
    // Only the low 32 bits go here. With largeSizes the high halves follow the attributes; without
    // it, bits above 32 are not written anywhere.
    Put32(b, packSize & 0xFFFFFFFF);
    Put32(b, unpSize & 0xFFFFFFFF);
    b.push_back(item.hostOS);
    // For a stored item the packed data is the content, so this CRC is also the content's CRC.
    Put32(b, Crc32(item.data.data(), item.data.size()));
    Put32(b, item.dosTime);
    b.push_back(item.unpVer);
    b.push_back(0x30);  // stored
    Put16(b, nameField.size());
    Put32(b, attr);
    if (item.largeSizes) {
        Put32(b, packSize >> 32);
        Put32(b, unpSize >> 32);
    }
    b.insert(b.end(), nameField.begin(), nameField.end());
    if (item.salt) {
        // Fixed salt bytes 0xA0-0xA7 keep headers reproducible.
        for (uint8_t i = 0; i < 8; ++i) b.push_back(0xA0 + i);
    }
    if (item.extTime) {
        Put16(b, 0x8000 | 0x3000);  // modification time present, three fraction bytes
        b.insert(b.end(), {0x12, 0x34, 0x56});
    }
    // Sealing last makes the CRC cover the optional fields appended above.
    Seal(b);
    return b;
}

// The end block has no body, so Seal writes size 7 and its CRC.
Bytes EndOfArchiveBlock() {
    Bytes b = BlockStart(0x7B, 0x4000);
    Seal(b);
    return b;
}

// Each header offset is taken before the header and each data offset right after it, so
// dataOffsets[i] - headerOffsets[i] is that header's length.
FixtureArchive StoredArchive(const std::vector<FixtureItem> &items, ArchiveLayout layout) {
    FixtureArchive archive;
    archive.bytes = MarkerBlock();
    const Bytes main = MainHeader(layout.mainFlags);
    archive.bytes.insert(archive.bytes.end(), main.begin(), main.end());
    for (const auto &item : items) {
        archive.headerOffsets.push_back(archive.bytes.size());
        const Bytes header = FileHeader(item);
        archive.bytes.insert(archive.bytes.end(), header.begin(), header.end());
        archive.dataOffsets.push_back(archive.bytes.size());
        archive.bytes.insert(archive.bytes.end(), item.data.begin(), item.data.end());
    }
    if (layout.endBlock) {
        const Bytes end = EndOfArchiveBlock();
        archive.bytes.insert(archive.bytes.end(), end.begin(), end.end());
    }
    return archive;
}

// The middle item carries the whole inner archive as stored data, so the inner bytes appear
// unchanged at outer.dataOffsets[1].
NestedArchive ArchiveInsideAnItem() {
    NestedArchive nested;
    nested.inner = StoredArchive({PatternItem("inner.txt", 700, 7)});
    FixtureItem outer;
    outer.name = "outer.rar";
    outer.data = nested.inner.bytes;
    nested.outer = StoredArchive({PatternItem("first", 100, 8), outer, PatternItem("last", 64, 9)});
    return nested;
}

Bytes RandomBytes(size_t size, uint32_t seed) {
    Bytes bytes(size);
    std::mt19937 random(seed);
    // Each byte is the low byte of one mt19937 output, so equal seeds and sizes give equal bytes.
    for (auto &b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

FixtureItem PatternItem(std::string name, size_t size, uint32_t seed) {
    FixtureItem item;
    item.name = std::move(name);
    item.data.resize(size);
    // The seed is scrambled once, then a linear congruential step per byte advances the state.
    // Each byte takes bits 16-23 of the state, and all arithmetic wraps modulo 2^32.
    uint32_t state = seed * 2654435761u + 1;
    for (auto &byte : item.data) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 16);
    }
    return item;
}

}  // namespace zeko::test
