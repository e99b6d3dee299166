// The private directory a fuzz target writes into: made once per process with mode 0700,
// removed with everything in it when the process ends, so no input ever touches a shared
// place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace zeko::fuzz {

// The process's own directory, made on first use.
const std::filesystem::path &Workspace();

// Writes the input to name inside the workspace and gives its path.
std::filesystem::path WriteInput(const std::string &name, const uint8_t *data, size_t size);

// Removes everything inside the workspace, leaving the directory itself.
void ClearWorkspace();

}  // namespace zeko::fuzz
