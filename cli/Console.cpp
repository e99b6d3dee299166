/*
 * Prints everything zeko-repair shows a person. A live progress line is redrawn in place only when
 * the output is a terminal and quiet is off. Every other method first clears that line, so their
 * output starts at column zero. Errors go to standard error after the human output is flushed, and
 * FormatReportTable aligns the report's six columns by their on-screen width.
 */
#include "Console.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "RepairJob.h"
#include "TerminalText.h"
#include "Utf.h"

namespace zeko::cli {
namespace {

constexpr const char *kSeparatorLine = "--------------------------------------------------------";

// Code points in these ranges count as two columns; all others except combining marks count as
// one.
bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Columns a text takes on a terminal: East Asian wide characters take two.
size_t DisplayWidth(const std::string &text) {
    size_t width = 0;
    // Works on UTF-16 and rejoins surrogate pairs. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
    // = 0x1F600, which lies in a wide range and so counts as two columns. A high surrogate at the
    // end counts alone as one column.
    const std::u16string units = Utf8ToUtf16(text);
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size()) c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        if (c >= 0x300 && c <= 0x36F) continue;  // combining marks
        width += IsWide(c) ? 2 : 1;
    }
    return width;
}

std::string Padded(const std::string &text, size_t width) {
    // The min keeps the subtraction from wrapping when text is wider than width; such text is
    // returned unpadded.
    return text + std::string(width - std::min(width, DisplayWidth(text)), ' ');
}

}  // namespace

Console::Console(bool verbose, bool quiet, std::FILE *humanOutput)
    : m_verbose(verbose), m_quiet(quiet), m_out(humanOutput), m_live(!quiet && isatty(fileno(humanOutput))) {}

void Console::ClearProgress() {
    if (!m_progressShown) return;
    // A carriage return plus erase-to-end-of-line removes the progress line.
    std::fputs("\r\x1b[K", m_out);
    m_progressShown = false;
}

void Console::BeginArchive(const std::string &archive, const std::string &output, size_t index, size_t count) {
    if (m_quiet) return;
    if (count > 1) std::fprintf(m_out, "[%zu/%zu] ", index + 1, count);
    std::fprintf(m_out, "Repairing %s into %s\n", EscapeControls(archive).c_str(), EscapeControls(output).c_str());
}

void Console::Stage(uint32_t stage) {
    // On a live terminal the stage number appears inside the progress line instead.
    if (m_quiet || m_live) return;
    std::fprintf(m_out, "Stage %u of 3\n", stage);
    std::fflush(m_out);
}

void Console::Progress(uint32_t stage, unsigned percent, double seconds, double bytesPerSecond) {
    if (!m_live) return;
    std::fprintf(m_out, "\r\x1b[KStage %u of 3 : %3u%%  %6.1f s", stage, percent, seconds);
    // A rate of 0 means none is known, and the column is left out. MB here is 10^6 bytes.
    if (bytesPerSecond > 0) std::fprintf(m_out, "  %8.1f MB/s", bytesPerSecond / 1e6);
    std::fflush(m_out);
    m_progressShown = true;
}

void Console::Log(const std::string &line) {
    if (!m_verbose) return;
    ClearProgress();
    // "-" prints a separator rule. Other lines are escaped but keep their line breaks.
    std::fprintf(m_out, "%s\n", line == "-" ? kSeparatorLine : EscapeControls(line, true).c_str());
}

void Console::Error(const std::string &message) {
    ClearProgress();
    // Flushing the buffered human output first keeps it ahead of the error when both streams share
    // a terminal.
    std::fflush(m_out);
    std::fprintf(stderr, "zeko-repair: %s\n", EscapeControls(message, true).c_str());
}

void Console::EndArchive(const RepairOutcome &outcome) {
    ClearProgress();
    if (m_quiet) return;
    if (!outcome.rows.empty()) std::fputs(FormatReportTable(outcome).c_str(), m_out);
    std::fprintf(m_out, "%llu item(s) listed in %.1f s%s\n\n",
                 static_cast<unsigned long long>(outcome.itemCount.value_or(0)), outcome.seconds,
                 outcome.interrupted ? (", stopped by " + StopCause()).c_str() : "");
    std::fflush(m_out);
}

void Console::Summary(const std::string &line) {
    ClearProgress();
    std::fprintf(m_out, "%s\n", line.c_str());
    std::fflush(m_out);
}

std::string FormatReportTable(const RepairOutcome &outcome) {
    const auto escaped = [](const std::array<std::string, 6> &cells) {
        std::array<std::string, 6> shown;
        for (size_t i = 0; i < 6; ++i) shown[i] = EscapeControls(cells[i]);
        return shown;
    };
    // Widths are measured on the escaped cells, because escaping lengthens text: an ESC byte
    // prints as "\033", which is four columns.
    std::array<size_t, 6> widths{};
    const auto measure = [&](const std::array<std::string, 6> &cells) {
        for (size_t i = 0; i < 6; ++i) widths[i] = std::max(widths[i], DisplayWidth(cells[i]));
    };
    measure(escaped(outcome.columns));
    for (const auto &row : outcome.rows) measure(escaped(row.cells));

    std::string table;
    const auto line = [&](const std::array<std::string, 6> &cells) {
        std::string text;
        // Two spaces separate the columns. The last column is not padded, so no line ends in
        // spaces.
        for (size_t i = 0; i < 6; ++i) text += i + 1 < 6 ? Padded(cells[i], widths[i]) + "  " : cells[i];
        table += text + "\n";
    };
    line(escaped(outcome.columns));
    for (const auto &row : outcome.rows) line(escaped(row.cells));
    return table;
}

}  // namespace zeko::cli
