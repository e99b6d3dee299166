/*
 * Runs one archive through CallEngine and turns the engine's callbacks into a RepairOutcome and
 * console output. Session converts the job into UTF-16 strings and an options struct, then passes
 * its static Callback with itself as userData. Callback routes each message code to progress, log,
 * error, item-count or report-cell handling. Report cells arrive one at a time and are assembled
 * into headings and rows. ExitCodeOf then maps the rows to an exit status. The engine stops when a
 * MSG_QUERY_ABORT callback finds g_interrupted set.
 */
#include "RepairJob.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "CallEngine.h"
#include "CommandLine.h"
#include "Console.h"
#include "EngineTexts.h"
#include "Utf.h"

namespace zeko::cli {

volatile sig_atomic_t g_interrupted = 0;

// Both SIGINT and 0 are shown as "Ctrl-C".
std::string StopCause() {
    switch (g_interrupted) {
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "Ctrl-C";
    }
}

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads the first run of digits: "#1,234" gives 1, because from_chars stops at the comma. Text
// with no digit, or a number too large for uint64_t, gives 0.
uint64_t FirstNumberIn(const std::string &text) {
    const size_t digit = text.find_first_of("0123456789");
    uint64_t value = 0;
    if (digit != std::string::npos) std::from_chars(text.data() + digit, text.data() + text.size(), value);
    return value;
}

// Parses from the first character, so a cell that does not begin with a number gives 0.
double RatioOf(const std::string &text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The status texts come in the repair's language; compare them with the engine's own.
ItemStatus StatusOf(const std::string &text) {
    // Any text that matches neither of the two counts as Partial.
    if (text == Utf16ToUtf8(LoadEngineText(kTextFullyRecoverable))) return ItemStatus::Full;
    if (text == Utf16ToUtf8(LoadEngineText(kTextNotRecoverable))) return ItemStatus::None;
    return ItemStatus::Partial;
}

class Session {
public:
    Session(const RepairJob &job, Console &console)
        : m_job(job), m_console(console), m_sourceSize(SourceSize(job.archive)) {}

    RepairOutcome Run() {
        const std::u16string source = Utf8ToUtf16(m_job.archive.string());
        const std::u16string output = Utf8ToUtf16(m_job.output.string());
        const std::u16string tempDir = m_job.tempDir ? Utf8ToUtf16(m_job.tempDir->string()) : u"";
        const std::u16string password = Utf8ToUtf16(m_job.password);
        const auto flag = [](bool on) { return on ? ZEKO_TRUE : ZEKO_FALSE; };
        // The engine is given the inverse of keepMainHeader.
        const TOptionsStruct options{m_job.language,   tempDir.c_str(),           flag(m_job.fast),
                                     flag(!m_job.keepMainHeader), flag(m_job.volume), flag(m_job.solid),
                                     flag(m_job.encrypted), password.c_str()};
        // Both clocks must be set before the engine's first callback, because ShowProgress reads
        // them.
        m_start = m_stageStart = Clock::now();
        m_outcome.result = CallEngine(source.c_str(), &options, 0, output.c_str(), &Callback, this);
        m_outcome.seconds = SecondsSince(m_start);
        // Must be set before ExitCodeOf is called, since ExitCodeOf reads it.
        m_outcome.interrupted = g_interrupted != 0;
        m_outcome.exitCode = ExitCodeOf(m_outcome);
        return std::move(m_outcome);  // the rows of a large archive are not copied
    }

private:
    static uint64_t SourceSize(const std::filesystem::path &path) {
        std::error_code ignored;
        const auto size = std::filesystem::file_size(path, ignored);
        // A size that cannot be read gives 0, which later hides the throughput figure.
        return ignored ? 0 : size;
    }

    static std::string Text(uintptr_t argument) {
        std::string text = Utf16ToUtf8(reinterpret_cast<const char16_t *>(argument));
        // Turns CRLF into LF: "a\r\nb" becomes "a\nb". The search resumes at the same index
        // because the erase moved the LF there.
        for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
        return text;
    }

    // The type of argument's target depends on code. Returning -1 to MSG_QUERY_ABORT once a signal
    // has been recorded asks the engine to stop; every other message returns 0.
    static int32_t Callback(uint32_t code, uintptr_t argument, void *userData) {
        auto &self = *static_cast<Session *>(userData);
        switch (code) {
            case MSG_QUERY_ABORT: return g_interrupted ? -1 : 0;
            case MSG_STAGE:
                self.m_stage = *reinterpret_cast<const uint32_t *>(argument);
                self.m_stageStart = Clock::now();
                self.m_console.Stage(self.m_stage);
                break;
            case MSG_PROGRESS: self.ShowProgress(*reinterpret_cast<const uint8_t *>(argument)); break;
            case MSG_LOG:
                // Skips converting log text that would not be shown.
                if (self.m_console.ShowsLog()) self.m_console.Log(Text(argument));
                break;
            case MSG_ERROR:
                self.m_outcome.errors.push_back(Text(argument));
                // The error is kept in the outcome and also printed at once, prefixed with the
                // archive path.
                self.m_console.Error(self.m_job.archive.string() + ": " + self.m_outcome.errors.back());
                break;
            case MSG_REPORT_CELL: self.AddCell(Text(argument)); break;
            case MSG_ITEM_COUNT: self.m_outcome.itemCount = *reinterpret_cast<const uint64_t *>(argument); break;
            default: break;  // the start, the data ticks, the column count, the box for an error shown already
        }
        return 0;
    }

    void ShowProgress(unsigned percent) {
        // Progress that arrives before the first stage message is ignored.
        if (m_stage == 0) return;
        const double stageSeconds = SecondsSince(m_stageStart);
        // Throughput means something while the source is scanned.
        const double bytesPerSecond =
            m_stage == 1 && stageSeconds > 0 ? static_cast<double>(m_sourceSize) * percent / 100.0 / stageSeconds : 0;
        m_console.Progress(m_stage, percent, SecondsSince(m_start), bytesPerSecond);
    }

    // Rows are put together as their cells arrive, so that an archive of many items holds
    // each cell once.
    void AddCell(std::string cell) {
        // The first six cells are the column headings; after that, every six cells make a row.
        if (m_columnsSeen < m_outcome.columns.size()) {
            m_outcome.columns[m_columnsSeen++] = std::move(cell);
            return;
        }
        m_row.cells[m_cellsSeen++] = std::move(cell);
        if (m_cellsSeen < m_row.cells.size()) return;
        m_cellsSeen = 0;
        // Cells 0, 2, 3, 4 and 5 are parsed into the number, the original and recovered sizes, the
        // ratio and the status. Cell 1 stays text only.
        m_row.number = FirstNumberIn(m_row.cells[0]);
        m_row.originalSize = FirstNumberIn(m_row.cells[2]);
        m_row.recoveredSize = FirstNumberIn(m_row.cells[3]);
        m_row.ratio = RatioOf(m_row.cells[4]);
        m_row.status = StatusOf(m_row.cells[5]);
        m_outcome.rows.push_back(std::move(m_row));
        // Reset after the move, so the next row starts empty.
        m_row = {};
    }

    const RepairJob &m_job;
    Console &m_console;
    const uint64_t m_sourceSize;
    RepairOutcome m_outcome;
    size_t m_columnsSeen = 0;
    ReportRow m_row;
    size_t m_cellsSeen = 0;
    uint32_t m_stage = 0;
    Clock::time_point m_start, m_stageStart;
};

}  // namespace

RepairOutcome RunRepairJob(const RepairJob &job, Console &console) {
    g_wLangID = job.language;  // the status texts to compare with
    return Session(job, console).Run();
}

int ExitCodeOf(const RepairOutcome &outcome) {
    // The status is 128 plus the signal number: SIGINT 2 gives 130, SIGTERM 15 gives 143, SIGHUP 1
    // gives 129. SIGINT is used when no signal was recorded.
    if (outcome.interrupted) return 128 + (g_interrupted ? g_interrupted : SIGINT);
    // A zero engine result, or no rows at all, counts as nothing recovered.
    if (outcome.result == 0 || outcome.rows.empty()) return kExitNothingRecovered;
    const auto count = [&](ItemStatus status) {
        return std::count_if(outcome.rows.begin(), outcome.rows.end(), [&](const ReportRow &r) { return r.status == status; });
    };
    // A mix such as 3 Full and 1 None gives 1. Only rows that are all None give 2.
    if (count(ItemStatus::Full) == static_cast<std::ptrdiff_t>(outcome.rows.size())) return kExitAllRecovered;
    if (count(ItemStatus::None) == static_cast<std::ptrdiff_t>(outcome.rows.size())) return kExitNothingRecovered;
    return kExitSomeNotRecovered;
}

}  // namespace zeko::cli
