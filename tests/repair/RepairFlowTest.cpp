// One call of RunRepair, seen from the host: the messages in their order, the result, and
// what the options and the abort answer change.
#include <gtest/gtest.h>

#include <cstring>

#include "CallEngine.h"
#include "RepairHost.h"
#include "TestFiles.h"

using namespace zeko;
using namespace zeko::test;
namespace fs = std::filesystem;

namespace {

// Each test starts from a two-item stored archive, one item in a subdirectory and one of 70000
// bytes, and a private temporary directory whose emptiness shows the rebuilt archive was removed.
class RepairFlow : public ::testing::Test {
protected:
    void SetUp() override {
        archive = StoredArchive({PatternItem("docs/one.txt", 3000, 1), PatternItem("two.bin", 70000, 2)});
        source = work / "sample.rar";
        WriteBytes(source, archive.bytes);
        fs::create_directory(work / "tmp");
        settings.tempDir = work / "tmp";
    }

    bool TempDirIsEmpty() const { return fs::is_empty(work / "tmp"); }

    TempDir work;
    FixtureArchive archive;
    fs::path source;
    RepairSettings settings;
};

// The progress values sent between two stage messages.
std::vector<std::vector<uint64_t>> ProgressByStage(const MessageLog &log) {
    // The first vector gathers progress sent before any stage message, so n stage messages give n
    // + 1 vectors.
    std::vector<std::vector<uint64_t>> stages(1);
    for (const auto &m : log.messages) {
        if (m.code == MSG_STAGE) stages.emplace_back();
        if (m.code == MSG_PROGRESS) stages.back().push_back(m.number);
    }
    return stages;
}

// How many of this process's descriptors are open on files in dir, named or not.
size_t OpenFilesIn(const fs::path &dir) {
    size_t count = 0;
    for (const auto &entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // Links that cannot be read are skipped.
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (!error && target.parent_path() == dir) ++count;
    }
    return count;
}

}  // namespace

TEST_F(RepairFlow, MessagesOfASuccessfulRunInTheirOrder) {
    RepairHost host;
    ASSERT_EQ(host.Run(source, work / "out", settings), 1);

    const std::vector<uint32_t> outline = host.Outline();
    ASSERT_GE(outline.size(), 4u);
    EXPECT_EQ(outline[0], static_cast<uint32_t>(MSG_PROGRESS));
    EXPECT_EQ(outline[1], static_cast<uint32_t>(MSG_START));
    EXPECT_EQ(outline[2], static_cast<uint32_t>(MSG_LOG));
    EXPECT_EQ(outline[3], static_cast<uint32_t>(MSG_STAGE));
    // The start message carries the source path.
    EXPECT_EQ(host.Texts(MSG_START), std::vector<std::string>{source.string()});
    EXPECT_EQ(host.Texts(MSG_LOG).front(), "Analyzing the source file ...");
    EXPECT_EQ(host.Numbers(MSG_STAGE), (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_TRUE(host.Texts(MSG_ERROR).empty());

    const auto stages = ProgressByStage(host.log);
    ASSERT_EQ(stages.size(), 4u);
    // Stage 1 is exempt from starting at 0 because the start already sent it; stages 2 and 3 must
    // begin at 0, and every stage must end at 100.
    EXPECT_EQ(stages[0], std::vector<uint64_t>{0}) << "the start sends 0, which stage 1 then need not repeat";
    for (size_t stage = 1; stage <= 3; ++stage) {
        ASSERT_FALSE(stages[stage].empty());
        if (stage > 1) {
            EXPECT_EQ(stages[stage].front(), 0u) << "stage " << stage;
        }
        EXPECT_EQ(stages[stage].back(), 100u) << "stage " << stage;
    }

    // Stage 3: the report header before any cell, the item count after the last one.
    const auto &messages = host.log.messages;
    const auto columns = std::find_if(messages.begin(), messages.end(), [](const auto &m) { return m.code == MSG_REPORT_COLUMNS; });
    ASSERT_NE(columns, messages.end());
    // The column message carries the number of columns, 6.
    EXPECT_EQ(columns->number, 6u);
    const auto firstCell = std::find_if(messages.begin(), messages.end(), [](const auto &m) { return m.code == MSG_REPORT_CELL; });
    EXPECT_LT(columns - messages.begin(), firstCell - messages.begin());
    // The item count is the very last message.
    EXPECT_EQ(messages.back().code, static_cast<uint32_t>(MSG_ITEM_COUNT));
    EXPECT_EQ(host.ItemCount(), 2u);

    const std::vector<std::string> cells = host.Texts(MSG_REPORT_CELL);
    // The first six cells are the header titles, before any row.
    EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.begin() + 6),
              (std::vector<std::string>{"File No.", "File Name", "Original Size", "Recovered Size", "Recovery Ratio",
                                        "Recoverable Status"}));
    const auto rows = host.ReportRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (ReportRowCells{"1", "docs/one.txt", "3000 bytes", "3000 bytes", "100.00000000%", "Fully recoverable"}));
    EXPECT_EQ(rows[1], (ReportRowCells{"2", "two.bin", "70000 bytes", "70000 bytes", "100.00000000%", "Fully recoverable"}));
    // An empty name with the same size and seed rebuilds the expected content.
    EXPECT_EQ(ReadBytes(work / "out/docs/one.txt"), PatternItem("", 3000, 1).data);
    EXPECT_EQ(ReadBytes(work / "out/two.bin"), PatternItem("", 70000, 2).data);
    EXPECT_GT(host.log.dataTicks, 0u);
    EXPECT_TRUE(TempDirIsEmpty()) << "the rebuilt archive is gone";
}

TEST_F(RepairFlow, RunsWithoutACallbackAndWithoutOptions) {
    RepairHost host;
    // With no callback nothing can be logged, yet the output must still be written.
    host.withoutCallback = true;
    settings.noOptions = true;
    EXPECT_EQ(host.Run(source, work / "out", settings), 1);
    EXPECT_TRUE(host.log.messages.empty());
    EXPECT_EQ(ReadBytes(work / "out/two.bin").size(), 70000u);
}

TEST_F(RepairFlow, TwoCallsInDifferentLanguagesAndANullOptionsRecord) {
    RepairHost german, russian, english;
    // The one settings object is reused across the three hosts, changed between runs.
    settings.language = 1031;
    german.Run(source, work / "out1", settings);
    settings.language = 1049;
    russian.Run(source, work / "out2", settings);
    settings.noOptions = true;
    // This run keeps the last language but passes no options record at all, so the expected
    // English text shows a missing record means English.
    english.Run(source, work / "out3", settings);

    const std::string de = german.Texts(MSG_LOG).front(), ru = russian.Texts(MSG_LOG).front();
    EXPECT_NE(de, ru);
    EXPECT_NE(de, "Analyzing the source file ...");
    EXPECT_NE(ru, "Analyzing the source file ...");
    EXPECT_EQ(english.Texts(MSG_LOG).front(), "Analyzing the source file ...");
    // The status text is translated, while numbers, percentages and the header cell 'File Name'
    // stay as they are.
    EXPECT_NE(german.ReportRows().at(0)[5], "Fully recoverable");
    EXPECT_EQ(german.ReportRows().at(0)[0], "1") << "fixed patterns are not translated";
    EXPECT_EQ(german.ReportRows().at(0)[4], "100.00000000%");
    EXPECT_EQ(german.Texts(MSG_REPORT_CELL).at(1), "File Name");
}

TEST_F(RepairFlow, TheCallersRequestStaysMasked) {
    const std::u16string src = U16(source), dst = U16(work / "out");
    // The record's bytes, padding included, are masked one by one and a copy is kept.
    TRepairRequest request{src.c_str(), nullptr, 0, dst.c_str(), nullptr, nullptr};
    auto *bytes = reinterpret_cast<unsigned char *>(&request);
    for (size_t i = 0; i < sizeof request; ++i) bytes[i] ^= ZEKO_REQUEST_MASK;
    unsigned char before[sizeof request];
    std::memcpy(before, bytes, sizeof request);
    EXPECT_EQ(RunRepair(&request), 1);
    // The call may read the masked record but must leave every byte of the caller's copy as it
    // was.
    EXPECT_EQ(std::memcmp(before, bytes, sizeof request), 0);
}

TEST_F(RepairFlow, AStopFromTheStartRunsEveryStageThroughAtOnce) {
    RepairHost host;
    // Every abort question is answered with stop.
    host.log.stop = [](uint64_t) { return true; };
    // Result 0, yet all three stages run through and each still reaches 100.
    EXPECT_EQ(host.Run(source, work / "out", settings), 0);
    EXPECT_EQ(host.Numbers(MSG_STAGE), (std::vector<uint64_t>{1, 2, 3}));
    const auto stages = ProgressByStage(host.log);
    for (size_t stage = 1; stage <= 3; ++stage) EXPECT_EQ(stages[stage].back(), 100u) << "stage " << stage;
    EXPECT_EQ(host.ItemCount(), 0u);
    EXPECT_TRUE(host.ReportRows().empty());
    // The six header titles still go out even with no rows.
    EXPECT_EQ(host.Texts(MSG_REPORT_CELL).size(), 6u) << "the report header still goes out";
    EXPECT_TRUE(TempDirIsEmpty());
}

TEST_F(RepairFlow, AStopDuringTheLastStage) {
    struct Case {
        const char *what;
        // Traced: the first question of the last stage is q, and the stop comes when question - q
        // + 1 reaches stopAt, so 2 stops at q + 1 and 3 at q + 2.
        uint64_t stopAt;  // counted from the first abort question of the last stage
        const char *status;
    };
    const Case cases[] = {
        {"inside the first item", 2, "Not recoverable"},
        {"between the items", 3, "Fully recoverable"},
    };
    for (const auto &c : cases) {
        RepairHost host;
        uint64_t first = 0;
        host.log.stop = [&](uint64_t question) {
            // The last stage is recognized by the third stage message having arrived.
            if (!first && host.Numbers(MSG_STAGE).size() == 3) first = question;
            return first && question - first + 1 >= c.stopAt;
        };
        // One item is listed in both cases, so the result is 1 and the second item gets no row.
        EXPECT_EQ(host.Run(source, work / "out", settings), 1) << c.what << ": one item was listed";
        const auto rows = host.ReportRows();
        ASSERT_EQ(rows.size(), 1u) << c.what;
        // A stop inside the first item leaves it not recoverable; a stop just after it leaves it
        // whole.
        EXPECT_EQ(rows[0][5], c.status) << c.what;
        EXPECT_EQ(host.ItemCount(), 1u);
        EXPECT_TRUE(TempDirIsEmpty());
    }
}

TEST_F(RepairFlow, ASourceWithoutHeadersListsNothingAndSaysWhatItIs) {
    struct Case {
        Bytes start;
        size_t at;
        std::string log;
    };
    const auto bytes = [](std::string_view text) { return Bytes(text.begin(), text.end()); };
    const Case cases[] = {
        {Bytes(5000, 0x5A), 0, "No intact RAR file header was found in the source."},
        {bytes("PK\x03\x04"), 0, "The source is not a RAR archive but a ZIP file, a format that is not repaired here."},
        {bytes("7z\xBC\xAF\x27\x1C"), 0, "The source is not a RAR archive but a 7-Zip file, a format that is not repaired here."},
        {bytes("ustar"), 257, "The source is not a RAR archive but a tar file, a format that is not repaired here."},
    };
    for (const Case &c : cases) {
        Bytes content(5000, 0x5A);
        std::copy(c.start.begin(), c.start.end(), content.begin() + static_cast<std::ptrdiff_t>(c.at));
        WriteBytes(source, content);
        RepairHost host;
        EXPECT_EQ(host.Run(source, work / "out", settings), 0);
        EXPECT_EQ(host.ItemCount(), 0u);
        EXPECT_TRUE(host.ReportRows().empty());
        // A source of another format is a log message, not an error, and the result is 0.
        EXPECT_TRUE(host.Texts(MSG_ERROR).empty());
        const auto logs = host.Texts(MSG_LOG);
        EXPECT_NE(std::find(logs.begin(), logs.end(), c.log), logs.end()) << c.log;
        EXPECT_TRUE(TempDirIsEmpty());
    }
}

TEST_F(RepairFlow, AMissingSourceIsReportedAndBoxed) {
    RepairHost host;
    const fs::path missing = work / "missing.rar";
    EXPECT_EQ(host.Run(missing, work / "out", settings), 0);
    // The same text is sent as an error and as a message box.
    const std::string expected = "Error 1: Cannot open the file to be repaired. " + missing.string() + " was not found.";
    EXPECT_EQ(host.Texts(MSG_ERROR), std::vector<std::string>{expected});
    EXPECT_EQ(host.Texts(MSG_ERROR_BOX), std::vector<std::string>{expected});
    // No stage starts, and the last message is a progress of 100.
    EXPECT_TRUE(host.Numbers(MSG_STAGE).empty());
    EXPECT_FALSE(host.ItemCount());
    EXPECT_EQ(host.log.messages.back().code, static_cast<uint32_t>(MSG_PROGRESS));
    EXPECT_EQ(host.log.messages.back().number, 100u);
}

TEST_F(RepairFlow, ASourceHeldOpenForWritingIsASharingViolation) {
    // Skipped where the process may not take a file lease.
    if (!LeasesPermitted(source)) GTEST_SKIP() << "file leases are not permitted here";
    RepairHost host;
    int32_t result;
    {
        // The writer keeps the source open only inside this scope, and the repair runs while it
        // holds it.
        WriterProcess writer(source);
        ASSERT_TRUE(writer.Holding());
        result = host.Run(source, work / "out", settings);
    }
    EXPECT_EQ(result, 0);
    // The message names only the file, not its directory, and breaks its lines with CRLF.
    const std::string expected =
        "Error 10: Share violation when opening the source file 'sample.rar'.\r\nPlease close any other applications "
        "accessing the file and try again.\r\nIf this still cannot work, then please make a copy of the source file, "
        "then repair the copy instead.";
    EXPECT_EQ(host.Texts(MSG_ERROR), std::vector<std::string>{expected});
    EXPECT_EQ(host.Texts(MSG_ERROR_BOX), std::vector<std::string>{expected});
    EXPECT_TRUE(host.Numbers(MSG_STAGE).empty());
}

TEST_F(RepairFlow, ATemporaryDirectoryThatCannotTakeTheRebuiltArchive) {
    struct Case {
        fs::path dir;
        std::string why;
    };
    WriteBytes(work / "plain-file", {1});
    // A directory that does not exist, and a regular file standing where a directory is expected.
    const Case cases[] = {{work / "no-such-dir", "was not found."}, {work / "plain-file", "contains an incorrect path."}};
    for (const auto &c : cases) {
        RepairHost host;
        settings.tempDir = c.dir;
        EXPECT_EQ(host.Run(source, work / "out", settings), 0);
        const auto errors = host.Texts(MSG_ERROR);
        ASSERT_EQ(errors.size(), 1u) << c.dir;
        // The error starts with the directory and '/ ', then ends with the reason for that case.
        EXPECT_TRUE(errors[0].starts_with("Error 4: Cannot create file. " + c.dir.string() + "/ ")) << errors[0];
        EXPECT_TRUE(errors[0].ends_with(c.why)) << errors[0];
        EXPECT_EQ(host.ItemCount(), 0u);
        // The failure does not stop the stages; all three are still announced, with no items.
        EXPECT_EQ(host.Numbers(MSG_STAGE), (std::vector<uint64_t>{1, 2, 3}));
    }
}

TEST_F(RepairFlow, EmptyAndNullTemporaryDirectoriesMeanTheSystemOne) {
    TempDir system;
    // TMPDIR is set to a fresh directory for this test only.
    ScopedEnvironment tmp("TMPDIR", system.Path().c_str());
    // Bytes before the archive keep the source from serving as its own rebuilt archive.
    Bytes shifted = RandomBytes(100, 7);
    const Bytes intact = ReadBytes(source);
    shifted.insert(shifted.end(), intact.begin(), intact.end());
    WriteBytes(source, shifted);
    for (const bool null : {true, false}) {
        RepairHost host;
        // Runs once with no temporary directory given and once with an empty path.
        settings.tempDir = null ? std::nullopt : std::optional<fs::path>("");
        size_t seen = 0;
        // Samples the descriptors open in TMPDIR once during the last stage and never stops the
        // run.
        host.log.stop = [&](uint64_t) {
            if (host.Numbers(MSG_STAGE).size() == 3 && !seen) seen = OpenFilesIn(system.Path());
            return false;
        };
        EXPECT_EQ(host.Run(source, work / "out", settings), 1);
        EXPECT_GE(seen, 1u) << "the rebuilt archive lies in $TMPDIR while the last stage runs";
        // At least one descriptor open there while the directory ends up empty shows the rebuilt
        // archive was held open in TMPDIR; the final count shows it was closed after the run.
        EXPECT_TRUE(fs::is_empty(system.Path())) << "without a name it is never seen there";
        EXPECT_EQ(OpenFilesIn(system.Path()), 0u) << "and it is gone after the run";
    }
}
