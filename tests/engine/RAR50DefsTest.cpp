/*
 * Tests parsing and building of RAR 5 block headers. Sealed wraps a header's fields in their size
 * vint and a CRC32 over size and fields, stored low byte first. This lets tests edit fields and
 * still produce a header ParseHead accepts, while Parse adapts a byte vector to the span ParseHead
 * takes. The tests cover vint decoding, file header fields, rejection of damaged or random bytes,
 * and in-place rewriting of the data size. They also cover turning a split part's header into a
 * whole item's header, built main and end headers, and detecting an encryption record in the extra
 * area.
 */
#include <gtest/gtest.h>

#include "RAR50Defs.h"
#include "Rar5Fixture.h"
#include "TestFiles.h"

using namespace zeko;
using namespace zeko::nsRAR50;
using test::Bytes;

namespace {

HeadResult Parse(const Bytes &bytes, CHead50 &head) { return ParseHead(std::span<const uint8_t>(bytes), head); }

// A header of the fields from the type on, with the size and the CRC that go with them.
Bytes Sealed(const Bytes &fields) {
    // The CRC covers the size vint as well as the fields, so it is computed only after the size is
    // prepended.
    Bytes sized = test::Vint(fields.size());
    sized.insert(sized.end(), fields.begin(), fields.end());
    Bytes header(4);
    const uint32_t crc = test::Crc32Of(sized);
    for (int i = 0; i < 4; ++i) header[i] = static_cast<uint8_t>(crc >> (8 * i));
    header.insert(header.end(), sized.begin(), sized.end());
    return header;
}

}  // namespace

TEST(Rar50Vint, ValuesAndTheirEnds) {
    struct Case {
        Bytes bytes;
        size_t used;
        uint64_t value;
    };
    // Each byte gives seven value bits, low group first, and a set top bit means another byte
    // follows: 0x88 0x27 is 8 + 39 × 128 = 5000. ReadVint returns the bytes used, or 0 when no
    // byte ends the value within the input or within ten bytes.
    const Case cases[] = {
        {{0x00}, 1, 0},
        {{0x7F}, 1, 127},
        {{0x80, 0x01}, 2, 128},
        {{0x88, 0x27}, 2, 5000},
        {{0x85, 0x80, 0x00}, 3, 5},  // padded, as the archiver writes some fields
        {{0x80, 0x80}, 0, 0},        // no end within the bytes
        {Bytes(11, 0xFF), 0, 0},     // no end within ten bytes
    };
    for (const auto &c : cases) {
        uint64_t value = 0;
        EXPECT_EQ(ReadVint(c.bytes, value), c.used);
        if (c.used) {
            EXPECT_EQ(value, c.value);
        }
    }
    // Values up to 2^63 - 1 must survive encoding by the fixture and decoding, using every byte
    // written.
    for (const uint64_t value : {uint64_t{0}, uint64_t{1} << 35, ~uint64_t{0} >> 1}) {
        uint64_t back = 0;
        EXPECT_EQ(ReadVint(test::Vint(value), back), test::Vint(value).size());
        EXPECT_EQ(back, value);
    }
}

TEST(Rar50Head, AFileHeaderAndItsFields) {
    const test::Rar5Item item{"dir/\xc3\xa9t\xc3\xa9.txt", test::RandomBytes(300, 1)};
    const Bytes header = test::Rar5FileHeader(item);
    CHead50 head;
    ASSERT_EQ(Parse(header, head), nsRARDefs5::HEAD_OK);
    EXPECT_EQ(head.Type, kFileHead);
    EXPECT_EQ(head.HeadSize, header.size());
    EXPECT_EQ(head.DataSize, 300u);
    EXPECT_EQ(head.UnpSize, 300u);
    EXPECT_EQ(head.HostOS, 1u);
    EXPECT_EQ(head.Name, u"dir/\u00e9t\u00e9.txt");
    EXPECT_TRUE(head.FileFlags & kFileCrc);
}

TEST(Rar50Head, WhatRulesAHeaderOut) {
    const Bytes header = test::Rar5FileHeader({"name.bin", test::RandomBytes(40, 2)});
    CHead50 head;
    // Flipping the low bit of any single byte, CRC bytes included, must make the header fail.
    for (size_t at = 0; at < header.size(); ++at) {
        Bytes spoiled = header;
        spoiled[at] ^= 0x01;
        EXPECT_NE(Parse(spoiled, head), nsRARDefs5::HEAD_OK) << "a flipped bit at " << at;
    }
    // A header cut by one byte, or cut to its first 6 bytes, is reported as short rather than bad.
    EXPECT_EQ(Parse(Bytes(header.begin(), header.end() - 1), head), nsRARDefs5::HEAD_SHORT);
    EXPECT_EQ(Parse(Bytes(header.begin(), header.begin() + 6), head), nsRARDefs5::HEAD_SHORT);

    // A mebibyte of seeded noise is scanned at every offset in 64-byte windows, and no window may
    // parse as a header.
    const Bytes noise = test::RandomBytes(1 << 20, 3);
    size_t passed = 0;
    for (size_t at = 0; at + 64 < noise.size(); ++at) {
        if (ParseHead(std::span<const uint8_t>(noise).subspan(at, 64), head) == nsRARDefs5::HEAD_OK) ++passed;
    }
    EXPECT_EQ(passed, 0u) << "random bytes do not pass";
}

TEST(Rar50Head, ADataSizeRewrittenInPlace) {
    const test::Rar5Item item{"big.bin", test::RandomBytes(5000, 4)};
    Bytes header = test::Rar5FileHeader(item);
    // The header size must stay the same and the CRC must still match, so 3 is written over the
    // two bytes that 5000 took, padded to the field's old length.
    RewriteDataSize(header, 3);
    CHead50 head;
    ASSERT_EQ(Parse(header, head), nsRARDefs5::HEAD_OK) << "the size keeps its length and the CRC follows";
    EXPECT_EQ(head.HeadSize, header.size());
    EXPECT_EQ(head.DataSize, 3u);
    EXPECT_EQ(head.UnpSize, 5000u) << "only the data it carries changes";
}

TEST(Rar50Head, ADataSizeRewrittenWhereThereIsNoDataArea) {
    // The fixture's header without its data area: flags 0 and no data size field.
    const Bytes withData = test::Rar5FileHeader({"empty.txt", {}});
    // Skips the 4-byte CRC and the one-byte size, so fields starts at the type; fields[1] is the
    // header flags and fields[2] the data size.
    Bytes fields(withData.begin() + 5, withData.end());
    fields[1] = 0x00;
    fields.erase(fields.begin() + 2);  // the data size, one byte for 0
    Bytes header = Sealed(fields);
    CHead50 head;
    ASSERT_EQ(Parse(header, head), nsRARDefs5::HEAD_OK);
    ASSERT_EQ(head.DataSize, 0u);

    const Bytes before = header;
    RewriteDataSize(header, 0);
    // With no data area flag there is no field to rewrite, so the header must come back byte for
    // byte.
    EXPECT_EQ(header, before) << "no field holds the claim, so none changes";
    EXPECT_EQ(Parse(header, head), nsRARDefs5::HEAD_OK);
}

TEST(Rar50Head, APartsHeaderMadeTheWholeItems) {
    // The fixture's header: CRC, a one-byte size, the type, then the flags (data area only).
    const Bytes plain = test::Rar5FileHeader({"part.bin", test::RandomBytes(100, 5)});
    struct Case {
        const char *what;
        Bytes flagsField;
    };
    // Against the data-area-only base of 0x02, 0x12 adds 0x10 for split-after and 0x1A also adds
    // 0x08 for split-before. The padded forms carry the same values over two and three vint bytes,
    // for example 0x9A 0x80 0x00 = 0x1A.
    const Case cases[] = {
        {"split after", {0x12}},
        {"split before and after", {0x1A}},
        {"flags padded to two bytes", {0x92, 0x00}},
        {"flags padded to three bytes", {0x9A, 0x80, 0x00}},
    };
    for (const Case &c : cases) {
        Bytes fields(plain.begin() + 5, plain.end());
        // Replaces the one-byte flags at fields[1] with the case's flags field, which may be
        // longer.
        fields.erase(fields.begin() + 1);
        fields.insert(fields.begin() + 1, c.flagsField.begin(), c.flagsField.end());
        const Bytes part = Sealed(fields);
        CHead50 head;
        ASSERT_EQ(Parse(part, head), nsRARDefs5::HEAD_OK) << c.what;

        // WholeItemHeader must clear both split flags and set the data size to 5000. The header
        // may change length, since the test only requires HeadSize to match the new header.
        const Bytes whole = WholeItemHeader(part, 5000);
        ASSERT_EQ(Parse(whole, head), nsRARDefs5::HEAD_OK) << c.what;
        EXPECT_EQ(head.HeadSize, whole.size()) << c.what;
        EXPECT_EQ(head.DataSize, 5000u) << c.what;
        EXPECT_EQ(head.Flags & (kHeadSplitBefore | kHeadSplitAfter), 0u) << c.what;
        EXPECT_EQ(head.Name, u"part.bin") << c.what;
    }
}

TEST(Rar50Head, BuiltMainAndEndHeaders) {
    CHead50 head;
    const auto main = BuildMainHeader(kArchiveSolid | kArchiveVolume);
    ASSERT_EQ(ParseHead(main, head), nsRARDefs5::HEAD_OK);
    EXPECT_EQ(head.Type, kMainHead);
    EXPECT_EQ(head.ArchiveFlags, kArchiveSolid | kArchiveVolume);
    const auto end = BuildEndHeader();
    ASSERT_EQ(ParseHead(end, head), nsRARDefs5::HEAD_OK);
    EXPECT_EQ(head.Type, kEndHead);
}

TEST(Rar50Head, AnEncryptionRecordInTheExtraArea) {
    // A stored file header with the extra area given.
    const auto withExtra = [](const Bytes &extra) {
        // Type 2 with header flags 0x01 and 0x02, an extra area and a data area, so the extra size
        // vint comes right after the flags.
        Bytes fields = {2, 0x01 | 0x02};
        const Bytes extraSize = test::Vint(extra.size());
        fields.insert(fields.end(), extraSize.begin(), extraSize.end());
        fields.insert(fields.end(), {10, 0, 10, 0x20, 0, 1, 1, 'a'});  // data size, flags, sizes, method, host, name
        fields.insert(fields.end(), extra.begin(), extra.end());
        return Sealed(fields);
    };
    struct Case {
        const char *what;
        Bytes extra;
        bool encrypted;
    };
    // Each record is a size vint, then a type vint and its data: {3, 1, 0, 0} is 3 bytes of type
    // 1. A record whose size runs past the area, or is 0, must also count as an encryption record.
    const Case cases[] = {
        {"a time record", {5, 3, 0x02, 1, 2, 3}, false},
        {"an encryption record", {3, 1, 0, 0}, true},
        {"a time record, then an encryption record", {5, 3, 0x02, 1, 2, 3, 3, 1, 0, 0}, true},
        {"a record running past the area", {9, 3, 0x02, 1}, true},
        {"a record of no size", {0, 3}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes header = withExtra(c.extra);
        CHead50 head;
        ASSERT_EQ(Parse(header, head), nsRARDefs5::HEAD_OK);
        EXPECT_EQ(HasEncryptionRecord(header, head), c.encrypted);
    }
}
