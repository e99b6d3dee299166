// The options of zeko-repair and their parsing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeko::cli {

constexpr int kExitAllRecovered = 0;
constexpr int kExitSomeNotRecovered = 1;
constexpr int kExitNothingRecovered = 2;
constexpr int kExitUsage = 64;

struct CommandLine {
    std::vector<std::string> archives;
    std::optional<std::string> output;      // -o: the output directory of the one archive
    std::optional<std::string> outputRoot;  // one NAME_recovered directory per archive below it
    bool fast = false;
    bool keepMainHeader = false;
    bool volume = false;
    bool solid = false;
    bool encrypted = false;
    std::optional<std::string> passwordFile;
    std::optional<std::string> tempDir;
    std::optional<uint16_t> language;
    bool verbose = false;
    bool quiet = false;
    std::optional<std::string> json;  // a file, or "-" for standard output
    bool help = false;
    bool version = false;
};

// Parses argv; on a usage error returns nothing and fills error.
std::optional<CommandLine> ParseCommandLine(int argc, char **argv, std::string &error);

std::string HelpText();

}  // namespace zeko::cli
