/*
 * Keeps one temporary directory per process for fuzz inputs. Workspace creates it on its first
 * call through a function-local static Owner, whose destructor removes the directory and its
 * contents at exit. WriteInput and ClearWorkspace both reach it through Workspace.
 */
#include "FuzzWorkspace.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <system_error>

namespace zeko::fuzz {
namespace {

std::filesystem::path MakeWorkspace() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / "zeko-fuzz-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the directory with mode 0700; if it fails,
    // the process ends.
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

struct Owner {
    std::filesystem::path path = MakeWorkspace();
    ~Owner() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::filesystem::path &Workspace() {
    static Owner owner;
    return owner.path;
}

std::filesystem::path WriteInput(const std::string &name, const uint8_t *data, size_t size) {
    const std::filesystem::path path = Workspace() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    out.close();
    // The stream is checked after close, so a failed flush of buffered data is also caught.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
    return path;
}

void ClearWorkspace() {
    for (const auto &entry : std::filesystem::directory_iterator(Workspace())) std::filesystem::remove_all(entry.path());
}

}  // namespace zeko::fuzz
