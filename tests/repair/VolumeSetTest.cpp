// Multi-volume sets repaired whole: every volume is scanned, items split over volumes are
// joined, and a damaged or missing volume costs only what it held.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "RepairHost.h"
#include "TestFiles.h"

using namespace zeko;
using namespace zeko::test;
namespace fs = std::filesystem;

namespace {

// One volume set under test: where its manifest lives, the first volume's name as the manifest
// records it, and every volume file of the set in order.
struct Set {
    fs::path manifestDir;
    std::string first;                 // the name the manifest knows the set by
    std::vector<std::string> volumes;  // in order
};

// Builds the sets the tests run over; for each set, the manifest rows whose archive equals the
// set's first name are its items.
std::vector<Set> Sets(const fs::path &corpus) {
    // Zero-pads each number to the given width, so stem "x.part" with count 10 and digits 2 yields
    // "x.part01.rar" up to "x.part10.rar"; count must never need more than digits digits.
    const auto numbered = [](const std::string &stem, int count, int digits) {
        std::vector<std::string> names;
        for (int i = 1; i <= count; ++i) {
            std::string number = std::to_string(i);
            names.push_back(stem + std::string(static_cast<size_t>(digits) - number.size(), '0') + number + ".rar");
        }
        return names;
    };
    // The rar3-old set uses the older .rar, .r00, .r01 naming, so its volumes are listed by hand
    // rather than numbered.
    return {
        {corpus, "rar_multivolume_multiple_files.part1.rar", numbered("rar_multivolume_multiple_files.part", 6, 1)},
        {corpus, "rar_multivolume_uncompressed_files.part01.rar", numbered("rar_multivolume_uncompressed_files.part", 10, 2)},
        {corpus, "rar_multivolume_single_file.part1.rar", numbered("rar_multivolume_single_file.part", 3, 1)},
        {corpus, "rar3-vols.part1.rar", numbered("rar3-vols.part", 3, 1)},
        {corpus, "rar3-old.rar", {"rar3-old.rar", "rar3-old.r00", "rar3-old.r01"}},
        {corpus / "rar5", "r5_vols.part1.rar", numbered("r5_vols.part", 2, 1)},
        {corpus / "rar5", "r5_solid_vols.part1.rar", numbered("r5_solid_vols.part", 2, 1)},
    };
}

// Sets whose manifest sits in the corpus root keep their volumes in its "intact" subdirectory; the
// rar5 sets keep volumes beside their manifest.
fs::path VolumeDir(const fs::path &corpus, const Set &set) {
    return set.manifestDir == corpus ? corpus / "intact" : set.manifestDir;
}

// Report rows keyed by their column 1, which Whole matches against the item name; rowCount counts
// every row, so a duplicate key makes it larger than rows.size().
struct Outcome {
    std::map<std::string, ReportRowCells> rows;
    size_t rowCount = 0;
};

// Clears the output directory first, so files left by an earlier run in the same work directory
// cannot pass for this run's output; encryption is requested only when a non-empty password is
// given.
Outcome Repair(const TempDir &work, const fs::path &source, const std::string &password = {}) {
    RepairSettings settings;
    settings.volume = true;
    settings.encrypted = !password.empty();
    settings.password = password;
    RepairHost host;
    fs::remove_all(work / "out");
    host.Run(source, work / "out", settings);
    Outcome outcome;
    // If two rows share an item name the later one replaces the earlier, which is why rowCount is
    // kept separately.
    for (const auto &row : host.ReportRows()) outcome.rows[row[1]] = row;
    outcome.rowCount = host.ReportRows().size();
    return outcome;
}

// An item counts as whole only if the report calls it fully recoverable and the written file's
// CRC-32 also matches the manifest, so neither the report nor the bytes alone can pass it.
bool Whole(const TempDir &work, const Outcome &outcome, const ManifestEntry &item) {
    const auto row = outcome.rows.find(item.item);
    return row != outcome.rows.end() && row->second[5] == "Fully recoverable" &&
           Crc32Of(ReadBytes(work / "out" / item.item)) == item.crc;
}

}  // namespace

TEST(VolumeSet, EverySetComesBackWholeFromAnyOfItsVolumes) {
    ZEKO_REQUIRE_CORPUS(corpus);
    for (const Set &set : Sets(corpus)) {
        std::vector<ManifestEntry> items;
        for (const auto &entry : ReadManifest(set.manifestDir)) {
            if (entry.archive == set.first) items.push_back(entry);
        }
        ASSERT_FALSE(items.empty()) << set.first;
        TempDir work;
        for (const auto &volume : set.volumes) fs::copy_file(VolumeDir(corpus, set) / volume, work / volume);
        // Repairing from the last volume as well as the first checks that the whole set is found
        // from either end.
        for (const std::string &picked : {set.volumes.front(), set.volumes.back()}) {
            // The first item's password is used for the whole set.
            const Outcome outcome = Repair(work, work / picked, items.front().password);
            // Items spanning several volumes must still be reported once, not once per volume.
            EXPECT_EQ(outcome.rowCount, outcome.rows.size()) << picked << ": each item once";
            for (const auto &item : items) EXPECT_TRUE(Whole(work, outcome, item)) << picked << ": " << item.item;
        }
    }
}

TEST(VolumeSet, DamageCostsOnlyWhatItTouches) {
    ZEKO_REQUIRE_CORPUS(corpus);
    // Six volumes of two items: LibarchiveAddingTest2.html in the first three volumes, then
    // LibarchiveAddingTest.html from the third to the last.
    const Set set = Sets(corpus).front();
    std::vector<ManifestEntry> items;
    for (const auto &entry : ReadManifest(corpus)) {
        if (entry.archive == set.first) items.push_back(entry);
    }
    ASSERT_EQ(items.size(), 2u);
    // Fixing the item order makes index 0 of each case's whole vector mean
    // LibarchiveAddingTest.html and index 1 the other item.
    ASSERT_EQ(items[0].item, "LibarchiveAddingTest.html");
    struct Case {
        const char *what;
        std::function<void(const fs::path &dir)> damage;
        std::vector<bool> whole;  // per manifest item
    };
    const auto path = [&](const fs::path &dir, size_t volume) { return dir / set.volumes[volume]; };
    const Case cases[] = {
        {"first 64 bytes of the first volume zeroed",
         [&](const fs::path &dir) {
             Bytes b = ReadBytes(path(dir, 0));
             // Zeroing the start of volume one loses the item held in volumes one to three, while
             // the one starting in volume three is still expected whole.
             std::fill_n(b.begin(), 64, 0);
             WriteBytes(path(dir, 0), b);
         },
         {true, false}},
        {"1 MiB of garbage in front of the first volume",
         [&](const fs::path &dir) {
             // 1 << 20 is 1,048,576 bytes of noise placed before the real volume; both items are
             // expected whole, so the set's start must be found past the noise.
             Bytes b = RandomBytes(1 << 20, 3);
             const Bytes v = ReadBytes(path(dir, 0));
             b.insert(b.end(), v.begin(), v.end());
             WriteBytes(path(dir, 0), b);
         },
         {true, true}},
        {"the fifth volume missing", [&](const fs::path &dir) { fs::remove(path(dir, 4)); }, {false, true}},
        {"the last 10 % of the last volume cut",
         [&](const fs::path &dir) {
             const Bytes b = ReadBytes(path(dir, 5));
             // Keeps the first nine tenths, e.g. 900 of 1000 bytes, which costs only the item
             // reaching the last volume.
             WriteBytes(path(dir, 5), Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(b.size() * 9 / 10)));
         },
         {false, true}},
    };
    for (const Case &c : cases) {
        TempDir work;
        // Each case starts from fresh intact copies, so one case's damage never carries into the
        // next.
        for (const auto &volume : set.volumes) fs::copy_file(corpus / "intact" / volume, work / volume);
        c.damage(work.Path());
        // Starting from the second volume makes the host reach back to the first to find the set's
        // beginning.
        const fs::path picked = fs::exists(path(work.Path(), 1)) ? path(work.Path(), 1) : path(work.Path(), 0);
        const Outcome outcome = Repair(work, picked);
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(Whole(work, outcome, items[i]), c.whole[i]) << c.what << ": " << items[i].item;
        }
    }
}
