/*
 * Tests the recovery report: the status text and ratio derived from an item's original size,
 * recovered size and result code, and the header and row cells sent through the communicator. The
 * message log collects what is sent, so the cells can be read back in order.
 */
#include <gtest/gtest.h>

#include "Communicator.h"
#include "EngineTexts.h"
#include "MessageLog.h"
#include "RecoveryReport.h"
#include "TestFiles.h"

using namespace zeko;

// Zero of zero counts as 100%. Any nonzero result makes a full recovery only partial. Nothing
// recovered out of a nonzero size is not recoverable. A failed output with nothing to recover is
// not recoverable even at 100%.
TEST(RecoveryReport, StatusAndRatio) {
    struct Case {
        uint64_t original, recovered;
        int result;
        const char *ratio;
        uint16_t status;
    };
    const Case cases[] = {
        {1000, 375, 12, "37.50000000%", kTextPartiallyRecoverable},
        {1000, 1000, 0, "100.00000000%", kTextFullyRecoverable},
        {0, 0, 0, "100.00000000%", kTextFullyRecoverable},
        {0, 0, 12, "100.00000000%", kTextPartiallyRecoverable},
        {500, 0, 22, "0.00000000%", kTextNotRecoverable},
        {500, 500, 12, "100.00000000%", kTextPartiallyRecoverable},  // the checksum failed
        {3, 1, 12, "33.33333333%", kTextPartiallyRecoverable},
        // the library passed items that yielded less than their size: a link, short stored data
        {14, 0, 0, "0.00000000%", kTextNotRecoverable},
        {1000, 600, 0, "60.00000000%", kTextPartiallyRecoverable},
        // the output directory could not take the item
        {1000, 512, kResultOutputFailed, "51.20000000%", kTextPartiallyRecoverable},
        {1000, 0, kResultOutputFailed, "0.00000000%", kTextNotRecoverable},
        {0, 0, kResultOutputFailed, "100.00000000%", kTextNotRecoverable},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RecoveryStatusText(c.original, c.recovered, c.result), c.status);
        // The ratio is formatted with eight decimals and a percent sign, e.g. 1 of 3 as
        // 33.33333333%.
        EXPECT_EQ(test::U8(FormatText(u"%-.8f%%", {RecoveryRatio(c.original, c.recovered)})), c.ratio);
    }
}

TEST(RecoveryReport, HeaderAndRowCells) {
    test::MessageLog log;
    CCommunicator comm(&test::MessageLog::Callback, &log);
    SendReportHeader(comm);
    SendReportRow(comm, {3, u"dir/\u00e9t\u00e9.txt", 1000, 375, 12});
    ASSERT_EQ(log.messages.front().code, static_cast<uint32_t>(MSG_REPORT_COLUMNS));
    // The columns message carries the count of header cells, six.
    EXPECT_EQ(log.messages.front().number, 6u);
    std::vector<std::string> cells;
    // The six header cells come first, then the row's: number, name, sizes with " bytes" appended,
    // ratio and status text.
    for (const auto &text : log.Texts(MSG_REPORT_CELL)) cells.push_back(test::U8(text));
    EXPECT_EQ(cells, (std::vector<std::string>{"File No.", "File Name", "Original Size", "Recovered Size", "Recovery Ratio",
                                               "Recoverable Status", "3", "dir/été.txt", "1000 bytes", "375 bytes",
                                               "37.50000000%", "Partially recoverable"}));
}
