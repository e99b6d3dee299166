// Everything zeko-repair prints. On a terminal a live progress line; elsewhere plain lines.
// Errors always go to standard error.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace zeko::cli {

struct RepairOutcome;

class Console {
public:
    // humanOutput is where everything but errors goes: standard output, or standard error
    // when the JSON result takes standard output.
    Console(bool verbose, bool quiet, std::FILE *humanOutput);

    void BeginArchive(const std::string &archive, const std::string &output, size_t index, size_t count);
    void Stage(uint32_t stage);
    void Progress(uint32_t stage, unsigned percent, double seconds, double bytesPerSecond);
    void Log(const std::string &line);
    // Whether Log shows anything, so that a caller can skip making lines nobody sees.
    bool ShowsLog() const { return m_verbose; }
    void Error(const std::string &message);
    void EndArchive(const RepairOutcome &outcome);
    void Summary(const std::string &line);

private:
    void ClearProgress();

    const bool m_verbose;
    const bool m_quiet;
    std::FILE *m_out;
    const bool m_live;  // redraw one progress line in place
    bool m_progressShown = false;
};

// The report as a table with aligned columns.
std::string FormatReportTable(const RepairOutcome &outcome);

}  // namespace zeko::cli
