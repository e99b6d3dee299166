// Several handles of the library decoding shares of one rebuilt archive side by side, and the
// library reading the source in place of a rebuilt copy, whole or up to where the rebuilt
// archive was split, must give exactly what one handle walking the copy in order gives: the
// same messages and report rows in the same order, and the same files under the same names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "Communicator.h"
#include "DeliveryOrder.h"
#include "ExtractItems.h"
#include "FileEx.h"
#include "ItemOutput.h"
#include "MessageLog.h"
#include "RARFile5.h"
#include "RARDefs5.h"
#include "Rar5Fixture.h"
#include "RarFixture.h"
#include "RebuildArchive.h"
#include "RebuildTarget.h"
#include "RebuiltPart.h"
#include "Scanner.h"
#include "SourceVolumes.h"
#include "TempArchive.h"
#include "TestFiles.h"

using namespace zeko;
using namespace zeko::test;
namespace fs = std::filesystem;

namespace {

struct Outcome {
    unsigned walks = 0;
    PlacedInPlace placed = PlacedInPlace::None;  // the most of one rebuilt archive read in place
    std::vector<std::string> messages;  // code and text of texts and report cells, the output directory as "OUT"
    std::map<std::string, std::string> files;  // relative path -> size and CRC, "<dir>" for directories
    uint64_t listed = 0;
    uint64_t reads = 0;
};

std::u16string ReplaceAll(std::u16string text, const std::u16string &from, const std::u16string &to) {
    for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::map<std::string, std::string> FilesUnder(const fs::path &dir) {
    std::map<std::string, std::string> files;
    if (!fs::exists(dir)) return files;
    for (const auto &entry : fs::recursive_directory_iterator(dir)) {
        const std::string relative = fs::relative(entry.path(), dir).string();
        if (entry.is_directory()) {
            files[relative] = "<dir>";
        } else {
            const Bytes bytes = ReadBytes(entry.path());
            files[relative] = std::to_string(bytes.size()) + " bytes, CRC " + std::to_string(Crc32Of(bytes));
        }
    }
    return files;
}

// Scans and rebuilds source as a repair does, then decodes every rebuilt archive with the
// given number of walks into out, which may already hold files. Unless inPlace, every
// rebuilt archive is a copy.
Outcome Extract(const fs::path &source, const std::string &password, unsigned walks, const fs::path &out,
                bool inPlace = false, bool keepMainHeader = false) {
    CFileEx file;
    EXPECT_TRUE(file.Open(U16(source), OpenMode::ReadDenyWrite, nullptr));
    MessageLog log;
    CCommunicator comm(&MessageLog::Callback, &log);
    CRARFile5 archive(&comm);
    archive.m_Options.m_bEncrypted = !password.empty();
    archive.m_Options.m_strPassword = U16(password);
    archive.m_Options.m_bRecreateMainHead = !keepMainHeader;
    ScanResult scan;
    const CSourceVolumes volumes(file, U16(source), false);
    volumes.Scan(comm, false, scan);

    std::list<RebuiltPart> parts;
    size_t done = 0;
    Outcome outcome;
    for (const ArchiveFormat format : FormatsToRebuild(scan)) {
        RebuiltPart &part = parts.emplace_back();
        CFileFailure failure;
        EXPECT_TRUE(part.file.Create(u"", failure));
        CRebuildTarget target(part.file.File(), inPlace ? &file : nullptr, archive.m_CopyBuffer);
        part.layout = RebuildArchive(archive, volumes, scan, U16(source), format, target, done);
        outcome.placed = std::max(outcome.placed, SettleRebuiltPart(parts, target, file));
    }
    log.messages.clear();
    CItemOutput output(U16(out), comm);
    ExtractTally tally;
    for (RebuiltPart &part : parts) {
        outcome.walks = std::max(outcome.walks, ExtractItems(part.file, part.layout, archive, output, tally, walks));
    }
    output.EndItem();
    for (const LoggedMessage &m : log.messages) {
        if (m.code == MSG_LOG || m.code == MSG_ERROR || m.code == MSG_REPORT_CELL) {
            outcome.messages.push_back(std::to_string(m.code) + " " + U8(ReplaceAll(m.text, U16(out), u"OUT")));
        }
    }
    outcome.files = FilesUnder(out);
    outcome.listed = tally.listed;
    outcome.reads = tally.reads;
    return outcome;
}

// Decodes source with one walk and with two and three, each into a copy of the same
// starting directory, and expects the same outcome.
void ExpectSameSideBySide(const fs::path &source, const std::string &password, const fs::path &startingFiles = {},
                          bool expectSideBySide = true) {
    TempDir work;
    const auto prepare = [&](const std::string &name) {
        const fs::path out = work / name;
        if (!startingFiles.empty()) fs::copy(startingFiles, out, fs::copy_options::recursive);
        return out;
    };
    const Outcome inOrder = Extract(source, password, 1, prepare("one"));
    ASSERT_EQ(inOrder.walks, 1u);
    for (const unsigned walks : {2u, 3u}) {
        SCOPED_TRACE("walks " + std::to_string(walks));
        const Outcome sideBySide = Extract(source, password, walks, prepare("side" + std::to_string(walks)));
        if (expectSideBySide) {
            EXPECT_GT(sideBySide.walks, 1u) << "the shares ran side by side";
        }
        EXPECT_EQ(sideBySide.messages, inOrder.messages);
        EXPECT_EQ(sideBySide.files, inOrder.files);
        EXPECT_EQ(sideBySide.listed, inOrder.listed);
        EXPECT_EQ(sideBySide.reads, inOrder.reads);
    }
}

std::map<std::string, std::string> CorpusPasswords(const fs::path &corpus) {
    std::map<std::string, std::string> passwords;
    for (const ManifestEntry &e : ReadManifest(corpus)) {
        if (!e.password.empty()) passwords[e.archive] = e.password;
    }
    return passwords;
}

}  // namespace

TEST(ExtractSideBySide, CorpusArchivesComeOutAsInOrder) {
    ZEKO_REQUIRE_CORPUS(corpus);
    const auto passwords = CorpusPasswords(corpus);
    for (const char *folder : {"intact", "rar5"}) {
        for (const auto &entry : fs::directory_iterator(corpus / folder)) {
            if (entry.path().extension() != ".rar") continue;
            SCOPED_TRACE(entry.path().filename().string());
            TempDir work;
            const fs::path copy = work / entry.path().filename();
            fs::copy_file(entry.path(), copy);
            const auto password = passwords.find(entry.path().filename().string());
            // Solid archives and archives of one item keep one walk; whether another ran is
            // not the point there.
            ExpectSameSideBySide(copy, password == passwords.end() ? "" : password->second, {}, false);
        }
    }
}

namespace {
PlacedInPlace ExpectSameInPlace(const fs::path &source, const std::string &password = "", bool keepMainHeader = false);
}  // namespace

TEST(ExtractSideBySide, DamagedCompressedDataComesOutAsInOrder) {
    ZEKO_REQUIRE_CORPUS(corpus);
    // Broken compressed data leaves the library wherever its decoder gave up; the shares
    // after it must still agree with the walk that went through it. Cut data leaves the
    // decoder reading what its buffer held before, which only that walk holds; so does a
    // source read in place, split before the cut item.
    for (const char *name : {"intact/rar_compress_normal.rar", "intact/rar_compress_best.rar", "intact/rar3-subdirs.rar",
                             "intact/rar_multi_lzss_blocks.rar", "intact/rar_filter.rar", "rar5/r5_normal.rar",
                             "rar5/r5_best.rar", "rar5/r5_blake2.rar"}) {
        const fs::path original = corpus / name;
        if (!fs::exists(original)) continue;
        for (const double where : {0.3, 0.55, 0.8}) {
            SCOPED_TRACE(std::string(name) + " damaged at " + std::to_string(where));
            TempDir work;
            Bytes bytes = ReadBytes(original);
            const size_t at = static_cast<size_t>(static_cast<double>(bytes.size()) * where);
            for (size_t i = at; i < std::min(bytes.size(), at + 300); ++i) bytes[i] ^= 0x5A;
            WriteBytes(work / "damaged.rar", bytes);
            ExpectSameSideBySide(work / "damaged.rar", "", {}, false);
        }
        SCOPED_TRACE(std::string(name) + " cut");
        TempDir work;
        const Bytes whole = ReadBytes(original);
        WriteBytes(work / "cut.rar", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 9 / 10)));
        ExpectSameSideBySide(work / "cut.rar", "", {}, false);
        ExpectSameInPlace(work / "cut.rar");
    }
}

TEST(ExtractSideBySide, NamesThatMeetAcrossSharesAreGivenAsInOrder) {
    // Every share of two or three meets an earlier one: the same name twice, a name of the
    // form given to a taken one, a file where a directory is needed and the other way round,
    // unusable names and the names made for them, links.
    const std::vector<std::pair<std::string, bool>> names = {
        {"a.txt", false},   {"d/x.txt", false},  {"e", false},          {"b.txt", false},
        {"a.txt", false},   {"a (1).txt", false}, {"e/z.txt", false},   {"..", false},
        {"file1", false},   {"d", true},         {"d/x.txt", false},    {"c/../../up", false},
        {"f", true},        {"f", false},        {"g/h/i.txt", false},  {"g/h", false},
        {"b (2).txt", false}, {"file2/k", false}, {"b.txt", false},     {"last.txt", false}};
    std::vector<FixtureItem> items;
    uint32_t seed = 1;
    for (const auto &[name, directory] : names) {
        FixtureItem item = PatternItem(name, directory ? 0 : 3000 + 700 * seed, seed);
        item.directory = directory;
        ++seed;
        items.push_back(std::move(item));
    }
    TempDir work;
    WriteBytes(work / "names.rar", StoredArchive(items).bytes);
    {
        SCOPED_TRACE("into an empty directory");
        ExpectSameSideBySide(work / "names.rar", "");
    }
    {
        SCOPED_TRACE("into a directory holding some of the names");
        const fs::path existing = work / "existing";
        fs::create_directories(existing / "g");
        WriteBytes(existing / "b.txt", {'u', 's', 'e', 'r'});
        WriteBytes(existing / "last.txt", {'u', 's', 'e', 'r'});
        WriteBytes(existing / "g/h", {'u', 's', 'e', 'r'});
        ExpectSameSideBySide(work / "names.rar", "", existing);
    }
}

TEST(ExtractSideBySide, EncryptedItemsWithoutThePasswordAreReportedAsInOrder) {
    ZEKO_REQUIRE_CORPUS(corpus);
    for (const char *name : {"intact/rar_encryption_partially.rar", "intact/rar4_encrypted.rar", "rar5/r5_encdata.rar"}) {
        if (!fs::exists(corpus / name)) continue;
        SCOPED_TRACE(name);
        TempDir work;
        fs::copy_file(corpus / name, work / "copy.rar");
        ExpectSameSideBySide(work / "copy.rar", "", {}, false);
    }
}

TEST(ExtractSideBySide, SharesAreOfAboutEqualWorkReadAndUnpacked) {
    struct Case {
        const char *what;
        std::vector<uint64_t> starts;
        std::vector<uint64_t> unpacked;
        uint64_t length;
        unsigned walks;
        std::optional<std::vector<uint64_t>> bounds;  // where each share after the first begins
    };
    const uint64_t most = UINT64_MAX;
    const Case cases[] = {
        {"stored items of one size", {10, 110, 210, 310}, {100, 100, 100, 100}, 410, 2, {{210}}},
        {"stored items, three walks", {10, 110, 210, 310, 410, 510}, {100, 100, 100, 100, 100, 100}, 610, 3, {{210, 410}}},
        {"no sizes known: the packed data alone", {10, 110, 210, 310}, {}, 410, 2, {{210}}},
        // Two items that unpack to far more than the rest, both early in the packed data:
        // split by packed size alone, one walk would decode both.
        {"two large unpacked items", {10, 20, 30, 40, 50, 60, 70, 80}, {5, 1000, 5, 5, 1000, 5, 5, 5}, 1000, 2, {{50}}},
        {"one item with all the work", {10, 20, 30}, {0, 1000000, 0}, 40, 3, {{20, 30}}},
        {"a last item with most of the packed data", {10, 20, 30}, {0, 0, 0}, 1000, 2, {{30}}},
        {"one item alone", {10}, {100}, 110, 2, {{}}},
        {"fewer items than walks", {10, 20}, {100, 100}, 30, 4, {{20}}},
        // Sizes claimed by damaged headers: any split will do, as long as it is one.
        {"one item claiming the most there is", {10, 20, 30, 40}, {1, most, 1, 1}, 50, 2, std::nullopt},
        {"every item claiming the most there is", {10, 20, 30, 40}, {most, most, most, most}, 50, 3, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RebuiltLayout layout;
        layout.dataStarts = c.starts;
        layout.unpackedSizes = c.unpacked;
        const std::vector<WalkShare> shares = SplitIntoShares(layout, c.length, c.walks);
        ASSERT_FALSE(shares.empty());
        EXPECT_LE(shares.size(), c.walks);
        EXPECT_EQ(shares.front().begin, 0u);
        EXPECT_EQ(shares.back().end, UINT64_MAX);
        std::vector<uint64_t> bounds;
        for (size_t i = 1; i < shares.size(); ++i) {
            EXPECT_EQ(shares[i].begin, shares[i - 1].end);
            EXPECT_GT(shares[i].begin, shares[i - 1].begin);
            EXPECT_NE(std::find(c.starts.begin() + 1, c.starts.end(), shares[i].begin), c.starts.end())
                << "a share begins where an item's data begins";
            bounds.push_back(shares[i].begin);
        }
        if (c.bounds) {
            EXPECT_EQ(bounds, *c.bounds);
        }
    }
}

TEST(DeliveryOrder, AnItemThatMayMeetAnEarlierShareWaitsForIt) {
    struct Case {
        std::vector<std::pair<const char *, bool>> earlier;  // name, directory
        const char *name;
        bool directory;
        bool waits;
    };
    const Case cases[] = {
        {{{"a.txt", false}}, "b.txt", false, false},
        {{{"a.txt", false}}, "a.txt", false, true},
        {{{"d", true}}, "d", true, false},
        {{{"d", true}}, "d", false, true},
        {{{"d/x", false}}, "d/y", false, false},
        {{{"d/x", false}}, "d", false, true},          // a file where the earlier item needs a directory
        {{{"e", false}}, "e/z", false, true},          // a directory where the earlier item is a file
        {{{"a.txt", false}}, "a (1).txt", false, true},  // the name a taken a.txt is given
        {{{"a.txt", false}}, "x (3)/y", false, true},
        {{{"ok", false}}, "file7", false, true},       // the form of a generated name
        {{{"ok", false}}, "file7/inside", false, true},
        {{{"ok", false}}, "files", false, false},
        {{{"..", false}}, "anything", false, true},    // an earlier name that gets a generated one
        {{{"ok", false}}, "..", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir out;
        MessageLog log;
        CCommunicator comm(&MessageLog::Callback, &log);
        CItemOutput shared(U16(out.Path()), comm);
        ASSERT_TRUE(shared.PrepareRoot());
        CItemOutput output(shared, comm);
        CDeliveryOrder order(2);
        COrderedShare share(order, 1, output);
        for (const auto &[name, directory] : c.earlier) share.SteppedOver(U16(name), directory);

        std::atomic<bool> delivered{false};
        std::thread walk([&] {
            share.BeforeDelivery(U16(c.name), c.directory);
            delivered = true;
        });
        // Long enough for a walk that need not wait to go on; one that must stays put.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(delivered.load(), !c.waits);
        order.Finish(0, 0);
        walk.join();
        EXPECT_TRUE(delivered.load());
    }
}

TEST(ExtractSideBySide, AStopEndsEveryShareAndEveryFileHasItsRow) {
    std::vector<FixtureItem> items;
    // The calling thread asks the host once per batch of messages, so there are many items.
    for (uint32_t i = 0; i < 400; ++i) items.push_back(PatternItem("item" + std::to_string(i) + ".bin", 16 << 10, i + 1));
    const FixtureArchive fixture = StoredArchive(items);
    TempDir work;
    CTempArchive rebuilt;
    CFileFailure failure;
    ASSERT_TRUE(rebuilt.Create(u"", failure));
    rebuilt.File().Write(fixture.bytes.data(), fixture.bytes.size());
    RebuiltLayout layout;
    for (const size_t offset : fixture.dataOffsets) layout.dataStarts.push_back(offset);

    MessageLog log;
    log.stop = [](uint64_t question) { return question >= 1; };
    CCommunicator comm(&MessageLog::Callback, &log);
    CRARFile5 archive(&comm);
    CItemOutput output(U16(work / "out"), comm);
    ExtractTally tally;
    EXPECT_EQ(ExtractItems(rebuilt, layout, archive, output, tally, 2), 2u);
    output.EndItem();

    const auto cells = log.Texts(MSG_REPORT_CELL);
    ASSERT_EQ(cells.size() % 6, 0u);
    const size_t rows = cells.size() / 6;
    EXPECT_LT(rows, items.size()) << "the walks stopped";
    uint64_t previous = 0;
    for (size_t row = 0; row < rows; ++row) {
        const uint64_t number = std::stoull(U8(cells[row * 6]));
        EXPECT_GT(number, previous) << "rows in the order of the archive";
        previous = number;
        const fs::path file = work / "out" / U8(cells[row * 6 + 1]);
        ASSERT_TRUE(fs::exists(file)) << file;
        const Bytes got = ReadBytes(file);
        const Bytes &item = items[number - 1].data;
        ASSERT_LE(got.size(), item.size());
        EXPECT_TRUE(std::equal(got.begin(), got.end(), item.begin())) << "what reached the file is the item's";
    }
    size_t files = 0;
    for ([[maybe_unused]] const auto &entry : fs::directory_iterator(work / "out")) ++files;
    EXPECT_EQ(files, rows) << "no file without its row";
    EXPECT_EQ(tally.listed, rows) << "the items listed are the rows reported";
}

namespace {

// Decodes source from a rebuilt copy, and where it is its own rebuilt archive from the source
// in place with one walk and with two, and expects the same outcome. Returns whether the
// source was read in place.
PlacedInPlace ExpectSameInPlace(const fs::path &source, const std::string &password, bool keepMainHeader) {
    TempDir work;
    const Outcome copied = Extract(source, password, 1, work / "copy", false, keepMainHeader);
    EXPECT_EQ(copied.placed, PlacedInPlace::None);
    PlacedInPlace placed = PlacedInPlace::None;
    for (const unsigned walks : {1u, 2u}) {
        SCOPED_TRACE("in place, walks " + std::to_string(walks));
        const Outcome read =
            Extract(source, password, walks, work / ("in-place" + std::to_string(walks)), true, keepMainHeader);
        EXPECT_EQ(read.messages, copied.messages);
        EXPECT_EQ(read.files, copied.files);
        EXPECT_EQ(read.listed, copied.listed);
        EXPECT_EQ(read.reads, copied.reads);
        placed = read.placed;
    }
    return placed;
}

Bytes WithFlags(Bytes block, uint16_t flags) {
    block[3] = flags & 0xFF;
    block[4] = flags >> 8;
    const uint16_t crc = nsRARDefs5::HeaderCrc(std::span<const uint8_t>(block).subspan(2));
    block[0] = crc & 0xFF;
    block[1] = crc >> 8;
    return block;
}

}  // namespace

TEST(RebuildInPlace, CorpusArchivesReadInPlaceComeOutAsFromACopy) {
    ZEKO_REQUIRE_CORPUS(corpus);
    const auto passwords = CorpusPasswords(corpus);
    std::set<std::string> inPlace;
    for (const char *folder : {"intact", "rar5", "hostile"}) {
        for (const auto &entry : fs::directory_iterator(corpus / folder)) {
            if (entry.path().extension() != ".rar") continue;
            const std::string name = std::string(folder) + "/" + entry.path().filename().string();
            SCOPED_TRACE(name);
            TempDir work;
            const fs::path copy = work / entry.path().filename();
            fs::copy_file(entry.path(), copy);
            const auto password = passwords.find(entry.path().filename().string());
            if (ExpectSameInPlace(copy, password == passwords.end() ? "" : password->second) == PlacedInPlace::Whole) {
                inPlace.insert(name);
            }
        }
    }
    // The corpus's RAR 5.0 archives point to a quick-open record behind their last item,
    // which the rebuilt archive leaves out; they are copied.
    for (const char *name : {"intact/rar_compress_normal.rar", "intact/rar4_encrypted.rar", "intact/rar_filter.rar"}) {
        if (fs::exists(corpus / name)) {
            EXPECT_TRUE(inPlace.count(name)) << name << " is intact and read in place";
        }
    }
}

TEST(RebuildInPlace, TheSourceIsReadInPlaceAsFarAsItIsItsOwnRebuiltArchive) {
    std::vector<FixtureItem> items;
    for (uint32_t i = 0; i < 6; ++i) items.push_back(PatternItem("item" + std::to_string(i) + ".bin", 5000 + 3000 * i, i + 1));
    const FixtureArchive withEnd = StoredArchive(items);
    const FixtureArchive withoutEnd = StoredArchive(items, {.endBlock = false});
    std::vector<FixtureItem> emptyLast = items;
    emptyLast.push_back(PatternItem("empty", 0, 9));
    const FixtureArchive endsEmpty = StoredArchive(emptyLast, {.endBlock = false});
    const Bytes endBlock = EndOfArchiveBlock();
    const auto joined = [](Bytes a, const Bytes &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const auto changed = [](Bytes bytes, size_t at) {
        bytes[at] ^= 0x5A;
        return bytes;
    };
    std::vector<Rar5Item> items5;
    for (uint32_t i = 0; i < 6; ++i) items5.push_back({"item" + std::to_string(i) + ".bin", RandomBytes(4000 + 2500 * i, i + 9)});
    const FixtureArchive rar5 = Rar5StoredArchive(items5);
    const FixtureArchive located = Rar5StoredArchive(items5, {.quickOpenCache = true, .locator = true});

    using enum PlacedInPlace;
    struct Case {
        const char *what;
        Bytes bytes;
        PlacedInPlace placed;
        bool keepMainHeader = false;
    };
    // Split where the rebuilt archive stops agreeing: the source holds the items before.
    const Case cases[] = {
        {"an intact archive with its end block", withEnd.bytes, Whole},
        {"an intact archive that just ends", withoutEnd.bytes, Whole},
        {"bytes behind the end block", joined(withEnd.bytes, RandomBytes(3000, 5)), Whole},
        {"damaged data of a stored item", changed(withEnd.bytes, withEnd.dataOffsets[2] + 100), Whole},
        {"bytes behind the last item", joined(withoutEnd.bytes, RandomBytes(3000, 5)), Partly},
        {"bytes behind an empty last item", joined(endsEmpty.bytes, RandomBytes(3000, 5)), Partly},
        {"an end block that points to a next volume", joined(withoutEnd.bytes, WithFlags(endBlock, nsRARDefs5::kEndArcNextVolume)), Partly},
        {"an end block with a broken CRC", joined(withoutEnd.bytes, changed(endBlock, 0)), Partly},
        {"a broken header", changed(withEnd.bytes, withEnd.headerOffsets[3] + 2), Partly},
        {"a broken first header", changed(withEnd.bytes, withEnd.headerOffsets[0] + 2), None},
        {"a cut last item", Bytes(withEnd.bytes.begin(), withEnd.bytes.begin() + withEnd.dataOffsets[5] + 10), Partly},
        {"bytes before the archive", joined(RandomBytes(700, 3), withEnd.bytes), None},
        {"an intact RAR 5.0 archive", rar5.bytes, Whole},
        {"bytes behind a RAR 5.0 end header", joined(rar5.bytes, RandomBytes(3000, 5)), Whole},
        {"a RAR 5.0 archive without its end header", Rar5StoredArchive(items5, {.endHeader = false}).bytes, Partly},
        {"a RAR 5.0 archive with a broken header", changed(rar5.bytes, rar5.headerOffsets[2] + 1), Partly},
        {"a cut last RAR 5.0 item", Bytes(rar5.bytes.begin(), rar5.bytes.begin() + rar5.dataOffsets[5] + 10), Partly},
        // Kept, a main header that points to a quick-open record would have the library take
        // headers from the record instead of the source.
        {"a RAR 5.0 archive pointing to its quick-open record", located.bytes, None, true},
        {"the same, its last item cut", Bytes(located.bytes.begin(), located.bytes.begin() + located.dataOffsets[5] + 10), None, true},
        {"a quick-open record nothing points to", Rar5StoredArchive(items5, {.quickOpenCache = true}).bytes, Partly, true},
        {"a cut last RAR 5.0 item, its main header kept", Bytes(rar5.bytes.begin(), rar5.bytes.begin() + rar5.dataOffsets[5] + 10), Partly, true},
        {"two formats in one source", joined(withEnd.bytes, rar5.bytes), Whole},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir work;
        WriteBytes(work / "source.rar", c.bytes);
        EXPECT_EQ(ExpectSameInPlace(work / "source.rar", "", c.keepMainHeader), c.placed);
        EXPECT_EQ(ReadBytes(work / "source.rar"), c.bytes) << "the source is never written";
    }
}
