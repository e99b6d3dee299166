// RAR 5.0 archives made by the archiver, intact and damaged: every item whose header and
// data survive comes back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "RAR50Defs.h"
#include "RepairHost.h"
#include "TestFiles.h"

using namespace zeko;
using namespace zeko::test;
namespace fs = std::filesystem;

namespace {

// The half-open byte range [begin, end) one item occupies in an intact archive.
struct ItemPlace {
    std::string name;
    uint64_t begin;  // the header's first byte
    uint64_t end;    // behind the item's data
};

// The file headers of an intact archive, directories included, by walking its header chain.
std::vector<ItemPlace> WalkItems(const Bytes &archive) {
    std::vector<ItemPlace> items;
    // Starts behind the signature and steps from header to header by header size plus data size.
    for (uint64_t at = nsRAR50::kSignature.size(); at < archive.size();) {
        nsRAR50::CHead50 head;
        // Stops at the first header that does not parse, so it is only meant for intact archives.
        if (nsRAR50::ParseHead(std::span<const uint8_t>(archive).subspan(at), head) != nsRARDefs5::HEAD_OK) break;
        const uint64_t end = at + head.HeadSize + head.DataSize;
        // Records only file headers, so the service and end headers are passed over.
        if (head.Type == nsRAR50::kFileHead) items.push_back({U8(head.Name), at, end});
        if (head.Type == nsRAR50::kEndHead) break;
        at = end;
    }
    return items;
}

// One archive of the corpus, with its password and its manifest entries keyed by item name.
struct Sample {
    std::string archive;
    std::string password;
    std::map<std::string, ManifestEntry> items;
};

// The samples that are no volumes; withAll adds the solid ones and the one whose headers are
// encrypted, whose items the damage tests cannot locate.
std::vector<Sample> Samples(const fs::path &corpus, bool withSolid) {
    std::map<std::string, Sample> samples;
    for (const auto &entry : ReadManifest(corpus / "rar5")) {
        // Manifest rows of one archive merge into one sample, the last row's password winning.
        Sample &sample = samples[entry.archive];
        sample.archive = entry.archive;
        sample.password = entry.password;
        sample.items[entry.item] = entry;
    }
    std::vector<Sample> chosen;
    for (auto &[name, sample] : samples) {
        const bool volume = name.find(".part") != std::string::npos;
        const bool solid = name.find("solid") != std::string::npos;
        const bool encryptedHeaders = name == "r5_enchdr.rar";
        // The map yields the samples sorted by archive name.
        if (!volume && (withSolid || (!solid && !encryptedHeaders))) chosen.push_back(std::move(sample));
    }
    return chosen;
}

struct Outcome {
    std::map<std::string, ReportRowCells> rows;
    size_t rowCount = 0;
    fs::path out;
};

Outcome Repair(const TempDir &work, const Sample &sample, const Bytes &bytes) {
    WriteBytes(work / "damaged.rar", bytes);
    RepairSettings settings;
    // Encryption is requested exactly when the manifest gives a password.
    settings.encrypted = !sample.password.empty();
    settings.password = sample.password;
    RepairHost host;
    Outcome outcome;
    outcome.out = work / "out";
    // Clears the output of any earlier repair that used the same work directory.
    fs::remove_all(outcome.out);
    host.Run(work / "damaged.rar", outcome.out, settings);
    for (const auto &row : host.ReportRows()) outcome.rows[row[1]] = row;
    // Counted apart from the map, which collapses rows of equal name, so a comparison of the two
    // reveals an item listed twice.
    outcome.rowCount = host.ReportRows().size();
    return outcome;
}

void ExpectWhole(const Outcome &outcome, const ManifestEntry &item, const std::string &what) {
    // A failed ASSERT returns only from this helper, so the caller goes on with the next item.
    ASSERT_TRUE(outcome.rows.count(item.item)) << what << ": " << item.item << " is not in the report";
    EXPECT_EQ(outcome.rows.at(item.item)[5], "Fully recoverable") << what << ": " << item.item;
    // The file's CRC32 must match the manifest, not just its status.
    EXPECT_EQ(Crc32Of(ReadBytes(outcome.out / item.item)), item.crc) << what << ": " << item.item;
}

}  // namespace

TEST(Rar50Repair, EveryItemOfAnIntactArchiveIsFullyRecovered) {
    ZEKO_REQUIRE_CORPUS(corpus);
    for (const Sample &sample : Samples(corpus, true)) {
        TempDir work;
        const Outcome outcome = Repair(work, sample, ReadBytes(corpus / "rar5" / sample.archive));
        // Equal counts mean no name appears in two rows.
        EXPECT_EQ(outcome.rowCount, outcome.rows.size()) << sample.archive << ": each item once";
        for (const auto &[name, item] : sample.items) ExpectWhole(outcome, item, sample.archive);
    }
}

TEST(Rar50Repair, EveryItemWhoseHeaderAndDataSurviveComesBack) {
    ZEKO_REQUIRE_CORPUS(corpus);
    struct Damage {
        const char *what;
        // Writes the destroyed range of the intact bytes into from and to; shift is nonzero only
        // for an insertion.
        std::function<Bytes(const Bytes &, const std::vector<ItemPlace> &, uint64_t &from, uint64_t &to, int64_t &shift)> apply;
    };
    // Each damage returns the damaged bytes and the range of the original it destroyed.
    const Damage damages[] = {
        {"first 64 bytes zeroed",
         [](const Bytes &b, const auto &, uint64_t &from, uint64_t &to, int64_t &) {
             Bytes d = b;
             std::fill_n(d.begin(), 64, 0);
             // Zeroes the signature and whatever headers start in the first 64 bytes.
             from = 0, to = 64;
             return d;
         }},
        {"first 512 bytes zeroed",
         [](const Bytes &b, const auto &, uint64_t &from, uint64_t &to, int64_t &) {
             Bytes d = b;
             std::fill_n(d.begin(), 512, 0);
             from = 0, to = 512;
             return d;
         }},
        {"2 MiB of garbage in front",
         [](const Bytes &b, const auto &, uint64_t &from, uint64_t &to, int64_t &) {
             // Prepends 2 MiB of seeded random bytes; nothing is destroyed, so with from and to
             // both 0 every item must come back.
             Bytes d = RandomBytes(2 << 20, 7);
             d.insert(d.end(), b.begin(), b.end());
             from = to = 0;
             return d;
         }},
        {"second file header broken",
         [](const Bytes &b, const auto &items, uint64_t &from, uint64_t &to, int64_t &) {
             Bytes d = b;
             // Marks ten bytes from the second item's header start as destroyed and flips the byte
             // at offset 6 within them; at() throws for an archive with fewer than two items.
             from = items.at(1).begin, to = from + 10;
             d[from + 6] ^= 0x55;
             return d;
         }},
        {"1000 bytes inserted in the middle",
         [](const Bytes &b, const auto &, uint64_t &from, uint64_t &to, int64_t &shift) {
             Bytes d = b;
             // The insertion point is the middle; from equals to, and shift says bytes were added
             // rather than lost.
             from = to = b.size() / 2;
             const Bytes noise = RandomBytes(1000, 3);
             d.insert(d.begin() + static_cast<std::ptrdiff_t>(from), noise.begin(), noise.end());
             shift = 1000;
             return d;
         }},
        {"end cut at 50 %",
         [](const Bytes &b, const auto &, uint64_t &from, uint64_t &to, int64_t &) {
             from = b.size() / 2, to = b.size();
             // Keeps only the first half.
             return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(from));
         }},
        {"end cut at 90 %",
         [](const Bytes &b, const auto &, uint64_t &from, uint64_t &to, int64_t &) {
             from = b.size() * 9 / 10, to = b.size();
             return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(from));
         }},
        {"a zeroed 4 KiB block",
         [](const Bytes &b, const auto &, uint64_t &from, uint64_t &to, int64_t &) {
             Bytes d = b;
             // The block starts a third of the way in and is clamped to the archive's end.
             from = b.size() / 3, to = std::min<uint64_t>(from + 4096, b.size());
             std::fill(d.begin() + static_cast<std::ptrdiff_t>(from), d.begin() + static_cast<std::ptrdiff_t>(to), 0);
             return d;
         }},
        {"end-of-archive header removed",
         [](const Bytes &b, const auto &, uint64_t &from, uint64_t &to, int64_t &) {
             from = b.size() - 8, to = b.size();
             // Drops the last 8 bytes, which count as destroyed.
             return Bytes(b.begin(), b.end() - 8);
         }},
    };
    for (const Sample &sample : Samples(corpus, false)) {
        const Bytes intact = ReadBytes(corpus / "rar5" / sample.archive);
        const std::vector<ItemPlace> places = WalkItems(intact);
        // Every manifest item must be found by the walk, though directories may add more places.
        ASSERT_GE(places.size(), sample.items.size()) << sample.archive;
        for (const Damage &damage : damages) {
            uint64_t from = 0, to = 0;
            int64_t shift = 0;
            const Bytes damaged = damage.apply(intact, places, from, to, shift);
            TempDir work;
            const Outcome outcome = Repair(work, sample, damaged);
            const std::string what = sample.archive + ", " + damage.what;
            size_t survivors = 0;
            for (const ItemPlace &place : places) {
                // For an insertion, an item is touched only when the insertion point falls inside
                // [begin, end); otherwise the two half-open ranges must overlap. Example: with
                // from 0 and to 64, an item beginning at byte 64 is untouched.
                const bool touched = shift ? place.begin <= from && from < place.end : place.begin < to && from < place.end;
                // Places that the manifest does not list, such as directories, are not checked.
                if (touched || !sample.items.count(place.name)) continue;
                ++survivors;
                ExpectWhole(outcome, sample.items.at(place.name), what);
            }
            // At least one item must be checked, so a damage that reaches every item fails instead
            // of passing with nothing tested.
            EXPECT_GT(survivors, 0u) << what;
        }
    }
}

TEST(Rar50Repair, AnArchiveInsideAnItemOfTheOtherFormat) {
    ZEKO_REQUIRE_CORPUS(corpus);
    // A RAR 5.0 archive from the corpus is stored whole as the middle item of a stored archive
    // built by the fixture.
    const Bytes inner = ReadBytes(corpus / "rar5/r5_stored.rar");
    FixtureItem holder;
    holder.name = "inner.rar";
    holder.data = inner;
    const std::vector<FixtureItem> items = {PatternItem("before.txt", 300, 1), holder, PatternItem("after.txt", 500, 2)};
    TempDir work;
    WriteBytes(work / "outer.rar", StoredArchive(items).bytes);
    RepairHost host;
    EXPECT_EQ(host.Run(work / "outer.rar", work / "out"), 1);
    std::map<std::string, ReportRowCells> rows;
    std::vector<uint64_t> numbers;
    for (const auto &row : host.ReportRows()) {
        rows[row[1]] = row;
        numbers.push_back(std::stoull(row[0]));
    }
    // The three outer items plus every file header the walk finds inside, each exactly once.
    EXPECT_EQ(rows.size(), 3 + WalkItems(inner).size()) << "the outer items and every inner one, each once";
    // The last two names come from the inner archive.
    for (const char *name : {"before.txt", "inner.rar", "after.txt", "docs/readme.txt", "ünïcødé/файл.txt"}) {
        ASSERT_TRUE(rows.count(name)) << name;
        EXPECT_EQ(rows[name][5], "Fully recoverable") << name;
    }
    // The holder item itself is delivered byte for byte as well.
    EXPECT_EQ(ReadBytes(work / "out/inner.rar"), inner);
    // Numbers run 1, 2, 3 and so on in report order, with no restart where the inner archive
    // begins.
    for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], i + 1) << "rows are numbered on across both formats";
}

TEST(Rar50Repair, EncryptedHeadersWithTheRightTheWrongAndNoPassword) {
    ZEKO_REQUIRE_CORPUS(corpus);
    const Bytes intact = ReadBytes(corpus / "rar5/r5_enchdr.rar");
    struct Case {
        const char *what;
        bool encrypted;
        const char *password;
        const char *error;
    };
    const Case cases[] = {
        {"no password", false, "", "The file headers of this RAR archive are encrypted. Give the archive's password to repair it."},
        {"wrong password", true, "not it", "The password does not open the encrypted file headers of this RAR archive."},
    };
    for (const Case &c : cases) {
        TempDir work;
        WriteBytes(work / "locked.rar", intact);
        RepairSettings settings;
        settings.encrypted = c.encrypted;
        settings.password = c.password;
        RepairHost host;
        // Result 0, exactly one error text and no report rows in both cases.
        EXPECT_EQ(host.Run(work / "locked.rar", work / "out", settings), 0) << c.what;
        EXPECT_EQ(host.Texts(MSG_ERROR), std::vector<std::string>{c.error}) << c.what;
        EXPECT_TRUE(host.ReportRows().empty()) << c.what;
    }
}

TEST(Rar50Repair, EncryptedHeadersAreFoundAgainBehindDamage) {
    ZEKO_REQUIRE_CORPUS(corpus);
    Sample sample;
    for (Sample &candidate : Samples(corpus, true)) {
        // The archive with encrypted headers is only included when the flag is set.
        if (candidate.archive == "r5_enchdr.rar") sample = std::move(candidate);
    }
    ASSERT_FALSE(sample.items.empty());
    const Bytes intact = ReadBytes(corpus / "rar5" / sample.archive);
    struct Case {
        const char *what;
        Bytes bytes;
        // How many items the damage is allowed to cost.
        size_t mayLose;
    };
    Bytes broken = intact;
    broken[intact.size() / 2] ^= 0xFF;  // inside some header or some item's data
    Bytes inserted = intact;
    const Bytes noise = RandomBytes(1000, 9);
    // The noise goes in a third of the way through the archive.
    inserted.insert(inserted.begin() + static_cast<std::ptrdiff_t>(intact.size() / 3), noise.begin(), noise.end());
    Bytes behindGarbage = RandomBytes(1 << 20, 8);
    behindGarbage.insert(behindGarbage.end(), intact.begin(), intact.end());
    const Case cases[] = {
        {"1 MiB of garbage in front", behindGarbage, 0},
        {"one byte broken in the middle", broken, 1},
        {"1000 bytes inserted", inserted, 1},
    };
    for (const Case &c : cases) {
        TempDir work;
        const Outcome outcome = Repair(work, sample, c.bytes);
        size_t whole = 0;
        for (const auto &[name, item] : sample.items) {
            const auto row = outcome.rows.find(name);
            // An item counts only when its row says full and the CRC of its file matches the
            // manifest.
            if (row != outcome.rows.end() && row->second[5] == "Fully recoverable" &&
                Crc32Of(ReadBytes(outcome.out / name)) == item.crc) {
                ++whole;
            }
        }
        // All items minus the allowed loss must come back whole.
        EXPECT_GE(whole + c.mayLose, sample.items.size()) << c.what;
    }
}
