// What the report says of an item is what reached its file: fully recoverable only when
// the library passed the item and every byte of it is on disk.
#include <gtest/gtest.h>

#include <map>

#include "RepairHost.h"
#include "TestFiles.h"

using namespace zeko;
using namespace zeko::test;
namespace fs = std::filesystem;

namespace {

// Attributes marking a Unix symbolic link: the link file type with all permission bits set.
constexpr uint32_t kUnixSymlink = 0120777;

// A link item's data is its target path as text.
FixtureItem Link(std::string name, std::string target) {
    FixtureItem item;
    item.name = std::move(name);
    item.data.assign(target.begin(), target.end());
    item.attributes = kUnixSymlink;
    return item;
}

// Rows are keyed by name, so two items of one name leave only the later row.
struct Repaired {
    RepairHost host;
    std::map<std::string, ReportRowCells> rows;
};

// Run's result is ignored here; tests look only at the rows and the files.
void Repair(const TempDir &work, const Bytes &archive, Repaired &out) {
    WriteBytes(work / "in.rar", archive);
    out.host.Run(work / "in.rar", work / "out");
    for (const auto &row : out.host.ReportRows()) out.rows[row[1]] = row;
}

}  // namespace

TEST(ItemResult, LinksComeBackAsTheirTargetsInText) {
    TempDir work;
    // The plain file after the two links checks that the links do not upset the item that follows
    // them.
    const std::vector<FixtureItem> items = {Link("relative", "../data/file.txt"), Link("absolute", "/etc/hostname"),
                                            PatternItem("after.txt", 100)};
    Repaired repaired;
    Repair(work, StoredArchive(items).bytes, repaired);
    // '../data/file.txt' is 16 characters, hence 16 bytes in both size columns.
    EXPECT_EQ(repaired.rows.at("relative"),
              (ReportRowCells{"1", "relative", "16 bytes", "16 bytes", "100.00000000%", "Fully recoverable"}));
    EXPECT_EQ(repaired.rows.at("absolute")[5], "Fully recoverable");
    EXPECT_EQ(ReadBytes(work / "out/relative"), items[0].data);
    EXPECT_EQ(ReadBytes(work / "out/absolute"), items[1].data);
    // The target is written as text into a regular file; no link is created.
    EXPECT_FALSE(fs::is_symlink(work / "out/absolute")) << "a plain file, pointing nowhere";
    EXPECT_EQ(repaired.rows.at("after.txt")[5], "Fully recoverable");
}

TEST(ItemResult, ADamagedLinkTargetIsPartial) {
    TempDir work;
    const FixtureItem link = Link("link", "some/where/else");
    auto archive = StoredArchive({link});
    // Flips one bit in the third byte of the link's data, leaving its length unchanged.
    archive.bytes[archive.dataOffsets[0] + 2] ^= 0x20;
    Repaired repaired;
    Repair(work, archive.bytes, repaired);
    EXPECT_EQ(repaired.rows.at("link")[5], "Partially recoverable");
    // The file has its full length, so the partial status comes from the content, not from a short
    // file.
    EXPECT_EQ(ReadBytes(work / "out/link").size(), link.data.size());
}

TEST(ItemResult, ItemsThatYieldLessThanTheirSizeAreNotFullyRecoverable) {
    TempDir work;
    FixtureItem shortStored = PatternItem("short.bin", 600, 1);
    // The header claims 1000 bytes while only 600 are stored.
    shortStored.unpackedSize = 1000;  // its checksum is that of the 600 bytes it holds
    Repaired repaired;
    Repair(work, StoredArchive({shortStored, PatternItem("whole.bin", 300, 2)}).bytes, repaired);
    EXPECT_EQ(repaired.rows.at("short.bin"),
              (ReportRowCells{"1", "short.bin", "1000 bytes", "600 bytes", "60.00000000%", "Partially recoverable"}));
    EXPECT_EQ(ReadBytes(work / "out/short.bin"), shortStored.data);
    EXPECT_EQ(repaired.rows.at("whole.bin")[5], "Fully recoverable");
}

TEST(ItemResult, EveryRowMatchesTheFileOnDisk) {
    // Names the library or the output handle in unusual ways; whatever the status, a full
    // one needs the whole item on disk.
    TempDir work;
    // Backslash names that turn into separators when delivered; plain.txt guarantees at least one
    // ordinary item.
    const std::vector<FixtureItem> items = {PatternItem("\\", 500, 1), PatternItem("a\\", 400, 2),
                                            PatternItem("plain.txt", 300, 3)};
    Repaired repaired;
    Repair(work, StoredArchive(items).bytes, repaired);
    size_t full = 0;
    for (const auto &[name, row] : repaired.rows) {
        if (row[5] != "Fully recoverable") continue;
        ++full;
        // Column 2 is the original size and column 3 the recovered size; a full status requires
        // them to match.
        EXPECT_EQ(row[2], row[3]) << name;
    }
    EXPECT_GE(full, 1u);
    uint64_t onDisk = 0;
    for (const auto &entry : fs::recursive_directory_iterator(work / "out")) {
        if (entry.is_regular_file()) onDisk += entry.file_size();
    }
    uint64_t reported = 0;
    // stoull reads the leading digits of a cell like '600 bytes' and stops at the space.
    for (const auto &[name, row] : repaired.rows) reported += std::stoull(row[3]);
    // The recovered sizes of every row must add up to the bytes of all regular files, so no row
    // claims bytes that are not on disk.
    EXPECT_EQ(reported, onDisk) << "the recovered sizes add up to what is on disk";
}

TEST(ItemResult, HeadersClaimingImpossibleSizesEndPromptly) {
    // Claims of 2^63 bytes and more send the library back to an earlier header, again and
    // again, unless the rebuilt archive claims what it holds.
    const uint64_t claim = 0x8000'0000'0000'0010ull;
    FixtureItem directory;
    directory.name = "dir";
    directory.directory = true;
    directory.largeSizes = true;
    FixtureItem file = PatternItem("b.txt", 100, 2);
    file.largeSizes = true;
    const FixtureItem first = PatternItem("a.txt", 100, 1);
    // Each claimer in turn, a directory and then a file, goes into its own archive behind one
    // ordinary item.
    for (const FixtureItem &claimer : {directory, file}) {
        Bytes source = MarkerBlock();
        // The archive is assembled by hand so that only the claimer's header carries the huge
        // size.
        for (const Bytes &part : {MainHeader(), FileHeader(first), first.data, FileHeader(claimer, &claim), claimer.data}) {
            source.insert(source.end(), part.begin(), part.end());
        }
        TempDir work;
        Repaired repaired;
        // Stops the run after 100000 abort questions, so a looping run ends and fails the count
        // below instead of hanging.
        repaired.host.log.stop = [](uint64_t question) { return question > 100000; };
        Repair(work, source, repaired);
        // A prompt end means well under a thousand abort questions.
        EXPECT_LT(repaired.host.log.abortQuestions, 1000u) << claimer.name;
        ASSERT_EQ(repaired.host.ReportRows().size(), 2u) << claimer.name;
        EXPECT_EQ(repaired.rows.at("a.txt")[5], "Fully recoverable");
        // The recovered size is what the claimer really holds: zero for the directory, 100 bytes
        // for the file.
        EXPECT_EQ(repaired.rows.at(claimer.name)[3], std::to_string(claimer.data.size()) + " bytes");
    }
}
