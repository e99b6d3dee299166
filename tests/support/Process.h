// Runs a program the way a shell would, for end-to-end tests of the built binaries.
#pragma once

#include <functional>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zeko::test {

struct ProcessResult {
    int exitCode = -1;  // 128 + signal when a signal ended it
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::map<std::string, std::string> environment;  // added to or replacing the inherited one
    std::vector<std::string> unset;                  // removed from the environment
    std::optional<uint64_t> fileSizeLimit;           // RLIMIT_FSIZE of the child, in bytes
    // Called with each complete line of standard output as it arrives, with the child's pid.
    std::function<void(const std::string &line, int pid)> onLine;
};

ProcessResult RunProcess(const std::vector<std::string> &argv, const ProcessOptions &options = {});

}  // namespace zeko::test
