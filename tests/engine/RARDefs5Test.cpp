/*
 * Tests the readers for the older block format, whose file header type is 0x74: ReadFileHead and
 * ReadMainHead read a header from a CFileEx at its current position. The file also tests
 * IsValidDosTime and DecodeUnicodeName. Source writes bytes to a temporary file and opens it, and
 * ReadFileAt and ReadMainAt seek to an offset and read, so every case runs against a real file.
 * Fixture headers are edited in place, then Reseal recomputes the 16-bit check value so that the
 * plausibility checks, not the checksum, decide the outcome. Results are HEAD_OK, HEAD_BAD for a
 * failed check, and HEAD_SHORT when the source ends inside the header.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include "FileEx.h"
#include "RARDefs5.h"
#include "RarFixture.h"
#include "TestFiles.h"

using namespace zeko;
using namespace zeko::nsRARDefs5;
using test::Bytes;
using test::FixtureItem;
using test::U8;

namespace {

// A source file holding the given bytes, opened for the readers.
class Source {
public:
    // Throws when the file cannot be opened, since every caller needs an open file.
    explicit Source(const Bytes &bytes) {
        test::WriteBytes(m_dir / "source", bytes);
        if (!file.Open(test::U16(m_dir / "source"), OpenMode::ReadDenyWrite, nullptr)) throw std::runtime_error("open");
    }
    CFileEx file;

private:
    test::TempDir m_dir;
};

HeadResult ReadFileAt(const Bytes &bytes, size_t offset, CFileHead &head) {
    Source source(bytes);
    source.file.Seek(static_cast<int64_t>(offset), kSeekBegin);
    return ReadFileHead(head, source.file);
}

HeadResult ReadMainAt(const Bytes &bytes, size_t offset, CMainHead &head) {
    Source source(bytes);
    source.file.Seek(static_cast<int64_t>(offset), kSeekBegin);
    return ReadMainHead(source.file, head);
}

void Put16(Bytes &b, size_t at, uint16_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
}

// Recomputes HEAD_CRC over the first size bytes.
void Reseal(Bytes &b, size_t size) {
    // The check value is the low 16 bits of a zlib CRC32 over bytes 2 to size - 1, stored low byte
    // first at offset 0. Passing a smaller size leaves the trailing bytes out of it.
    Put16(b, 0, crc32(0L, b.data() + 2, static_cast<uInt>(size - 2)) & 0xFFFF);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

FixtureItem SimpleItem() { return test::PatternItem("docs/readme.txt", 40); }

uint32_t DosTime(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned twoSeconds) {
    // Packs a DOS date and time: years since 1980 in bits 25–31, month in 21–24, day in 16–20,
    // hour in 11–15, minute in 5–10 and seconds halved in 0–4. The low 16 bits are the time half
    // and the high 16 the date half.
    return (year - 1980) << 25 | month << 21 | day << 16 | hour << 11 | minute << 5 | twoSeconds;
}

}  // namespace

TEST(ReadFileHead, AcceptsAGenuineHeaderAndFillsEveryField) {
    const FixtureItem item = SimpleItem();
    const Bytes header = test::FileHeader(item);
    // Five filler bytes before the header check that the reader starts at the current position and
    // records it as HeadPos.
    const Bytes bytes = Concat({Bytes(5, 0x11), header, item.data});
    CFileHead head;
    Source source(bytes);
    source.file.Seek(5, kSeekBegin);
    ASSERT_EQ(ReadFileHead(head, source.file), HEAD_OK);
    EXPECT_EQ(source.file.GetPosition(), 5 + header.size()) << "left right behind the header";
    EXPECT_EQ(head.HeadPos, 5u);
    EXPECT_EQ(head.HeadType, 0x74);
    EXPECT_EQ(head.HeadSize, header.size());
    EXPECT_EQ(head.FullPackSize, 40u);
    EXPECT_EQ(head.FullUnpSize, 40u);
    EXPECT_EQ(head.HostOS, 3);
    EXPECT_EQ(head.Method, 0x30);
    EXPECT_EQ(head.FileTime, test::kFixtureDosTime);
    EXPECT_EQ(head.FileCRC, crc32(0L, item.data.data(), 40));
    EXPECT_EQ(U8(head.FileName), "docs/readme.txt");
    // A header without a Unicode name leaves FileNameW empty, and DisplayName falls back to the
    // single-byte name.
    EXPECT_TRUE(head.FileNameW.empty());
    EXPECT_EQ(U8(head.DisplayName()), "docs/readme.txt");
}

TEST(ReadFileHead, PlausibilityTests) {
    struct Case {
        const char *what;
        std::function<void(Bytes &)> change;
        HeadResult expected;
    };
    // Offsets follow the fixture's layout: 2 is the type, 4 the high flag byte, 5–6 the header
    // size, 15 the host OS, 20–23 the DOS time, 24 the unpack version, 25 the method, 26–27 the
    // name size and 32 the first name byte. Cases probe the edges of accepted ranges: host OS up
    // to 5, a seconds field up to 29, methods 0x30 to 0x35, and no header size below 32 or past
    // the bytes walked.
    const Case cases[] = {
        {"unchanged", [](Bytes &) {}, HEAD_OK},
        {"type 0x75", [](Bytes &h) { h[2] = 0x75; }, HEAD_BAD},
        {"no data flag", [](Bytes &h) { h[4] &= 0x7F; }, HEAD_BAD},
        {"head size 31", [](Bytes &h) { Put16(h, 5, 31); }, HEAD_BAD},
        {"head size one more than walked", [](Bytes &h) { Put16(h, 5, h.size() + 1); }, HEAD_BAD},
        {"host OS 5", [](Bytes &h) { h[15] = 5; }, HEAD_OK},
        {"host OS 6", [](Bytes &h) { h[15] = 6; }, HEAD_BAD},
        {"seconds field 29", [](Bytes &h) { h[20] = (h[20] & 0xE0) | 29; }, HEAD_OK},
        {"seconds field 30", [](Bytes &h) { h[20] = (h[20] & 0xE0) | 30; }, HEAD_BAD},
        {"seconds field 31", [](Bytes &h) { h[20] = (h[20] & 0xE0) | 31; }, HEAD_BAD},
        {"minute 60", [](Bytes &h) { Put16(h, 20, DosTime(2000, 1, 1, 0, 60, 0) & 0xFFFF); }, HEAD_BAD},
        {"hour 24", [](Bytes &h) { Put16(h, 20, DosTime(2000, 1, 1, 24, 0, 0) & 0xFFFF); }, HEAD_BAD},
        {"day 0", [](Bytes &h) { Put16(h, 22, DosTime(2000, 1, 0, 0, 0, 0) >> 16); }, HEAD_BAD},
        {"month 0", [](Bytes &h) { Put16(h, 22, DosTime(2000, 0, 1, 0, 0, 0) >> 16); }, HEAD_BAD},
        {"month 13", [](Bytes &h) { Put16(h, 22, DosTime(2000, 13, 1, 0, 0, 0) >> 16); }, HEAD_BAD},
        {"unpack version 0", [](Bytes &h) { h[24] = 0; }, HEAD_BAD},
        {"method 0x2F", [](Bytes &h) { h[25] = 0x2F; }, HEAD_BAD},
        {"method 0x35", [](Bytes &h) { h[25] = 0x35; }, HEAD_OK},
        {"method 0x36", [](Bytes &h) { h[25] = 0x36; }, HEAD_BAD},
        {"name size 0", [](Bytes &h) { Put16(h, 26, 0); }, HEAD_BAD},
        {"no file time at all", [](Bytes &h) { Put16(h, 20, 0), Put16(h, 22, 0); }, HEAD_OK},
        {"name starts with a zero byte", [](Bytes &h) { h[32] = 0; }, HEAD_BAD},
    };
    const FixtureItem item = SimpleItem();
    for (const auto &c : cases) {
        Bytes header = test::FileHeader(item);
        c.change(header);
        // Resealing after every change makes the checksum match, so only the plausibility checks
        // can reject a case; a DOS time of all zeros is accepted as no time at all.
        Reseal(header, header.size());
        CFileHead head;
        EXPECT_EQ(ReadFileAt(Concat({header, item.data}), 0, head), c.expected) << c.what;
    }
}

TEST(ReadFileHead, ChecksumMustMatch) {
    const FixtureItem item = SimpleItem();
    Bytes header = test::FileHeader(item);
    // Flipping a check value bit, or the case bit of a name letter so that every field stays
    // plausible, must be caught by the checksum alone.
    header[0] ^= 0x01;
    CFileHead head;
    EXPECT_EQ(ReadFileAt(Concat({header, item.data}), 0, head), HEAD_BAD);
    header = test::FileHeader(item);
    header[40] ^= 0x20;  // a name byte: every field stays plausible
    EXPECT_EQ(ReadFileAt(Concat({header, item.data}), 0, head), HEAD_BAD);
}

TEST(ReadFileHead, ShortSourcesAreShort) {
    FixtureItem item = SimpleItem();
    item.largeSizes = item.salt = item.extTime = true;
    const Bytes header = test::FileHeader(item);
    // cut inside the fixed part, the high sizes, the name, the salt and the extended times
    for (const size_t cut : {size_t{0}, size_t{31}, size_t{35}, size_t{45}, header.size() - 10, header.size() - 1}) {
        CFileHead head;
        // A source ending anywhere inside the header, even an empty one, gives HEAD_SHORT, while
        // the complete header with nothing after it is OK.
        EXPECT_EQ(ReadFileAt(Bytes(header.begin(), header.begin() + cut), 0, head), HEAD_SHORT) << "cut at " << cut;
    }
    CFileHead head;
    EXPECT_EQ(ReadFileAt(header, 0, head), HEAD_OK) << "the header alone, nothing behind it";
}

TEST(ReadFileHead, OptionalPartsAndSizes) {
    FixtureItem item = SimpleItem();
    item.largeSizes = item.salt = item.extTime = true;
    Bytes header = test::FileHeader(item);
    // Make the high halves count: 5 * 2^32 + 40 packed, 7 * 2^32 + 40 unpacked.
    header[32] = 5;
    header[36] = 7;
    Reseal(header, header.size());
    CFileHead head;
    ASSERT_EQ(ReadFileAt(header, 0, head), HEAD_OK);
    // HighPackSize holds the raw high half, and each full size is high × 2^32 + low.
    EXPECT_EQ(head.HighPackSize, 5u);
    EXPECT_EQ(head.FullPackSize, (uint64_t{5} << 32) + 40);
    EXPECT_EQ(head.FullUnpSize, (uint64_t{7} << 32) + 40);

    Bytes unknown = test::FileHeader(SimpleItem());
    // Bytes 11–14 hold the low unpacked size. All ones there, in a header without high sizes, must
    // be reported as 0x7FFFFFFF for the high half and as the largest signed 64-bit value in full.
    for (int i = 11; i < 15; ++i) unknown[i] = 0xFF;
    Reseal(unknown, unknown.size());
    ASSERT_EQ(ReadFileAt(unknown, 0, head), HEAD_OK);
    EXPECT_EQ(head.HighUnpSize, 0x7FFFFFFFu);
    EXPECT_EQ(head.FullUnpSize, 0x7FFFFFFFFFFFFFFFull);
}

TEST(ReadFileHead, ExtendedTimesOfEveryKindAreWalked) {
    FixtureItem item = SimpleItem();
    Bytes header = test::FileHeader(item);
    // modification with 1 fraction byte, creation with 2, access with 0, archive time with 3
    const uint16_t flags = 0x9 << 12 | 0xA << 8 | 0x8 << 4 | 0xB;
    Bytes area = {static_cast<uint8_t>(flags & 0xFF), static_cast<uint8_t>(flags >> 8)};
    area.push_back(0x11);                                   // modification fraction, 1 byte
    area.insert(area.end(), {1, 2, 3, 4, 0x22, 0x33});      // creation time and 2 bytes
    area.insert(area.end(), {5, 6, 7, 8});                  // access time, no fraction
    area.insert(area.end(), {9, 10, 11, 12, 0x44, 0x55, 0x66});
    // Byte 4 is the high flag byte, so 0x10 there is flag 0x1000, which announces the extended
    // time area.
    header[4] |= 0x10;  // flag 0x1000
    header.insert(header.end(), area.begin(), area.end());
    Put16(header, 5, header.size());
    Reseal(header, header.size());
    CFileHead head;
    EXPECT_EQ(ReadFileAt(header, 0, head), HEAD_OK);
    // Dropping the last fraction byte and resealing to the smaller size makes the walk need one
    // byte more than header and source hold, which must give HEAD_SHORT.
    header.pop_back();
    Put16(header, 5, header.size());
    Reseal(header, header.size());
    EXPECT_EQ(ReadFileAt(header, 0, head), HEAD_SHORT);
}

TEST(ReadFileHead, CommentsInsideOldHeadersAreSteppedOver) {
    struct Case {
        const char *what;
        uint8_t type;
        int sizeAdjust;
        HeadResult expected;
    };
    const Case cases[] = {
        {"comment block", 0x75, 0, HEAD_OK},
        {"not a comment block", 0x76, 0, HEAD_BAD},
        {"comment size past the header", 0x75, 1, HEAD_BAD},
        {"comment size short of the header", 0x75, -1, HEAD_BAD},
    };
    FixtureItem item;
    item.name = "FILE1.TXT";
    item.unpVer = 20;
    for (const auto &c : cases) {
        Bytes header = test::FileHeader(item);
        // 13 bytes of comment header and 6 bytes of stored comment
        Bytes comment = {0x00, 0x00, c.type, 0x00, 0x00, 19, 0x00, 6, 0, 15, 0x30, 0, 0, 'h', 'e', 'l', 'l', 'o', '!'};
        // A size one above or below 19 puts the comment block's end off the enclosing header's
        // end, and the header is rejected either way.
        comment[5] = static_cast<uint8_t>(19 + c.sizeAdjust);
        // Byte 3 is the low flag byte, so 0x08 there is flag 0x0008, marking a comment block
        // embedded in the header.
        header[3] |= 0x08;
        const size_t fieldsEnd = header.size();
        header.insert(header.end(), comment.begin(), comment.end());
        Put16(header, 5, header.size());
        Reseal(header, fieldsEnd);  // the check value leaves the comment out
        CFileHead head;
        EXPECT_EQ(ReadFileAt(Concat({header, Bytes{0, 0, 0x7B}}), 0, head), c.expected) << c.what;
        if (c.expected == HEAD_OK) {
            EXPECT_EQ(U8(head.FileName), "FILE1.TXT");
            Reseal(header, header.size());
            // Sealing over the whole header, comment included, must fail, showing that the check
            // value covers only the fields before the comment.
            EXPECT_EQ(ReadFileAt(header, 0, head), HEAD_BAD) << "a check value over the comment too";
        }
    }
}

TEST(ReadFileHead, Names) {
    struct Case {
        const char *what;
        std::string name;
        std::u16string unicodeName;
        std::function<void(Bytes &)> change;
        const char *expectedName;
        std::u16string expectedUnicode;
        bool unicodeFlag;
    };
    // Single-byte names are decoded as UTF-8 when valid and as Windows-1252 otherwise, so 0xE9
    // 0x80 read as é and €. A Unicode name is kept only when the flag is set and the name decodes
    // to something; otherwise the flag must come back cleared.
    const Case cases[] = {
        {"ASCII", "a.txt", u"", nullptr, "a.txt", u"", false},
        {"UTF-8 bytes", "gr\xc3\xbc\xc3\x9f" "e.txt", u"", nullptr, "grüße.txt", u"", false},
        {"Windows-1252 bytes", "caf\xe9\x80.txt", u"", nullptr, "café€.txt", u"", false},
        {"both names", "a?.txt", u"a\u0416.txt", nullptr, "a?.txt", u"a\u0416.txt", true},
        {"Unicode part decodes to nothing", "abc", u"", [](Bytes &h) {
             // flag 0x0200 and a field "abc\0\0": the encoded part is one byte
             h[4] |= 0x02;
             // Bytes 32–34 hold "abc", so the two zero bytes go right after it and the name size
             // becomes 5; the header size follows the longer header.
             h.insert(h.begin() + 35, {0, 0});
             Put16(h, 26, 5);
             Put16(h, 5, h.size());
         }, "abc", u"", false},
        {"Unicode flag without a zero byte", "plain.txt", u"", [](Bytes &h) { h[4] |= 0x02; }, "plain.txt", u"", false},
    };
    for (const auto &c : cases) {
        FixtureItem item;
        item.name = c.name;
        item.unicodeName = c.unicodeName;
        Bytes header = test::FileHeader(item);
        if (c.change) c.change(header);
        Reseal(header, header.size());
        CFileHead head;
        ASSERT_EQ(ReadFileAt(header, 0, head), HEAD_OK) << c.what;
        EXPECT_EQ(U8(head.FileName), c.expectedName) << c.what;
        EXPECT_EQ(head.FileNameW, c.expectedUnicode) << c.what;
        EXPECT_EQ((head.HeadFlags & kFileHeadUnicode) != 0, c.unicodeFlag) << c.what;
        EXPECT_EQ(U8(head.DisplayName()), U8(c.unicodeFlag ? c.expectedUnicode : std::u16string(test::U16(c.expectedName))));
    }
}

TEST(ReadFileHead, NameLimits) {
    FixtureItem item;
    item.name = std::string(3000, 'n');
    CFileHead head;
    ASSERT_EQ(ReadFileAt(test::FileHeader(item), 0, head), HEAD_OK);
    EXPECT_EQ(head.FileName, std::u16string(2047, u'n')) << "the single-byte name stops at 2,047 bytes";

    // Beyond the 2,047 bytes kept, the name size field is still bounded: 8,191 is accepted and
    // 8,192 rejected.
    item.name = std::string(8191, 'n');
    EXPECT_EQ(ReadFileAt(test::FileHeader(item), 0, head), HEAD_OK);
    item.name = std::string(8192, 'n');
    EXPECT_EQ(ReadFileAt(test::FileHeader(item), 0, head), HEAD_BAD) << "only 8,191 name bytes are ever read";
}

TEST(IsValidDosTime, Fields) {
    EXPECT_TRUE(IsValidDosTime(test::kFixtureDosTime));
    // The earliest valid value is 1980-01-01 00:00:00 and the latest 2107-12-31 23:59:58, where a
    // seconds field of 29 means 58 seconds. Zero is rejected, since its day and month are 0.
    EXPECT_TRUE(IsValidDosTime(DosTime(1980, 1, 1, 0, 0, 0)));
    EXPECT_TRUE(IsValidDosTime(DosTime(2107, 12, 31, 23, 59, 29)));
    EXPECT_FALSE(IsValidDosTime(DosTime(2000, 1, 1, 0, 0, 30)));
    EXPECT_FALSE(IsValidDosTime(DosTime(2000, 1, 1, 0, 60, 0)));
    EXPECT_FALSE(IsValidDosTime(DosTime(2000, 1, 1, 24, 0, 0)));
    EXPECT_FALSE(IsValidDosTime(DosTime(2000, 1, 0, 0, 0, 0)));
    EXPECT_FALSE(IsValidDosTime(DosTime(2000, 0, 1, 0, 0, 0)));
    EXPECT_FALSE(IsValidDosTime(DosTime(2000, 13, 1, 0, 0, 0)));
    EXPECT_FALSE(IsValidDosTime(0));
}

TEST(DecodeUnicodeName, EveryCode) {
    struct Case {
        const char *what;
        Bytes field;
        Bytes encoded;
        size_t capacity;
        std::u16string expected;
    };
    // The first encoded byte is the high byte, and each flag byte then gives four two-bit codes,
    // top first. Code 0 is one byte below 256, code 1 one byte under the high byte, and code 2 two
    // bytes low first. Code 3 is a length byte copying length + 2 characters from the single-byte
    // name, plus a correction byte when its top bit is set. In the case with four codes, 0x1B is
    // codes 0, 1, 2, 3, and length 0 copies 'p' and 'q' from positions 3 and 4.
    const Case cases[] = {
        {"too short", {'a'}, {0x04}, 2048, u""},
        {"code 0", {}, {0x00, 0x00, 'A'}, 2048, u"A"},
        {"code 1 uses the high byte", {}, {0x04, 0x40, 0x30}, 2048, u"\u0430"},
        {"code 2 takes two bytes", {}, {0x00, 0x80, 0x3B, 0x04}, 2048, u"\u043B"},
        {"code 3 copies the single-byte name", {'a', 'b', 'c'}, {0x04, 0xC0, 0x01}, 2048, u"abc"},
        {"code 3 with a correction", {'a', 'b'}, {0x04, 0xC0, 0x80, 0x10}, 2048, u"\u0471\u0472"},
        {"code 3 widens signed bytes", {0xE9, 'x'}, {0x00, 0xC0, 0x00}, 2048, u"\uFFE9x"},
        {"four codes in one flag byte", {'q', 'r', 's', 'p', 'q'}, {0x04, 0x1B, 'A', 0x30, 0x3B, 0x04, 0x00}, 2048,
         u"A\u0430\u043Bpq"},
        {"a missing byte reads as zero", {}, {0x00, 0x80, 0x41}, 2048, u"A"},
        {"name bytes past the field are zero and end the name", {'a'}, {0x00, 0xC0, 0x01}, 2048, u"a"},
        {"capacity leaves room for the terminator", {'a', 'b', 'c', 'd', 'e', 'f'}, {0x00, 0xC0, 0x04}, 4, u"abc"},
    };
    // Worked from the cases: 0x80 carries correction 0x10, so 'a' and 'b' become U+0471 and
    // U+0472. 0xE9 widens as signed to U+FFE9, missing bytes read as zero and a zero ends the
    // name, and capacity 4 keeps 3 characters.
    for (const auto &c : cases) {
        EXPECT_EQ(DecodeUnicodeName(c.field, c.encoded, c.capacity), c.expected) << c.what;
    }
}

TEST(DecodeUnicodeName, RoundTripsTheFixtureEncoding) {
    const std::u16string name = u"dir/\u65e5\u672c\u8a9e \U0001F600.txt";
    // The fixture's encoding, including a character outside the 16-bit range held as two UTF-16
    // units, must decode back with an empty single-byte name.
    EXPECT_EQ(DecodeUnicodeName({}, test::EncodeUnicodeName(name)), name);
}

TEST(ReadMainHead, Cases) {
    const Bytes main = test::MainHeader();
    const Bytes file = test::FileHeader(SimpleItem());
    struct Case {
        const char *what;
        Bytes bytes;
        HeadResult expected;
    };
    // The fixture's main header is 13 bytes: type at 2, flags at 3–4, size at 5–6, then reserved
    // fields at 7–8 and 9–12. The check value covers only these 13 bytes, so a comment placed
    // behind them raises the header size without entering the checksum.
    Bytes withComment = test::MainHeader(0, Bytes{1, 2, 3, 4, 5});
    Bytes commentFlagCleared = withComment;
    // Byte 3 holds the low flags, so this clears flag 0x0002, the comment flag.
    commentFlagCleared[3] &= ~0x02;
    Reseal(commentFlagCleared, 13);
    // A header with a comment area must carry its comment flag, no flag above 0x01FF and both
    // reserved fields zero; without a comment, set reserved bytes are accepted.
    Bytes highFlag = test::MainHeader(0x0200, Bytes{1});
    Bytes reservedSet = test::MainHeader(0, Bytes{1});
    reservedSet[8] = 1;
    Reseal(reservedSet, 13);
    Bytes reservedSetNoComment = main;
    reservedSetNoComment[10] = 7;
    Reseal(reservedSetNoComment, 13);
    Bytes wrongCrc = main;
    wrongCrc[1] ^= 0x80;
    Bytes wrongType = main;
    wrongType[2] = 0x74;
    Reseal(wrongType, 13);
    Bytes tooSmall = main;
    Put16(tooSmall, 5, 12);
    Reseal(tooSmall, 13);

    // The reader also looks past the header: nothing at all is fine, but one or two bytes are bad.
    // Block types 0x72 and 0x7A, the tested edges, are accepted, while 0x71 and 0x7B just outside
    // them are not.
    const Case cases[] = {
        {"followed by a file header", Concat({main, file}), HEAD_OK},
        {"at the very end", main, HEAD_OK},
        {"followed by one byte", Concat({main, Bytes{0x00}}), HEAD_BAD},
        {"followed by two bytes", Concat({main, Bytes{0x00, 0x00}}), HEAD_BAD},
        {"followed by block type 0x72", Concat({main, Bytes{0, 0, 0x72}}), HEAD_OK},
        {"followed by block type 0x7A", Concat({main, Bytes{0, 0, 0x7A}}), HEAD_OK},
        {"followed by type 0x7B", Concat({main, Bytes{0, 0, 0x7B}}), HEAD_BAD},
        {"followed by type 0x71", Concat({main, Bytes{0, 0, 0x71}}), HEAD_BAD},
        {"fewer than 13 bytes", Bytes(main.begin(), main.begin() + 12), HEAD_SHORT},
        {"comment area", Concat({withComment, file}), HEAD_OK},
        {"comment area without the comment flag", Concat({commentFlagCleared, file}), HEAD_BAD},
        {"comment flag with a flag above 0x01FF", Concat({highFlag, file}), HEAD_BAD},
        {"comment flag with a reserved field set", Concat({reservedSet, file}), HEAD_BAD},
        {"reserved field set without comment", Concat({reservedSetNoComment, file}), HEAD_OK},
        {"wrong checksum", Concat({wrongCrc, file}), HEAD_BAD},
        {"wrong type", Concat({wrongType, file}), HEAD_BAD},
        {"head size 12", Concat({tooSmall, file}), HEAD_BAD},
    };
    for (const auto &c : cases) {
        CMainHead head;
        EXPECT_EQ(ReadMainAt(c.bytes, 0, head), c.expected) << c.what;
    }

    CMainHead head;
    // Read at offset 3 behind zero bytes, the header with a 5-byte comment reports HeadPos 3,
    // HeadSize 13 + 5 = 18 and the comment flag.
    ASSERT_EQ(ReadMainAt(Concat({Bytes(3, 0), withComment, file}), 3, head), HEAD_OK);
    EXPECT_EQ(head.HeadPos, 3u);
    EXPECT_EQ(head.HeadSize, 18);
    EXPECT_EQ(head.HeadFlags, 0x0002);
}
