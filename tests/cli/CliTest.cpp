// zeko-repair as a user runs it: the built binary, its output, its files and its exit code.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <thread>

#include "MiniJson.h"
#include "Process.h"
#include "TestFiles.h"

using namespace zeko::test;
namespace fs = std::filesystem;

namespace {

// Fixture that gives each test its own work directory, holding a copy of the sample archive as
// sample.rar and an empty tmp directory.
class Cli : public ::testing::Test {
protected:
    // Runs before each test. Written() ignores sample.rar and tmp, and the stop-signal tests pass
    // tmp as --temp-dir and expect it to be empty at the end.
    void SetUp() override {
        fs::copy_file(ZEKO_SAMPLE, work / "sample.rar");
        fs::create_directory(work / "tmp");
    }

    // Puts the binary path in front of the arguments and removes ZEKO_PASSWORD from the child's
    // environment, so a password set in the shell running the tests cannot change any result. The
    // test that needs that variable calls RunProcess itself.
    ProcessResult Run(std::vector<std::string> args, ProcessOptions options = {}) {
        args.insert(args.begin(), ZEKO_REPAIR_BINARY);
        options.unset.push_back("ZEKO_PASSWORD");
        return RunProcess(args, options);
    }

    // Everything in the work directory but the archives the test put there.
    std::set<std::string> Written() const {
        std::set<std::string> names;
        for (const auto &entry : fs::directory_iterator(work.Path())) {
            const std::string name = entry.path().filename().string();
            // tmp is skipped because SetUp makes it. Any other name that does not end in .rar
            // counts as output, for example sample_recovered after a repair.
            if (name != "tmp" && !name.ends_with(".rar")) names.insert(name);
        }
        return names;
    }

    // Built anew for each test, and every path below is built from it.
    TempDir work;
};

}  // namespace

// A run with only the archive path writes the recovered tree beside it as sample_recovered, prints
// the report table and keeps stderr empty.
TEST_F(Cli, RepairsTheSampleAndPrintsTheReport) {
    const ProcessResult result = Run({(work / "sample.rar").string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;
    // The column layout is fixed text: the header and the data/sensor.bin row must match space for
    // space.
    EXPECT_NE(result.out.find("File No.  File Name              Original Size  Recovered Size  Recovery Ratio  Recoverable Status"),
              std::string::npos) << result.out;
    EXPECT_NE(result.out.find("4         data/sensor.bin        20000 bytes    20000 bytes     100.00000000%   Fully recoverable"),
              std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("\x1b["), std::string::npos) << "no progress animation off a terminal";
    EXPECT_NE(result.out.find("Stage 3 of 3"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(work / "sample_recovered/notes/meeting.txt"));
    EXPECT_FALSE(fs::exists(work / "sample_recovered/notes/lost.txt")) << "its header was broken";
}

// --lang deu is checked in two ways. The JSON options.language value must be 7, and statusText
// must differ from the English wording, while status stays the fixed key full.
TEST_F(Cli, JsonMatchesTheReportAndKeepsThePasswordOut) {
    const ProcessResult result = Run({"-q", "--json", (work / "result.json").string(), "--lang", "deu",
                                      (work / "sample.rar").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::ifstream in(work / "result.json");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const auto json = ParseJson(text);
    ASSERT_TRUE(json) << text;
    // Each archive on the command line gets one entry in archives, in command-line order.
    const JsonValue &archive = (*json)["archives"][0];
    EXPECT_EQ(archive["archive"].AsString(), (work / "sample.rar").string());
    EXPECT_EQ(archive["output"].AsString(), (work / "sample_recovered").string());
    EXPECT_EQ(archive["options"]["language"].AsNumber(), 7);
    // The password key must be absent altogether, not merely blank.
    EXPECT_FALSE(archive["options"].Has("password"));
    EXPECT_EQ(archive["itemCount"].AsNumber(), 4);
    EXPECT_EQ(archive["result"].AsNumber(), 1);
    EXPECT_EQ(archive["exitCode"].AsNumber(), 0);
    EXPECT_TRUE(archive["errors"].AsArray().empty());
    EXPECT_GE(archive["elapsedSeconds"].AsNumber(), 0);
    const auto &items = archive["items"].AsArray();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1]["number"].AsNumber(), 2);
    EXPECT_EQ(items[1]["name"].AsString(), "notes/meeting.txt");
    EXPECT_EQ(items[1]["originalSize"].AsNumber(), 1391);
    EXPECT_EQ(items[1]["recoveredSize"].AsNumber(), 1391);
    // 1391 recovered of 1391 original bytes gives a ratio of exactly 100.
    EXPECT_EQ(items[1]["ratio"].AsNumber(), 100);
    EXPECT_EQ(items[1]["status"].AsString(), "full");
    EXPECT_NE(items[1]["statusText"].AsString(), "Fully recoverable") << "the engine spoke German";
    EXPECT_EQ((*json)["exitCode"].AsNumber(), 0);
    EXPECT_EQ(result.out.find("File No."), std::string::npos) << "-q prints no report";
}

// missing.rar is listed before sample.rar, so a repaired sample proves a failed archive does not
// end the batch. With --json - the JSON takes stdout, which is why the error and the summary are
// searched in stderr.
TEST_F(Cli, ABatchGoesOnAfterAMissingArchive) {
    const ProcessResult result = Run({"--output-root", (work / "all").string(), (work / "missing.rar").string(),
                                      (work / "sample.rar").string(), "--json", "-"});
    // The run exits 2 while its two archives report 2 and 0.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("'" + (work / "missing.rar").string() + "': no such file"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("2 archive(s): 1 fully recovered, 0 partly recovered, 1 failed or empty"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(work / "all/sample_recovered/README.txt"));
    EXPECT_FALSE(fs::exists(work / "all/missing_recovered"));
    const auto json = ParseJson(result.out);
    ASSERT_TRUE(json) << result.out;
    EXPECT_EQ((*json)["archives"].AsArray().size(), 2u);
    EXPECT_EQ((*json)["archives"][0]["exitCode"].AsNumber(), 2);
    EXPECT_EQ((*json)["archives"][1]["exitCode"].AsNumber(), 0);
}

TEST_F(Cli, BadInputGetsOneClearMessageAndTheDocumentedCode) {
    fs::create_directory(work / "adir");
    // A one-byte regular file, so the -o case below asks for a directory inside a file and cannot
    // create it.
    WriteBytes(work / "blocker", {1});
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const std::string sample = (work / "sample.rar").string();
    // Exit code 2 is for faults found in the named files or the output path. Exit code 64 is for a
    // faulty command line, including --encrypted with no password source and an unreadable
    // --password-file.
    const Case cases[] = {
        {{(work / "missing.rar").string()}, 2, "no such file"},
        {{(work / "adir").string()}, 2, "is a directory"},
        {{"-o", (work / "blocker/out").string(), sample}, 2, "cannot create the output directory"},
        {{"--frobnicate", sample}, 64, "unknown option --frobnicate"},
        {{"--lang", "XYZ", sample}, 64, "unknown language code 'XYZ'"},
        {{"--lang"}, 64, "option --lang needs a value"},
        {{"-o", (work / "x").string(), sample, sample}, 64, "-o names the output of one archive"},
        {{}, 64, "no archive given"},
        {{"--encrypted", sample}, 64, "no password"},
        {{"--password-file", (work / "nope").string(), sample}, 64, "cannot read the password file"},
    };
    for (const auto &c : cases) {
        const ProcessResult result = Run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // After every case the directory must still hold only the test's own adir and blocker. A
        // refused run therefore leaves no output directory behind, not even an empty one.
        EXPECT_EQ(Written(), (std::set<std::string>{"adir", "blocker"})) << c.message << ": nothing written";
        EXPECT_TRUE(fs::is_empty(work / "adir"));
    }
    // Root ignores permission bits, so the unreadable-archive case runs only as another user.
    if (geteuid() != 0) {
        WriteBytes(work / "locked.rar", {1, 2, 3});
        fs::permissions(work / "locked.rar", fs::perms::none);
        const ProcessResult result = Run({(work / "locked.rar").string()});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("cannot be read"), std::string::npos) << result.err;
    }
}

TEST_F(Cli, HelpAndVersion) {
    const ProcessResult help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // The help text must list exit statuses 64 and 130 along with the usage line and
    // --password-file.
    for (const char *part : {"Usage: zeko-repair", "--password-file", "Exit status:", "64", "130"}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }
    const ProcessResult version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.starts_with("zeko-repair ")) << version.out;
}

TEST_F(Cli, DamagedDataGivesExitCodeOne) {
    Bytes bytes = ReadBytes(work / "sample.rar");
    bytes.resize(bytes.size() - 5000);  // into the last item's data
    WriteBytes(work / "cut.rar", bytes);
    const ProcessResult result = Run({(work / "cut.rar").string()});
    // A partly recovered item gives exit code 1, rather than 0 or 2.
    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_NE(result.out.find("Partially recoverable"), std::string::npos);
}

TEST_F(Cli, PasswordsFromAFileAndFromTheEnvironment) {
    ZEKO_REQUIRE_CORPUS(corpus);
    fs::copy_file(corpus / "intact/rar4_encrypted.rar", work / "locked.rar");
    std::ofstream(work / "password.txt") << "password\n";

    // Collects the names of items whose status is full. Output that is not JSON yields an empty
    // list, so a failed run shows up as a mismatch instead of a crash.
    const auto fullyRecovered = [](const ProcessResult &result) {
        const auto json = ParseJson(result.out);
        std::vector<std::string> names;
        if (!json) return names;
        for (const auto &item : (*json)["archives"][0]["items"].AsArray()) {
            if (item["status"].AsString() == "full") names.push_back(item["name"].AsString());
        }
        return names;
    };
    const std::vector<std::string> expected = {"a.txt", "b.txt", "c.txt"};

    const ProcessResult fromFile = Run({"--password-file", (work / "password.txt").string(), "--json", "-",
                                        "-o", (work / "out1").string(), (work / "locked.rar").string()});
    EXPECT_EQ(fullyRecovered(fromFile), expected) << fromFile.err;
    // a.txt to c.txt decode with the file's password, but d.txt does not, so the run ends partial
    // with exit 1.
    EXPECT_EQ(fromFile.exitCode, 1) << "d.txt has a password of its own";
    EXPECT_EQ(fromFile.out.find("\"password\""), std::string::npos);

    ProcessOptions environment;
    environment.environment["ZEKO_PASSWORD"] = "password";
    // Calls RunProcess directly because Run would unset ZEKO_PASSWORD. With --encrypted and no
    // --password-file, the password must come from that variable, since the bad-input case shows
    // --encrypted alone fails with no password.
    ProcessResult fromEnvironment = RunProcess({ZEKO_REPAIR_BINARY, "--encrypted", "--json", "-", "-o",
                                                (work / "out2").string(), (work / "locked.rar").string()},
                                               environment);
    EXPECT_EQ(fullyRecovered(fromEnvironment), expected) << fromEnvironment.err;
    // Searching for the text password followed by a quote also catches any JSON key that ends in
    // password.
    EXPECT_EQ(fromEnvironment.out.find("password\""), std::string::npos);
}

TEST_F(Cli, CtrlCStopsTheRepairCleanly) {
    // A sparse source takes seconds to scan and no disk space.
    { std::ofstream(work / "big.rar"); }
    // 48 << 30 is 51539607552 bytes (48 GiB). resize_file extends the empty file without writing
    // data, so the scan is long but the file takes no space on a file system that supports sparse
    // files.
    fs::resize_file(work / "big.rar", uint64_t{48} << 30);
    ProcessOptions options;
    bool sent = false;
    options.onLine = [&](const std::string &line, int pid) {
        // The line callback waits for Stage 1 and then 200 ms, so SIGINT arrives during the scan
        // rather than before it begins. sent makes sure only one signal is sent.
        if (!sent && line.starts_with("Stage 1 of 3")) {
            usleep(200 * 1000);
            kill(pid, SIGINT);
            sent = true;
        }
    };
    const ProcessResult result = Run({"--temp-dir", (work / "tmp").string(), (work / "big.rar").string()}, options);
    EXPECT_TRUE(sent);
    // 130 is 128 plus SIGINT's number 2, the same 128 + signal rule the next test checks.
    EXPECT_EQ(result.exitCode, 130) << result.out << result.err;
    EXPECT_NE(result.out.find("Stage 3 of 3"), std::string::npos) << "the engine still ran its stages through";
    EXPECT_NE(result.out.find("stopped by Ctrl-C"), std::string::npos);
    // A stop must also remove the rebuilt archive that the engine placed in --temp-dir.
    EXPECT_TRUE(fs::is_empty(work / "tmp")) << "no rebuilt archive is left";
}

namespace {

// A stored archive of one item of size zero bytes, written sparse: the header claims them
// and the file is extended over them, so that a long last stage costs no disk space for
// the source.
void WriteSparseArchive(const fs::path &path, uint64_t size) {
    // Builds one header for a single item named zeros.bin whose unpacked size is the size
    // argument.
    FixtureItem item;
    item.name = "zeros.bin";
    item.largeSizes = true;
    item.unpackedSize = size;
    const Bytes header = FileHeader(item, &size);
    // The marker block, the main header and the file header, in that order, are the only bytes
    // written. The item's data is never written.
    Bytes start = MarkerBlock();
    const Bytes main = MainHeader();
    start.insert(start.end(), main.begin(), main.end());
    start.insert(start.end(), header.begin(), header.end());
    WriteBytes(path, start);
    // Extending the file by size bytes makes the data region read as zeros. For the 256 << 20 used
    // below, that is 268435456 bytes.
    fs::resize_file(path, start.size() + size);
}

// A small file system of its own, where the test may mount one.
class SmallFileSystem {
public:
    // Creates the directory, then tries to mount a tmpfs there whose size option is the given
    // text, for example "1m" becomes size=1m. Without the right privileges mount fails and
    // Mounted() reports false.
    SmallFileSystem(const fs::path &where, const char *size) : m_where(where) {
        fs::create_directories(where);
        const std::string options = std::string("size=") + size;
        m_mounted = mount("tmpfs", where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallFileSystem() {
        // Unmounts only what this object mounted. MNT_DETACH detaches the mount even while files
        // inside are still open.
        if (m_mounted) umount2(m_where.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }

private:
    fs::path m_where;
    bool m_mounted = false;
};

// A missing or unreadable file counts as 0 bytes. That matches the recoveredSize the JSON gives an
// item that never reached the disk.
uint64_t FileSize(const fs::path &path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

}  // namespace

// The same check runs for SIGTERM, SIGHUP and SIGINT, each sent as Stage 3 starts, on the 256 MiB
// sparse archive.
TEST_F(Cli, StopSignalsDuringTheLastStageLeaveNothingBehind) {
    WriteSparseArchive(work / "big.rar", uint64_t{256} << 20);
    struct Case {
        int signal;
        const char *cause;
    };
    for (const Case c : {Case{SIGTERM, "SIGTERM"}, Case{SIGHUP, "SIGHUP"}, Case{SIGINT, "Ctrl-C"}}) {
        ProcessOptions options;
        bool sent = false;
        bool tempEmptyWhileDecoding = false;
        options.onLine = [&](const std::string &line, int pid) {
            if (!sent && line.starts_with("Stage 3 of 3")) {
                // Checked just before the signal is sent: tmp must already be empty while decoding
                // is under way.
                tempEmptyWhileDecoding = fs::is_empty(work / "tmp");
                kill(pid, c.signal);
                sent = true;
            }
        };
        // Clears out between runs, so the size check below sees only this run's file.
        fs::remove_all(work / "out");
        const ProcessResult result =
            Run({"--fast", "--temp-dir", (work / "tmp").string(), "-o", (work / "out").string(), (work / "big.rar").string()},
                options);
        ASSERT_TRUE(sent) << c.cause << result.out << result.err;
        // The exit code is 128 plus the signal number, for example 143 for SIGTERM (15) and 129
        // for SIGHUP (1).
        EXPECT_EQ(result.exitCode, 128 + c.signal) << c.cause << result.out << result.err;
        EXPECT_NE(result.out.find(std::string("stopped by ") + c.cause), std::string::npos) << result.out;
        EXPECT_TRUE(tempEmptyWhileDecoding) << "the rebuilt archive has no name to leave behind";
        EXPECT_TRUE(fs::is_empty(work / "tmp")) << c.cause;
        // A zeros.bin shorter than 268435456 bytes shows the signal ended decoding before the item
        // was finished.
        EXPECT_LT(FileSize(work / "out/zeros.bin"), uint64_t{256} << 20) << "the item was not decoded through";
    }
}

TEST_F(Cli, AFullFileSystemIsReportedAsWhatReachedTheDisk) {
    // Mounting needs root, so the test skips otherwise, and also skips if the mount itself fails.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs; the file-size limit test covers this otherwise";
    SmallFileSystem small(work / "small", "1m");
    if (!small.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here; the file-size limit test covers this otherwise";
    // Three 600000-byte items go into a 1m tmpfs. fits.bin fits, cut.bin cannot fully, because
    // 1200000 bytes exceed 1048576, and lost.bin finds no space left.
    const std::vector<FixtureItem> items = {PatternItem("fits.bin", 600000, 1), PatternItem("cut.bin", 600000, 2),
                                            PatternItem("lost.bin", 600000, 3)};
    WriteBytes(work / "big.rar", StoredArchive(items).bytes);
    const ProcessResult result = Run({"--json", (work / "result.json").string(), "--temp-dir", (work / "tmp").string(),
                                      "-o", (work / "small/out").string(), (work / "big.rar").string()});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_NE(result.err.find("Disk full while accessing " + (work / "small/out/cut.bin").string()), std::string::npos)
        << result.err;

    std::ifstream in(work / "result.json");
    const auto json = ParseJson(std::string((std::istreambuf_iterator<char>(in)), {}));
    ASSERT_TRUE(json);
    const auto &rows = (*json)["archives"][0]["items"].AsArray();
    ASSERT_EQ(rows.size(), 3u);
    const std::vector<std::string> expected = {"full", "partial", "none"};
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string name = rows[i]["name"].AsString();
        EXPECT_EQ(rows[i]["status"].AsString(), expected[i]) << name;
        // The reported recoveredSize of each item must equal what is really on disk. For lost.bin,
        // FileSize gives 0 whether the file is empty or absent.
        EXPECT_EQ(static_cast<uint64_t>(rows[i]["recoveredSize"].AsNumber()), FileSize(work / "small/out" / name)) << name;
    }
    EXPECT_EQ(ReadBytes(work / "small/out/fits.bin"), items[0].data);
}

TEST_F(Cli, AFileSizeLimitIsAWriteErrorNotAKill) {
    ZEKO_REQUIRE_CORPUS(corpus);
    // 19 KiB of archive that decode to one item of 20 MB.
    fs::copy_file(corpus / "intact/rar_multi_lzss_blocks.rar", work / "lzss.rar");
    ProcessOptions options;
    // The limit is 1 << 20 = 1048576 bytes, so the 20131111-byte item stops there. 1048576 /
    // 20131111 is the 5.20873388% expected in the report row.
    options.fileSizeLimit = 1 << 20;
    const ProcessResult result = Run({"--temp-dir", (work / "tmp").string(), "-o", (work / "out").string(),
                                      (work / "lzss.rar").string()}, options);
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    // The error message must name the file whose write failed.
    EXPECT_NE(result.err.find("multi_lzss_blocks_test.txt"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("20131111 bytes  1048576 bytes   5.20873388%     Partially recoverable"), std::string::npos)
        << result.out;
    EXPECT_EQ(FileSize(work / "out/multi_lzss_blocks_test.txt"), 1u << 20);
}

TEST_F(Cli, ConcurrentRunsIntoOneDirectoryKeepEachOthersFiles) {
    std::vector<FixtureItem> first, second;
    // Both archives use the same 200 names, shared0.bin to shared199.bin. Their contents differ
    // because they use pattern seeds i and 1000 + i.
    for (uint32_t i = 0; i < 200; ++i) {
        first.push_back(PatternItem("shared" + std::to_string(i) + ".bin", 5000, i));
        second.push_back(PatternItem("shared" + std::to_string(i) + ".bin", 5000, 1000 + i));
    }
    WriteBytes(work / "one.rar", StoredArchive(first).bytes);
    WriteBytes(work / "two.rar", StoredArchive(second).bytes);
    ProcessResult results[2];
    // Runs two.rar on a second thread while the main thread runs one.rar, both with the same -o
    // directory.
    std::thread other([&] { results[1] = Run({"-o", (work / "out").string(), (work / "two.rar").string()}); });
    results[0] = Run({"-o", (work / "out").string(), (work / "one.rar").string()});
    other.join();
    for (const auto &result : results) EXPECT_EQ(result.exitCode, 0) << result.err;

    std::multiset<Bytes> expected, found;
    for (const auto *items : {&first, &second}) {
        for (const auto &item : *items) expected.insert(item.data);
    }
    for (const auto &entry : fs::directory_iterator(work / "out")) found.insert(ReadBytes(entry.path()));
    // 200 names from each run make 400 files only if neither run overwrote the other's files. The
    // multiset comparison then shows each file holds one whole item.
    EXPECT_EQ(found.size(), 400u);
    EXPECT_TRUE(found == expected) << "every item of both runs is on disk, whole";
}

TEST_F(Cli, TheArchiveItselfIsNeverReplaced) {
    // An item named self.rar is extracted into the directory that holds the archive self.rar.
    const std::vector<FixtureItem> items = {PatternItem("self.rar", 3000, 1), PatternItem("other.txt", 100, 2)};
    const Bytes archive = StoredArchive(items).bytes;
    WriteBytes(work / "self.rar", archive);
    const auto inode = fs::status(work / "self.rar");
    const ProcessResult result = Run({"-v", "-o", work.Path().string(), (work / "self.rar").string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The archive keeps its bytes, and the item goes to "self (1).rar". -v makes the rename notice
    // appear in stdout.
    EXPECT_EQ(ReadBytes(work / "self.rar"), archive);
    EXPECT_EQ(ReadBytes(work / "self (1).rar"), items[0].data);
    const std::string dir = work.Path().string();
    EXPECT_NE(result.out.find("File '" + dir + "/self.rar' already exists; the item is saved as '" + dir + "/self (1).rar'."),
              std::string::npos) << result.out;
}

TEST_F(Cli, ControlCharactersInNamesArePrintedEscaped) {
    // Each name carries control bytes: ESC sequences, a BEL, and the two-byte sequence \xc2\x9b.
    const std::vector<FixtureItem> items = {PatternItem("title\x1b]0;owned\x07.txt", 10, 1),
                                            PatternItem("clear\x1b[2J\x1b[H.txt", 10, 2),
                                            PatternItem("c1\xc2\x9b" "31m.txt", 10, 3)};
    WriteBytes(work / "names.rar", StoredArchive(items).bytes);
    const ProcessResult result = Run({"-v", "--json", "-", (work / "names.rar").string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Neither stream may carry any of these bytes raw. That includes the JSON on stdout, so the
    // JSON writer must escape \xc2\x9b as well.
    for (const std::string *stream : {&result.out, &result.err}) {
        EXPECT_EQ(stream->find('\x1b'), std::string::npos) << *stream;
        EXPECT_EQ(stream->find('\x07'), std::string::npos) << *stream;
        EXPECT_EQ(stream->find("\xc2\x9b"), std::string::npos) << *stream;
    }
    // In the verbose log each such byte is written as an octal escape, except BEL, which is
    // written as \a. For example 0x1b becomes \033, and 0xc2 0x9b become \302\233.
    EXPECT_NE(result.err.find("title\\033]0;owned\\a.txt"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("clear\\033[2J\\033[H.txt"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("c1\\302\\23331m.txt"), std::string::npos) << result.err;

    const auto json = ParseJson(result.out);
    ASSERT_TRUE(json) << result.out;
    const auto &rows = (*json)["archives"][0]["items"].AsArray();
    ASSERT_EQ(rows.size(), 3u);
    // After JSON parsing, each name must equal the original bytes. The JSON therefore escapes the
    // characters without replacing or dropping them.
    EXPECT_EQ(rows[0]["name"].AsString(), items[0].name) << "JSON carries the name as it is, escaped as JSON escapes";
    EXPECT_EQ(rows[2]["name"].AsString(), items[2].name);
}
