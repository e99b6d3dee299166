// Where the items of a repair land: under the output directory and nowhere else, whatever
// their names say, and never over each other.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <set>

#include "RepairHost.h"
#include "TestFiles.h"

using namespace zeko;
using namespace zeko::test;
namespace fs = std::filesystem;

namespace {

// Puts the name first and defaults the size to 100 bytes; the seed is what makes each item's data
// differ from the others, so the byte comparisons below can tell which item reached which file.
FixtureItem Named(std::string name, uint32_t seed, size_t size = 100) { return PatternItem(std::move(name), size, seed); }

// Every path below root, relative, with directories marked by a trailing '/'.
std::set<std::string> Tree(const fs::path &root) {
    // A set, so comparisons ignore the order in which the iterator visits entries.
    std::set<std::string> paths;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        // A symlink to a directory is listed without the trailing '/', and the iterator does not
        // descend through it by default, so a link's target never shows up as part of this tree.
        paths.insert(fs::relative(entry.path(), root).string() + (entry.is_directory() && !entry.is_symlink() ? "/" : ""));
    }
    return paths;
}

class ItemDelivery : public ::testing::Test {
protected:
    // Writes the items as a stored archive named in.rar in the work directory and repairs it into
    // work/out; EXPECT rather than ASSERT lets the test go on and inspect the host even when the
    // result is not 1.
    RepairHost Repair(const std::vector<FixtureItem> &items) {
        WriteBytes(work / "in.rar", StoredArchive(items).bytes);
        RepairHost host;
        // A result of 1 is expected even for runs that rename items or report errors, so it does
        // not mean every name was kept.
        EXPECT_EQ(host.Run(work / "in.rar", work / "out"), 1);
        return host;
    }

    // A fresh directory for each test, shared by the archive, the output and anything a test
    // plants beside them.
    TempDir work;
};

}  // namespace

TEST_F(ItemDelivery, NamesAreConfinedToTheOutputDirectory) {
    // Traced through the expected tree: '../escape.txt' becomes file1, '/etc/absolute.txt' loses
    // its leading slash, the drive prefix of 'C:\win\drive.txt' is dropped, backslashes become
    // separators, './' steps vanish, 'a/../../up.txt' climbs out and becomes file2, and the
    // 300-character name becomes file3.
    const std::vector<FixtureItem> items = {
        Named("../escape.txt", 1),  Named("/etc/absolute.txt", 2), Named("C:\\win\\drive.txt", 3),
        Named("dir\\sub\\back.txt", 4), Named("./dot/./x.txt", 5), Named("a/../../up.txt", 6),
        Named(std::string(300, 'L') + ".txt", 7),
    };
    const RepairHost host = Repair(items);
    std::set<std::string> top;
    // Only in.rar and out may stand in work, so no escaping name left a file next to the archive.
    for (const auto &entry : fs::directory_iterator(work.Path())) top.insert(entry.path().filename().string());
    EXPECT_EQ(top, (std::set<std::string>{"in.rar", "out"}));
    EXPECT_EQ(Tree(work / "out"),
              (std::set<std::string>{"etc/", "etc/absolute.txt", "win/", "win/drive.txt", "dir/", "dir/sub/",
                                     "dir/sub/back.txt", "dot/", "dot/x.txt", "file1", "file2", "file3"}));
    // Generated names are numbered in archive order over the rejected items only: items 0, 5 and 6
    // get file1, file2 and file3.
    EXPECT_EQ(ReadBytes(work / "out/file1"), items[0].data);
    EXPECT_EQ(ReadBytes(work / "out/file2"), items[5].data);
    EXPECT_EQ(ReadBytes(work / "out/file3"), items[6].data);
    EXPECT_EQ(ReadBytes(work / "out/dir/sub/back.txt"), items[3].data);
    // Only the three renamed items raise Error 6; the absolute, drive, backslash and dot names are
    // rewritten without any error.
    const auto errors = host.Texts(MSG_ERROR);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "Error 6: File name '../escape.txt' is invalid, rename it to 'file1'.");
    EXPECT_EQ(errors[1], "Error 6: File name 'a/../../up.txt' is invalid, rename it to 'file2'.");
    // Checked by prefix only, since the message quotes all 300 characters of the name.
    EXPECT_TRUE(errors[2].starts_with("Error 6: File name 'LLLL")) << errors[2];
    // Column 1 of the report holds the name, and row 0 is the first item.
    EXPECT_EQ(host.ReportRows().at(0)[1], "../escape.txt") << "the report keeps the name from the archive";
}

// A directory link and a file link are planted in out before the repair, both pointing into a
// sibling directory that must stay untouched.
TEST_F(ItemDelivery, LinksInsideTheOutputDirectoryAreNeverFollowed) {
    fs::create_directories(work / "out");
    fs::create_directories(work / "outside");
    WriteBytes(work / "outside/victim.txt", {'k', 'e', 'e', 'p'});
    fs::create_directory_symlink(work / "outside", work / "out/linkdir");
    fs::create_symlink(work / "outside/victim.txt", work / "out/victim.txt");

    const std::vector<FixtureItem> items = {Named("linkdir/planted.txt", 1), Named("victim.txt", 2)};
    const RepairHost host = Repair(items);
    // Nothing new appears in outside and the planted file keeps its four bytes, so neither link
    // was written through.
    EXPECT_EQ(Tree(work / "outside"), std::set<std::string>{"victim.txt"});
    EXPECT_EQ(ReadBytes(work / "outside/victim.txt"), (Bytes{'k', 'e', 'e', 'p'}));

    // The file link counts as a file that is already there, so the item named victim.txt gets the
    // ' (1)' name beside it.
    EXPECT_TRUE(fs::is_symlink(work / "out/victim.txt")) << "what the user had there stays";
    EXPECT_EQ(ReadBytes(work / "out/victim (1).txt"), items[1].data);
    // The linked directory cannot be made into a directory for the item, so the item falls back to
    // a generated name at the top of out.
    EXPECT_EQ(ReadBytes(work / "out/file1"), items[0].data);
    const auto errors = host.Texts(MSG_ERROR);
    ASSERT_EQ(errors.size(), 2u);
    // The failed directory comes first, then the rename of the same item.
    EXPECT_EQ(errors[0], "Error 5: Cannot create directory '" + (work / "out/linkdir").string() + "'.");
    EXPECT_EQ(errors[1], "Error 6: File name 'linkdir/planted.txt' is invalid, rename it to 'file1'.");
}

TEST_F(ItemDelivery, ItemsOfOneRepairNeverOverwriteEachOther) {
    // Three items share one name; 'x/../../y' climbs out and is given file1, which item 3 already
    // holds.
    const std::vector<FixtureItem> items = {Named("same.txt", 1), Named("same.txt", 2), Named("same.txt", 3),
                                            Named("file1", 4), Named("x/../../y", 5)};
    const RepairHost host = Repair(items);
    // The first item keeps the name, and later ones get ' (n)' before the extension, counting from
    // 1.
    EXPECT_EQ(ReadBytes(work / "out/same.txt"), items[0].data);
    EXPECT_EQ(ReadBytes(work / "out/same (1).txt"), items[1].data);
    EXPECT_EQ(ReadBytes(work / "out/same (2).txt"), items[2].data);
    EXPECT_EQ(ReadBytes(work / "out/file1"), items[3].data);
    // A name with no extension takes the suffix at its end.
    EXPECT_EQ(ReadBytes(work / "out/file1 (1)"), items[4].data) << "a generated name steps aside too";
    const std::string out = (work / "out").string();
    // The last log line is this rename, with both full paths joined by '/'.
    EXPECT_EQ(host.Texts(MSG_LOG).back(), "File '" + out + "/file1' already exists; the item is saved as '" + out + "/file1 (1)'.");
}

TEST_F(ItemDelivery, FilesAlreadyThereAreNeverReplaced) {
    const std::vector<FixtureItem> items = {Named("a.txt", 1), Named("d/b.txt", 2)};
    // The first run fills out; the user's bytes then replace a.txt, and the same archive is
    // repaired again into the same directory.
    Repair(items);
    const Bytes users = {'u', 's', 'e', 'r', 's', ' ', 'o', 'w', 'n'};
    WriteBytes(work / "out/a.txt", users);
    const RepairHost again = Repair(items);
    // The existing directory d is reused, while every file already present (the user's a.txt and
    // the earlier d/b.txt) gets a ' (1)' sibling instead.
    EXPECT_EQ(Tree(work / "out"), (std::set<std::string>{"a.txt", "a (1).txt", "d/", "d/b.txt", "d/b (1).txt"}));
    EXPECT_EQ(ReadBytes(work / "out/a.txt"), users);
    EXPECT_EQ(ReadBytes(work / "out/a (1).txt"), items[0].data);
    EXPECT_EQ(ReadBytes(work / "out/d/b (1).txt"), items[1].data);
    const std::string out = (work / "out").string();
    const std::vector<std::string> renamed = {
        "File '" + out + "/a.txt' already exists; the item is saved as '" + out + "/a (1).txt'.",
        "File '" + out + "/d/b.txt' already exists; the item is saved as '" + out + "/d/b (1).txt'."};
    const auto logs = again.Texts(MSG_LOG);
    // The two rename lines are the last two log messages, in item order.
    EXPECT_EQ(std::vector<std::string>(logs.end() - 2, logs.end()), renamed);
    // Being saved under another name does not lower an item's status; column 5 is the status.
    for (const auto &row : again.ReportRows()) EXPECT_EQ(row[5], "Fully recoverable") << row[1];
}

TEST_F(ItemDelivery, TheSourceArchiveIsNeverTouched) {
    // The output directory is the archive's own, and an item bears the archive's name.
    const std::vector<FixtureItem> items = {Named("in.rar", 1), Named("other.txt", 2)};
    // The output directory is work itself, so the item named in.rar would land exactly on the
    // source.
    const Bytes archive = StoredArchive(items).bytes;
    WriteBytes(work / "in.rar", archive);
    struct stat before {};
    ASSERT_EQ(stat((work / "in.rar").c_str(), &before), 0);
    RepairHost host;
    EXPECT_EQ(host.Run(work / "in.rar", work.Path()), 1);
    struct stat after {};
    ASSERT_EQ(stat((work / "in.rar").c_str(), &after), 0);
    // An unchanged inode shows the source was not replaced by another file under its name; the
    // byte comparison shows it was not rewritten in place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadBytes(work / "in.rar"), archive);
    // The item steps aside to 'in (1).rar', the extension kept after the suffix.
    EXPECT_EQ(ReadBytes(work / "in (1).rar"), items[0].data);
}

TEST_F(ItemDelivery, DirectoriesTimesAndPermissions) {
    FixtureItem directory;
    directory.name = "docs";
    directory.directory = true;
    FixtureItem file = Named("docs/readme.txt", 3);
    file.extraFlags = 0;
    const RepairHost host = Repair({directory, file});
    EXPECT_TRUE(fs::is_directory(work / "out/docs"));
    // A directory item still gets a report row: zero bytes of zero, counted as 100% and fully
    // recoverable.
    EXPECT_EQ(host.ReportRows().at(0), (ReportRowCells{"1", "docs", "0 bytes", "0 bytes", "100.00000000%", "Fully recoverable"}));

    struct stat info {};
    ASSERT_EQ(stat((work / "out/docs/readme.txt").c_str(), &info), 0);
    // No setuid, setgid or sticky bit survives on a recovered file.
    EXPECT_EQ(info.st_mode & (S_ISUID | S_ISGID | S_ISVTX), 0u);
    // 0111 covers the execute bits of owner, group and others.
    EXPECT_EQ(info.st_mode & 0111, 0u) << "recovered files are not executable";
    // The fixture's stored modification time is checked field by field in local time; tm_year
    // counts from 1900 and tm_mon from 0, hence the additions.
    std::tm local{};
    const time_t modified = info.st_mtime;
    localtime_r(&modified, &local);
    EXPECT_EQ(local.tm_year + 1900, 2024);
    EXPECT_EQ(local.tm_mon + 1, 5);
    EXPECT_EQ(local.tm_mday, 17);
    EXPECT_EQ(local.tm_hour, 13);
    EXPECT_EQ(local.tm_min, 45);
    EXPECT_EQ(local.tm_sec, 30);
}

TEST_F(ItemDelivery, OldSingleByteNamesInEitherEncoding) {
    // One name is in a single-byte encoding and the other already in UTF-8; both must come out as
    // the same UTF-8 text on disk.
    const std::vector<FixtureItem> items = {Named("caf\xe9.txt", 1), Named("gr\xc3\xbc\xc3\x9f" "e.txt", 2)};
    FixtureItem unicode = Named("?.txt", 3);
    // The UTF-16 name takes precedence over the ASCII '?.txt', both on disk and in the report.
    unicode.unicodeName = u"\u65e5\u672c.txt";
    const RepairHost host = Repair({items[0], items[1], unicode});
    EXPECT_EQ(ReadBytes(work / "out/café.txt"), items[0].data);
    EXPECT_EQ(ReadBytes(work / "out/grüße.txt"), items[1].data);
    EXPECT_EQ(ReadBytes(work / "out/日本.txt"), unicode.data);
    const auto rows = host.ReportRows();
    EXPECT_EQ(rows.at(0)[1], "café.txt");
    EXPECT_EQ(rows.at(2)[1], "日本.txt");
}

TEST_F(ItemDelivery, AnOutputDirectoryThatCannotBeMadeStillGetsAReport) {
    // A regular file named blocker makes any directory below it impossible to create.
    WriteBytes(work / "blocker", {1});
    WriteBytes(work / "in.rar", StoredArchive({Named("a.txt", 1)}).bytes);
    RepairHost host;
    // The run still returns 1, reporting one Error 5 and nothing else.
    EXPECT_EQ(host.Run(work / "in.rar", work / "blocker/out"), 1);
    EXPECT_EQ(host.Texts(MSG_ERROR), std::vector<std::string>{"Error 5: Cannot create directory '" + (work / "blocker/out").string() + "'."});
    // The row still goes out, with nothing recovered and a ratio of zero.
    EXPECT_EQ(host.ReportRows().at(0), (ReportRowCells{"1", "a.txt", "100 bytes", "0 bytes", "0.00000000%", "Not recoverable"}))
        << "nothing reached a file";
}
