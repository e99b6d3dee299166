// One archive's repair through the engine, and what came of it.
#pragma once

#include <array>
#include <csignal>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zeko::cli {

class Console;

struct RepairJob {
    std::filesystem::path archive;
    std::filesystem::path output;
    std::optional<std::filesystem::path> tempDir;
    uint16_t language = 1033;
    bool fast = false;
    bool keepMainHeader = false;
    bool volume = false;
    bool solid = false;
    bool encrypted = false;
    std::string password;
};

enum class ItemStatus { Full, Partial, None };

struct ReportRow {
    std::array<std::string, 6> cells;
    uint64_t number = 0;
    uint64_t originalSize = 0;
    uint64_t recoveredSize = 0;
    double ratio = 0;
    ItemStatus status = ItemStatus::None;
};

struct RepairOutcome {
    int32_t result = 0;
    std::optional<uint64_t> itemCount;
    std::array<std::string, 6> columns;
    std::deque<ReportRow> rows;  // grows without moving what it holds
    std::vector<std::string> errors;
    double seconds = 0;
    bool interrupted = false;
    int exitCode = 0;
};

// The signal (SIGINT, SIGTERM or SIGHUP) that asked the program to stop, else 0; the engine
// is asked to stop at its next question.
extern volatile sig_atomic_t g_interrupted;

// How the stop came: "Ctrl-C" or the signal's name.
std::string StopCause();

RepairOutcome RunRepairJob(const RepairJob &job, Console &console);

// The exit status one outcome stands for.
int ExitCodeOf(const RepairOutcome &outcome);

}  // namespace zeko::cli
