// Repairs of archives made by the real archiver: intact ones must come back whole, and
// hostile ones must end normally without writing outside the output directory.
#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <set>

#include "RepairHost.h"
#include "TestFiles.h"

using namespace zeko;
using namespace zeko::test;
namespace fs = std::filesystem;

namespace {

// Computes the zlib crc32 of the whole file, starting from 0, for comparison with the manifest's
// crc.
uint32_t FileCrc(const fs::path &path) {
    const Bytes bytes = ReadBytes(path);
    return static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

// Archives whose file headers are encrypted: found only with the password.
const std::set<std::string> &HeaderEncryptedArchives() {
    // These names are used only by the last test, which expects none of their items without the
    // right password.
    static const std::set<std::string> names = {"rar3-comment-hpsw.rar", "rar4_encrypted_filenames.rar",
                                                "rar4_solid_encrypted_filenames.rar", "rar_encryption_header.rar"};
    return names;
}

// The first volume of a set: name.part1.rar (any number of leading zeros), or an old-style set.
bool IsVolumeSet(const std::string &archive) {
    // "x.part01.rar" gives the number "01", which passes: its only non-zero character is the last
    // one, a '1'. "x.part10.rar" and "x.part2.rar" fail. Because ".part" and ".rar" cannot
    // overlap, the length arithmetic stays non-negative once both are found.
    const auto part = archive.rfind(".part");
    // This name counts as the start of a set before any suffix test is made.
    if (archive == "rar3-old.rar") return true;
    if (part == std::string::npos || !archive.ends_with(".rar")) return false;
    const std::string number = archive.substr(part + 5, archive.size() - part - 9);
    return !number.empty() && number.find_first_not_of('0') == number.size() - 1 && number.back() == '1';
}

// The manifest entries are grouped by archive name. Archives iterate in name order, and the items
// of each keep their manifest order.
std::map<std::string, std::vector<ManifestEntry>> ByArchive(const std::vector<ManifestEntry> &entries) {
    std::map<std::string, std::vector<ManifestEntry>> archives;
    for (const auto &e : entries) archives[e.archive].push_back(e);
    return archives;
}

}  // namespace

TEST(CorpusRepair, EveryItemOfAnIntactArchiveIsFullyRecovered) {
    ZEKO_REQUIRE_CORPUS(corpus);
    for (const auto &[archive, items] : ByArchive(ReadManifest(corpus))) {
        // Volume sets are skipped because only the one named file is copied into work.
        if (IsVolumeSet(archive)) continue;
        SCOPED_TRACE(archive);
        TempDir work;
        fs::copy_file(corpus / "intact" / archive, work / archive);
        RepairSettings settings;
        // The first item's password stands for the whole archive, and an empty password turns
        // encryption off.
        settings.encrypted = !items.front().password.empty();
        settings.password = items.front().password;
        // The solid option follows only from "solid" appearing in the archive name.
        settings.solid = archive.find("solid") != std::string::npos;
        RepairHost host;
        EXPECT_EQ(host.Run(work / archive, work / "out", settings), 1);
        std::map<std::string, ReportRowCells> rows;
        // Rows are keyed by column 1, the item name. Columns 2 and 3 hold sizes, 4 a percentage
        // and 5 the verdict.
        for (const auto &row : host.ReportRows()) rows[row[1]] = row;
        for (const auto &item : items) {
            std::string reported = item.item;
            // If the name with '/' is not reported, the lookup retries with backslashes, so
            // "dir/a.txt" is looked up as "dir\a.txt".
            if (!rows.count(reported)) std::replace(reported.begin(), reported.end(), '/', '\\');
            ASSERT_TRUE(rows.count(reported)) << item.item << " is not in the report";
            EXPECT_EQ(rows[reported][5], "Fully recoverable") << item.item;
            EXPECT_EQ(rows[reported][2], std::to_string(item.size) + " bytes");
            EXPECT_EQ(rows[reported][3], std::to_string(item.size) + " bytes");
            EXPECT_EQ(rows[reported][4], "100.00000000%");
            // On disk, the output is looked up under the manifest's name with '/'.
            const fs::path file = work / "out" / item.item;
            ASSERT_TRUE(fs::is_regular_file(file)) << file;
            EXPECT_EQ(fs::file_size(file), item.size);
            EXPECT_EQ(FileCrc(file), item.crc) << item.item;
        }
    }
}

TEST(CorpusRepair, EncryptedItemsWithTheRightTheWrongAndNoPassword) {
    ZEKO_REQUIRE_CORPUS(corpus);
    // a.txt and c.txt are stored without encryption, b.txt with "password", d.txt with a
    // password of its own.
    struct Case {
        const char *what;
        bool encrypted;
        std::string password;
        std::vector<std::string> fullyRecovered;
    };
    // fullyRecovered is compared as an ordered vector, so the report must list the items in this
    // order.
    const Case cases[] = {
        {"right password", true, "password", {"a.txt", "b.txt", "c.txt"}},
        {"wrong password", true, "not it", {"a.txt", "c.txt"}},
        {"no password", false, "", {"a.txt", "c.txt"}},
    };
    for (const auto &c : cases) {
        TempDir work;
        fs::copy_file(corpus / "intact/rar4_encrypted.rar", work / "source.rar");
        RepairSettings settings;
        settings.encrypted = c.encrypted;
        settings.password = c.password;
        RepairHost host;
        EXPECT_EQ(host.Run(work / "source.rar", work / "out", settings), 1) << c.what;
        const auto rows = host.ReportRows();
        // All four items are reported in every case, d.txt included, even though no case gives its
        // password.
        EXPECT_EQ(rows.size(), 4u) << c.what;
        std::vector<std::string> full;
        for (const auto &row : rows) {
            if (row[5] == "Fully recoverable") {
                full.push_back(row[1]);
            } else if (!c.encrypted) {
                EXPECT_EQ(row[5], "Not recoverable") << c.what << ": " << row[1];
                EXPECT_EQ(row[3], "0 bytes");
            }
        }
        EXPECT_EQ(full, c.fullyRecovered) << c.what;
        EXPECT_TRUE(host.Texts(MSG_ERROR).empty()) << c.what << ": the items after a locked one stay readable";
        // c.txt is stored without encryption, so its output content must match the same CRC in all
        // three cases.
        EXPECT_EQ(FileCrc(work / "out/c.txt"), 0x949a3d35u);
    }
}

TEST(CorpusRepair, OneVolumeOfASetGivesWhatItHoldsAndDoesNotWaitForTheNext) {
    ZEKO_REQUIRE_CORPUS(corpus);
    TempDir work;
    fs::copy_file(corpus / "intact/rar3-vols.part1.rar", work / "rar3-vols.part1.rar");
    RepairSettings settings;
    // Only part1 is copied, and the volume option is set.
    settings.volume = true;
    RepairHost host;
    EXPECT_EQ(host.Run(work / "rar3-vols.part1.rar", work / "out", settings), 1);
    const auto rows = host.ReportRows();
    ASSERT_FALSE(rows.empty());
    // Only the first row is checked.
    EXPECT_EQ(rows[0][1], "vols/bigfile.txt");
    EXPECT_EQ(rows[0][5], "Partially recoverable") << "the item goes on in the next volume";
}

TEST(CorpusRepair, EncryptedHeadersWithoutOrWithAWrongPasswordAndBehindDamage) {
    ZEKO_REQUIRE_CORPUS(corpus);
    const auto archives = ByArchive(ReadManifest(corpus));
    for (const std::string &name : HeaderEncryptedArchives()) {
        const auto &items = archives.at(name);
        const Bytes intact = ReadBytes(corpus / "intact" / name);
        struct Case {
            const char *what;
            Bytes bytes;
            bool encrypted;
            std::string password;
            std::vector<std::string> errors;
            size_t whole;
        };
        // The intact archive is placed behind 1 MiB of random bytes, so every header sits at a
        // shifted offset.
        Bytes behindGarbage = RandomBytes(1 << 20, 5);
        behindGarbage.insert(behindGarbage.end(), intact.begin(), intact.end());
        // Without a password or with a wrong one, exactly one error text is expected and no item
        // comes whole. Behind the garbage, with the right password, every item must come whole.
        const Case cases[] = {
            {"no password", intact, false, "",
             {"The file headers of this RAR archive are encrypted. Give the archive's password to repair it."}, 0},
            {"wrong password", intact, true, "not it",
             {"The password does not open the encrypted file headers of this RAR archive."}, 0},
            {"1 MiB of garbage in front", behindGarbage, true, items.front().password, {}, items.size()},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(name + ", " + c.what);
            TempDir work;
            WriteBytes(work / name, c.bytes);
            RepairSettings settings;
            settings.encrypted = c.encrypted;
            settings.password = c.password;
            settings.solid = name.find("solid") != std::string::npos;
            RepairHost host;
            // The run's result is not checked here, only the error texts and the recovered items.
            host.Run(work / name, work / "out", settings);
            EXPECT_EQ(host.Texts(MSG_ERROR), c.errors);
            size_t whole = 0;
            std::map<std::string, ReportRowCells> rows;
            for (const auto &row : host.ReportRows()) rows[row[1]] = row;
            for (const auto &item : items) {
                // An item counts as whole only if it is reported as fully recoverable and its
                // output file's CRC matches the manifest.
                if (rows.count(item.item) && rows[item.item][5] == "Fully recoverable" &&
                    FileCrc(work / "out" / item.item) == item.crc) {
                    ++whole;
                }
            }
            EXPECT_EQ(whole, c.whole);
        }
    }
}
