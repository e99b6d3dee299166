// A host of the engine for tests: calls RunRepair through the public interface, the way
// the program and the command-line tool do, and records every message it receives.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MessageLog.h"
#include "zeko/engine.h"

namespace zeko::test {

struct RepairSettings {
    uint16_t language = 1033;
    std::optional<std::filesystem::path> tempDir;
    bool fastScan = false;
    bool recreateMainHeader = true;
    bool volume = false;
    bool solid = false;
    bool encrypted = false;
    std::string password;
    bool noOptions = false;  // pass a null options record
};

using ReportRowCells = std::array<std::string, 6>;

class RepairHost {
public:
    int32_t Run(const std::filesystem::path &source, const std::filesystem::path &output,
                const RepairSettings &settings = {});

    bool withoutCallback = false;
    MessageLog log;  // set log.stop to answer the abort questions

    // Texts as UTF-8.
    std::vector<std::string> Texts(uint32_t code) const;
    std::vector<uint64_t> Numbers(uint32_t code) const;
    std::vector<ReportRowCells> ReportRows() const;  // without the header row
    std::optional<uint64_t> ItemCount() const;
    // Codes in order, with consecutive progress and log messages collapsed to one entry.
    std::vector<uint32_t> Outline() const;
};

}  // namespace zeko::test
