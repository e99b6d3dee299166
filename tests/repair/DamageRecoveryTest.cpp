// The damage the repair exists for: every item whose header and data survive comes back.
#include <gtest/gtest.h>

#include <map>

#include "RepairHost.h"
#include "TestFiles.h"

using namespace zeko;
using namespace zeko::test;
namespace fs = std::filesystem;

namespace {

// Four stored items with distinct sizes. Their positions in this list match the indexes into
// headerOffsets and dataOffsets used below.
const std::vector<FixtureItem> &Items() {
    static const std::vector<FixtureItem> items = {PatternItem("a/first.txt", 5000, 1), PatternItem("second.bin", 20000, 2),
                                                   PatternItem("third.dat", 9000, 3), PatternItem("fourth", 3000, 4)};
    return items;
}

// Holds the report rows keyed by item name, the repair's return value, and the MSG_ERROR texts.
struct Outcome {
    std::map<std::string, ReportRowCells> rows;
    int32_t result;
    std::vector<std::string> errors;
};

// Each call writes work/damaged.rar and repairs it into work/out, so a second run in the same
// TempDir would find the first run's output.
Outcome Repair(const TempDir &work, const Bytes &damaged, RepairSettings settings = {}) {
    WriteBytes(work / "damaged.rar", damaged);
    RepairHost host;
    Outcome outcome;
    outcome.result = host.Run(work / "damaged.rar", work / "out", settings);
    for (const auto &row : host.ReportRows()) outcome.rows[row[1]] = row;
    outcome.errors = host.Texts(MSG_ERROR);
    return outcome;
}

// An item is intact only if it is reported as fully recoverable and its output file equals the
// fixture's bytes exactly.
void ExpectIntact(const TempDir &work, const Outcome &outcome, size_t index) {
    const FixtureItem &item = Items()[index];
    ASSERT_TRUE(outcome.rows.count(item.name)) << item.name;
    EXPECT_EQ(outcome.rows.at(item.name)[5], "Fully recoverable") << item.name;
    EXPECT_EQ(ReadBytes(work / "out" / item.name), item.data) << item.name;
}

}  // namespace

TEST(DamageRecovery, DestroyedMarkerAndMainHeader) {
    const auto archive = StoredArchive(Items());
    Bytes damaged = archive.bytes;
    // Every byte before the first file header is set to 0xFF, which covers the marker and the main
    // header.
    std::fill(damaged.begin(), damaged.begin() + archive.headerOffsets[0], 0xFF);
    TempDir work;
    const Outcome outcome = Repair(work, damaged);
    EXPECT_EQ(outcome.result, 1);
    for (size_t i = 0; i < Items().size(); ++i) ExpectIntact(work, outcome, i);
}

TEST(DamageRecovery, GarbageBeforeTheArchive) {
    const auto archive = StoredArchive(Items());
    // Prepending 1 MiB of random bytes shifts every header by 1 << 20.
    Bytes damaged = RandomBytes(1 << 20, 99);
    damaged.insert(damaged.end(), archive.bytes.begin(), archive.bytes.end());
    TempDir work;
    const Outcome outcome = Repair(work, damaged);
    for (size_t i = 0; i < Items().size(); ++i) ExpectIntact(work, outcome, i);
}

TEST(DamageRecovery, ATruncatedEnd) {
    const auto archive = StoredArchive(Items());
    // The cut leaves 1000 of fourth's 3000 bytes, and 1000 / 3000 gives the 33.33333333% expected
    // below.
    const size_t cut = archive.dataOffsets[3] + 1000;
    TempDir work;
    const Outcome outcome = Repair(work, Bytes(archive.bytes.begin(), archive.bytes.begin() + cut));
    for (size_t i = 0; i < 3; ++i) ExpectIntact(work, outcome, i);
    ASSERT_TRUE(outcome.rows.count("fourth"));
    const ReportRowCells &last = outcome.rows.at("fourth");
    EXPECT_EQ(last[2], "3000 bytes");
    EXPECT_EQ(last[3], "1000 bytes");
    EXPECT_EQ(last[4], "33.33333333%");
    EXPECT_EQ(last[5], "Partially recoverable");
    EXPECT_EQ(ReadBytes(work / "out/fourth"), Bytes(Items()[3].data.begin(), Items()[3].data.begin() + 1000));
}

TEST(DamageRecovery, AZeroedSectorInTheMiddle) {
    const auto archive = StoredArchive(Items());
    Bytes damaged = archive.bytes;
    // dataOffsets[1] + 8000 is rounded down to a multiple of 512, so the zeroed 512 bytes lie
    // between offsets 7489 and 8511 of second.bin's 20000 data bytes.
    const size_t sector = (archive.dataOffsets[1] + 8000) / 512 * 512;
    std::fill_n(damaged.begin() + sector, 512, 0);
    TempDir work;
    const Outcome outcome = Repair(work, damaged);
    for (size_t i : {0, 2, 3}) ExpectIntact(work, outcome, i);
    const ReportRowCells &hurt = outcome.rows.at("second.bin");
    EXPECT_EQ(hurt[3], "20000 bytes") << "a stored item is delivered in full";
    EXPECT_EQ(hurt[4], "100.00000000%");
    EXPECT_EQ(hurt[5], "Partially recoverable") << "but its checksum fails";
}

TEST(DamageRecovery, ABrokenSecondHeader) {
    const auto archive = StoredArchive(Items());
    Bytes damaged = archive.bytes;
    // Byte 12 of the second file header is flipped with 0x5A, which makes that header fail. Only
    // second.bin is lost, and its data must not hide third.dat and fourth.
    damaged[archive.headerOffsets[1] + 12] ^= 0x5A;
    TempDir work;
    const Outcome outcome = Repair(work, damaged);
    EXPECT_EQ(outcome.rows.size(), 3u);
    EXPECT_FALSE(outcome.rows.count("second.bin"));
    for (size_t i : {0, 2, 3}) ExpectIntact(work, outcome, i);
}

TEST(DamageRecovery, FastScanSkipsAnArchiveStoredInsideAnItem) {
    // In the normal scan, inner.txt is found as a fourth row, and the stored outer.rar item comes
    // out byte for byte as the inner archive.
    const auto [archive, inner] = ArchiveInsideAnItem();
    TempDir work;
    const Outcome normal = Repair(work, archive.bytes);
    EXPECT_EQ(normal.rows.size(), 4u);
    EXPECT_TRUE(normal.rows.count("inner.txt"));
    EXPECT_EQ(ReadBytes(work / "out/outer.rar"), inner.bytes);

    // The fast run uses its own TempDir so that the normal run's output cannot mix with it.
    TempDir work2;
    RepairSettings fast;
    fast.fastScan = true;
    const Outcome skipped = Repair(work2, archive.bytes, fast);
    EXPECT_EQ(skipped.rows.size(), 3u);
    EXPECT_FALSE(skipped.rows.count("inner.txt"));
}

TEST(DamageRecovery, ACompressedArchiveWithoutItsBeginning) {
    ZEKO_REQUIRE_CORPUS(corpus);
    Bytes damaged = ReadBytes(corpus / "intact/rar_compress_best.rar");
    // Only the first 20 bytes are zeroed. The file headers behind them must still be found.
    std::fill_n(damaged.begin(), 20, 0);
    TempDir work;
    const Outcome outcome = Repair(work, damaged);
    size_t expected = 0;
    // Every manifest entry for this archive must be reported as fully recoverable with its full
    // size. Counting the entries makes the test fail if the manifest lists none.
    for (const auto &entry : ReadManifest(corpus)) {
        if (entry.archive != "rar_compress_best.rar") continue;
        ++expected;
        ASSERT_TRUE(outcome.rows.count(entry.item)) << entry.item;
        EXPECT_EQ(outcome.rows.at(entry.item)[5], "Fully recoverable");
        EXPECT_EQ(fs::file_size(work / "out" / entry.item), entry.size);
    }
    EXPECT_GT(expected, 0u);
}

TEST(DamageRecovery, AnItemClaimingMoreThanTheSourceHoldsHidesNothingBehindIt) {
    // The first item claims more packed data than the source holds: all that follows it,
    // the second item included, is taken for its data. In the rebuilt archive it claims
    // only what it carries, and the second item comes right behind.
    const FixtureItem first = PatternItem("first.txt", 300, 1);
    const FixtureItem second = PatternItem("second.txt", 2000, 2);
    // 0x7FFF'0000 is 2147418112 bytes, far more than this source of a few kilobytes holds.
    const uint64_t claimed = 0x7FFF'0000;
    Bytes source = MarkerBlock();
    // The source is the marker, the main header, the first header with the inflated size, its 300
    // bytes, then the second header and its 2000 bytes.
    for (const Bytes &part : {MainHeader(), FileHeader(first, &claimed), first.data, FileHeader(second), second.data}) {
        source.insert(source.end(), part.begin(), part.end());
    }
    TempDir work;
    const Outcome outcome = Repair(work, source);
    EXPECT_EQ(outcome.result, 1);
    ASSERT_EQ(outcome.rows.size(), 2u);
    EXPECT_EQ(outcome.rows.at("first.txt")[5], "Fully recoverable") << "a stored item takes its own size of the data";
    EXPECT_EQ(outcome.rows.at("second.txt")[5], "Fully recoverable");
    EXPECT_EQ(ReadBytes(work / "out/second.txt"), second.data);
    // The inflated claim must not produce any error text.
    EXPECT_TRUE(outcome.errors.empty());
}
