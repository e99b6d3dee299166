/*
 * Tests the archive rebuild end to end through files on disk. Each case builds a source image,
 * writes it to a temporary file and scans it. It then runs RebuildArchive into a temporary archive
 * through a CRebuildTarget and checks the bytes, layout, item count and progress that come out.
 * The Rebuild helper keeps a fixed order: scan, clear the scan's messages, rebuild, record whether
 * the target stayed in place or split, then Materialize so the output file holds the whole archive
 * whatever way it was produced. The last test runs every case with and without an in-place source
 * and requires identical results.
 */
#include <gtest/gtest.h>

#include <optional>

#include "Communicator.h"
#include "FileEx.h"
#include "MessageLog.h"
#include "RARDefs5.h"
#include "RARFile5.h"
#include "Rar5Fixture.h"
#include "RarFixture.h"
#include "RebuildArchive.h"
#include "RebuildTarget.h"
#include "Scanner.h"
#include "SourceVolumes.h"
#include "TempArchive.h"
#include "TestFiles.h"

using namespace zeko;
using test::Bytes;

namespace {

// Everything one rebuild run yields, gathered so a test can inspect it after the temporary
// directory and files of the run are gone.
struct Rebuilt {
    Bytes bytes;
    bool inPlace = false;  // the whole archive agreed with the source and was never written
    // Copied from the target's SplitAt before Materialize joins the archive again, so it reports
    // the split the rebuild itself chose.
    std::optional<CRebuildTarget::Split> split;
    uint64_t writtenWhileSplit = 0;  // what the file held of a split archive
    // Has no initializer; Rebuild always sets it from the number of data starts in the layout, one
    // per rebuilt item.
    uint64_t items;
    RebuiltLayout layout;
    std::vector<uint64_t> progress;
};

// Scans source and rebuilds it with the given options. With inPlace the rebuild may leave the
// archive in place on the source; it is written out afterwards, so that bytes holds it either way.
Rebuilt Rebuild(const Bytes &source, const std::string &sourceName, COptions options, bool inPlace = false,
                ArchiveFormat format = ArchiveFormat::Rar15) {
    test::TempDir dir;
    test::WriteBytes(dir / sourceName, source);
    CFileEx file;
    // The one handle serves the scan and the volume list, and also the target's comparison source
    // when inPlace is set.
    EXPECT_TRUE(file.Open(test::U16(dir / sourceName), OpenMode::ReadDenyWrite, nullptr));
    test::MessageLog log;
    CCommunicator comm(&test::MessageLog::Callback, &log);
    CRARFile5 archive(&comm);
    archive.m_Options = options;
    ScanResult scan;
    // A normal scan, every offset tried, so items hidden inside packed data are found as well.
    ScanArchive(file, comm, false, scan);
    // Drops the scan's own messages, so progress afterwards holds only the rebuild's percentages,
    // e.g. {33, 66, 100} for three items.
    log.messages.clear();
    Rebuilt result;
    CTempArchive rebuilt;
    CFileFailure failure;
    EXPECT_TRUE(rebuilt.Create(test::U16(dir.Path()), failure));
    CFile &target = rebuilt.File();
    size_t done = 0;
    const CSourceVolumes volumes(file, test::U16(dir / sourceName), false);
    // Only when the source handle is passed does the target have something to compare with, and so
    // a chance to leave the archive in place on it.
    CRebuildTarget written(target, inPlace ? &file : nullptr, archive.m_CopyBuffer);
    result.layout = RebuildArchive(archive, volumes, scan, test::U16(dir / sourceName), format, written, done);
    result.inPlace = written.InPlace();
    if (result.inPlace) {
        EXPECT_EQ(target.GetLength(), 0u) << "nothing written while in place";
    }
    result.split = written.SplitAt();
    // Read before Materialize, which joins the split parts and changes what the file holds;
    // without a split the value stays 0.
    result.writtenWhileSplit = result.split ? target.GetLength() : 0;
    // A split archive is joined again, so that bytes holds it whole either way.
    written.Materialize();
    result.items = result.layout.dataStarts.size();
    result.bytes = test::ReadBytes(test::U8(rebuilt.ReaderPath()));
    result.progress = log.Progress();
    return result;
}

// Takes a by value so the copy is appended to and returned without touching the caller's bytes.
Bytes Concat(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Maps the three switches onto COptions; volume and solid repair default to off.
COptions Options(bool recreate, bool volume = false, bool solid = false) {
    COptions options;
    options.m_bRecreateMainHead = recreate;
    options.m_bRepairVolume = volume;
    options.m_bRepairSolid = solid;
    return options;
}

}  // namespace

// With every option off and nothing recognizable in the source, the output is the marker block
// followed by a fresh main header with flags 0, 20 bytes in all.
TEST(RebuildArchive, AFreshMainHeaderWithAllOptionsOff) {
    const auto main = BuildMainHeader(0);
    const Bytes expected = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00, 0xCF, 0x90, 0x73, 0x00,
                            0x00, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    Bytes start(kMarkerBlock.size() + main.size());
    // The inner copy places the marker block at the front and returns where it ended, which is
    // where the main header goes.
    std::copy(main.begin(), main.end(), std::copy(kMarkerBlock.begin(), kMarkerBlock.end(), start.begin()));
    EXPECT_EQ(start, expected);
    // Recreation is off, but 100 bytes of 0x33 hold no main header to copy, so a fresh one is
    // written anyway.
    EXPECT_EQ(Rebuild(Bytes(100, 0x33), "x.rar", Options(false)).bytes, expected) << "no main header found, none copied";
}

// Traced from the table: solid alone gives 0x0008. Volume with a part1 name gives 0x0011, and with
// solid added 0x0019. With a plain .rar name, volume and solid give only 0x0009.
TEST(RebuildArchive, MainHeaderFlagsFromTheOptions) {
    struct Case {
        bool volume, solid;
        const char16_t *name;
        uint16_t flags;
    };
    const Case cases[] = {
        {true, true, u"/d/backup.part1.rar", 0x0019}, {true, true, u"/d/backup.rar", 0x0009},
        {false, true, u"/d/backup.part1.rar", 0x0008}, {true, false, u"/d/backup.part1.rar", 0x0011},
        {false, false, u"/d/backup.part1.rar", 0x0000},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MainHeaderFlags(c.volume, c.solid, c.name), c.flags) << test::U8(c.name);
        const auto header = BuildMainHeader(c.flags);
        // The flags sit little-endian in bytes 3 and 4 of the built header.
        EXPECT_EQ(header[3] | header[4] << 8, c.flags);
        // The header's CRC covers everything from byte 2 on and is stored little-endian in bytes 0
        // and 1.
        EXPECT_EQ(nsRARDefs5::HeaderCrc(std::span<const uint8_t>(header).subspan(2)), header[0] | header[1] << 8);
    }
    const Bytes archive = test::StoredArchive({test::PatternItem("a", 10)}).bytes;
    const Rebuilt rebuilt = Rebuild(archive, "backup.part1.rar", Options(true, true, true));
    // In the rebuilt archive the main header follows the 7-byte marker, so its flags land at bytes
    // 10 and 11 (7 + 3).
    EXPECT_EQ(rebuilt.bytes[10] | rebuilt.bytes[11] << 8, 0x0019);
}

TEST(RebuildArchive, TheFoundMainHeaderIsCopiedAsItWas) {
    // locked, with a comment area: written unchanged when it is not to be recreated
    const Bytes main = test::MainHeader(0x0004, Bytes{9, 8, 7, 6});
    const auto item = test::PatternItem("a.txt", 50);
    Bytes source = test::MarkerBlock();
    for (const Bytes &part : {main, test::FileHeader(item), item.data}) source.insert(source.end(), part.begin(), part.end());

    // With recreation off, the found header, comment area included, is copied, so the rebuild
    // reproduces the source byte for byte.
    const Rebuilt copied = Rebuild(source, "a.rar", Options(false));
    EXPECT_EQ(copied.bytes, source);
    EXPECT_EQ(copied.items, 1u);

    const Rebuilt fresh = Rebuild(source, "a.rar", Options(true));
    // Recreation swaps the found header for a fresh 13-byte one and leaves the rest unchanged.
    EXPECT_EQ(fresh.bytes.size(), source.size() - main.size() + 13);

    const Rebuilt onlyMain = Rebuild(Concat(test::MarkerBlock(), main), "a.rar", Options(false));
    // With no items, the output is just the 7-byte marker and the copied header.
    EXPECT_EQ(onlyMain.bytes.size(), 7 + main.size()) << "an empty header list";
}

// The source keeps only what follows the first 20 bytes (the file headers, their data and the end
// block), behind 5000 bytes of garbage.
TEST(RebuildArchive, ItemsInOrderWithTheirDataAndNothingBetween) {
    const auto archive = test::StoredArchive({test::PatternItem("one", 1000, 1), test::PatternItem("empty", 0, 2),
                                              test::PatternItem("three", 3000, 3)});
    Bytes damaged(5000, 0x42);  // garbage before, the end-of-archive block after
    damaged.insert(damaged.end(), archive.bytes.begin() + 20, archive.bytes.end());
    const Rebuilt rebuilt = Rebuild(damaged, "a.rar", Options(true));
    // The rebuild drops the garbage and writes a fresh start, but writes no end-of-archive block,
    // so the expectation is the original without it.
    Bytes expected(archive.bytes.begin(), archive.bytes.end() - test::EndOfArchiveBlock().size());
    EXPECT_EQ(rebuilt.bytes, expected);
    // One step per item, truncated: 1 of 3 gives 33, 2 of 3 gives 66.
    EXPECT_EQ(rebuilt.progress, (std::vector<uint64_t>{33, 66, 100}));
}

// The source ends 1234 bytes into the second item's 5000 bytes of data.
TEST(RebuildArchive, ATruncatedLastItemClaimsTheDataItCarries) {
    const auto archive = test::StoredArchive({test::PatternItem("one", 100, 1), test::PatternItem("two", 5000, 2)});
    const Bytes cut(archive.bytes.begin(), archive.bytes.begin() + archive.dataOffsets[1] + 1234);
    const uint64_t claimed = 1234;
    Bytes expected = cut;
    const Bytes header = test::FileHeader(test::PatternItem("two", 5000, 2), &claimed);
    // The expectation is the cut source with only the second header rebuilt to claim 1234 packed
    // bytes, CRC included.
    std::copy(header.begin(), header.end(), expected.begin() + archive.headerOffsets[1]);
    const Rebuilt rebuilt = Rebuild(cut, "a.rar", Options(true));
    EXPECT_EQ(rebuilt.bytes, expected) << "only the short item's header changes";
    // Data starts keep the item's original offsets, because the header is rewritten at the same
    // size.
    EXPECT_EQ(rebuilt.layout.dataStarts, (std::vector<uint64_t>{archive.dataOffsets[0], archive.dataOffsets[1]}));
}

// Unpacked sizes come from what each header claims, not from the data it carries, e.g. 123456 for
// an item holding 300 bytes.
TEST(RebuildArchive, TheLayoutKeepsWhatEachItemSaysItUnpacksTo) {
    test::FixtureItem claimsMore = test::PatternItem("more", 300, 2);
    claimsMore.unpackedSize = 123456;
    test::FixtureItem large = test::PatternItem("large", 200, 3);
    large.largeSizes = true;
    large.unpackedSize = (uint64_t{5} << 32) + 7;  // the high half counts
    const auto archive = test::StoredArchive({test::PatternItem("one", 100, 1), claimsMore, large});
    EXPECT_EQ(Rebuild(archive.bytes, "a.rar", Options(true)).layout.unpackedSizes,
              (std::vector<uint64_t>{100, 123456, (uint64_t{5} << 32) + 7}));

    // A RAR 5.0 directory entry reports 0, like the empty file.
    const auto archive5 = test::Rar5StoredArchive(
        {{"empty", {}}, {"some", Bytes(1000, 0x11)}, {"dir", {}, true}, {"more", Bytes(70000, 0x22)}});
    EXPECT_EQ(Rebuild(archive5.bytes, "a.rar", Options(true), false, ArchiveFormat::Rar50).layout.unpackedSizes,
              (std::vector<uint64_t>{0, 1000, 0, 70000}));
}

TEST(RebuildArchive, AnExaggeratedClaimDoesNotSwallowTheItemsBehindIt) {
    // The first item claims far more than the source holds; the rest of the source, the
    // second item included, becomes its data, and the second item follows it again.
    test::FixtureItem big = test::PatternItem("big.bin", 300, 1);
    big.largeSizes = true;
    const test::FixtureItem small = test::PatternItem("small.txt", 40, 2);
    // 2^48 bytes, far past the end of the source, and wider than 32 bits, so both halves of the
    // size field matter.
    const uint64_t claim = 0x1'0000'0000'0000ull;
    Bytes source = test::MarkerBlock();
    const Bytes main = test::MainHeader();
    const Bytes bigHeader = test::FileHeader(big, &claim);
    for (const Bytes &part : {main, bigHeader, big.data, test::FileHeader(small), small.data}) {
        source.insert(source.end(), part.begin(), part.end());
    }
    // Offset of big's data: 7-byte marker, the main header, then big's header.
    const size_t bigData = 7 + main.size() + bigHeader.size();
    // Everything from big's data to the end of the source, small's header and data included,
    // counts as carried.
    const uint64_t carried = source.size() - bigData;

    const Rebuilt rebuilt = Rebuild(source, "a.rar", Options(true));
    ASSERT_EQ(rebuilt.items, 2u);
    const Bytes fixedHeader = test::FileHeader(big, &carried);
    // The rebuilt start is the 7-byte marker plus a fresh 13-byte main header, so the first item's
    // header begins at 20.
    EXPECT_EQ(Bytes(rebuilt.bytes.begin() + 20, rebuilt.bytes.begin() + 20 + fixedHeader.size()), fixedHeader)
        << "the claim shrinks to what the item carries, both halves of it, with a matching CRC";
    const Bytes tail(source.begin() + static_cast<std::ptrdiff_t>(bigData + big.data.size()), source.end());
    // The total is the fresh start, the fixed header, the carried data, and then small's header
    // and data a second time.
    EXPECT_EQ(rebuilt.bytes.size(), 20 + fixedHeader.size() + carried + tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), rebuilt.bytes.end() - static_cast<std::ptrdiff_t>(tail.size())))
        << "the second item follows right behind the first one's data";
}

// Each case is rebuilt twice, once writing everything and once allowed to stay in place on the
// source. Both must yield the same bytes and data starts. The in-place run must match the table on
// whether it stayed in place and where any split falls.
TEST(RebuildArchive, ASourceThatStopsAgreeingGivesTheArchiveAWriteGives) {
    const auto archive = test::StoredArchive({test::PatternItem("one", 1000, 1), test::PatternItem("two", 3000, 2),
                                              test::PatternItem("three", 2000, 3)});
    const auto withoutEnd = test::StoredArchive({test::PatternItem("one", 1000, 1)}, {.endBlock = false});
    Bytes brokenHeader = archive.bytes;
    // Flips a byte inside the second header, so the source stops agreeing with the rebuilt archive
    // there.
    brokenHeader[archive.headerOffsets[1] + 2] ^= 0x5A;
    // Locked, with a comment area: kept only when the main header is not to be recreated.
    const Bytes foundMain = Concat(Concat(test::MarkerBlock(), test::MainHeader(0x0004, Bytes{9, 8, 7, 6})),
                                   Bytes(withoutEnd.bytes.begin() + 20, withoutEnd.bytes.end()));
    Bytes brokenFirstHeader = archive.bytes;
    brokenFirstHeader[archive.headerOffsets[0] + 2] ^= 0x5A;
    test::FixtureItem second = test::PatternItem("two", 3000, 2);
    // Marks the second item solid; in the table such an archive is never split, even with garbage
    // after it.
    second.extraFlags = nsRARDefs5::kFileHeadSolid;
    const auto solid = test::StoredArchive({test::PatternItem("one", 1000, 1), second}, {.endBlock = false});
    // The expected split start length: the file holds the archive up to its first item's header.
    const uint64_t start = archive.headerOffsets[0];
    // Stands for no split in the table's splitAt column.
    const uint64_t none = 0;
    struct Case {
        const char *what;
        Bytes source;
        COptions options;
        bool inPlace;
        uint64_t splitAt;  // where the source stops holding the archive in place, if it is split
    };
    // Only the intact sources and a kept found main header stay in place. A broken header, a cut
    // last item and trailing garbage split where the source stops agreeing. A broken first header,
    // leading garbage, a replaced main header and the solid case neither stay in place nor split.
    const Case cases[] = {
        {"intact", archive.bytes, Options(true), true, none},
        {"intact, no end block", withoutEnd.bytes, Options(true), true, none},
        {"a found main header kept", foundMain, Options(false), true, none},
        {"a found main header replaced", foundMain, Options(true), false, none},
        {"a broken header", brokenHeader, Options(true), false, archive.headerOffsets[1]},
        {"the first header broken", brokenFirstHeader, Options(true), false, none},
        {"the last item cut", Bytes(archive.bytes.begin(), archive.bytes.begin() + archive.dataOffsets[2] + 500), Options(true),
         false, archive.headerOffsets[2]},
        {"garbage before", Concat(Bytes(300, 0x42), archive.bytes), Options(true), false, none},
        {"garbage after the last item", Concat(withoutEnd.bytes, Bytes(300, 0x42)), Options(true), false,
         withoutEnd.bytes.size()},
        {"solid items are never split", Concat(solid.bytes, Bytes(300, 0x42)), Options(true), false, none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Rebuilt written = Rebuild(c.source, "a.rar", c.options);
        const Rebuilt compared = Rebuild(c.source, "a.rar", c.options, true);
        EXPECT_EQ(compared.inPlace, c.inPlace);
        EXPECT_EQ(compared.split ? compared.split->end : none, c.splitAt);
        if (compared.split) {
            // The part written before the split is the archive's start up to the first item.
            EXPECT_EQ(compared.split->startLength, start);
            // For example, with garbage after the last item, the file holds the start plus
            // nothing, since the split ends at the source's archive end, which is also where the
            // rebuilt bytes end.
            EXPECT_EQ(compared.writtenWhileSplit, start + compared.bytes.size() - compared.split->end)
                << "the file holds the archive's start and what follows the split, no more";
        }
        EXPECT_EQ(compared.bytes, written.bytes);
        EXPECT_EQ(compared.layout.dataStarts, written.layout.dataStarts);
        if (compared.inPlace) {
            // Nothing was written, so the rebuilt archive must be a prefix of the source; the
            // intact case drops the trailing end block.
            EXPECT_TRUE(std::equal(written.bytes.begin(), written.bytes.end(), c.source.begin())) << "a prefix of the source";
        }
    }
}
