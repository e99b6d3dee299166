// Where the password of an encrypted archive comes from: a file, the environment, or the
// terminal without echo. Never the command line, which every user of the machine can read.
#pragma once

#include <optional>
#include <string>

namespace zeko::cli {

// The password, or nothing with error filled.
std::optional<std::string> ObtainPassword(const std::optional<std::string> &passwordFile, std::string &error);

}  // namespace zeko::cli
