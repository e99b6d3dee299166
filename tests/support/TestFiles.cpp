/*
 * Helpers for tests that tie files, environment variables and processes to an object's lifetime.
 * TempDir makes a unique directory and deletes it with its contents, ScopedEnvironment restores a
 * variable, and WriterProcess keeps a child holding a file open for writing until it is destroyed.
 * Free functions read and write whole files, compute zlib's CRC-32, convert between UTF-8 and
 * UTF-16, find the sample corpus and parse its manifest.
 */
#include "TestFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Utf.h"

namespace zeko::test {

TempDir::TempDir() {
    // mkdtemp rewrites the trailing XXXXXX in place, so the string's own buffer is passed and then
    // becomes the path.
    std::string pattern = (std::filesystem::temp_directory_path() / "zeko-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Owner permissions on the directory are added back first, in case a test removed them, so
    // that remove_all can proceed. Errors are only collected, so the destructor does not throw.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

void WriteBytes(const std::filesystem::path &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

uint32_t Crc32Of(const Bytes &bytes) {
    return static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

Bytes ReadBytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    // Reads to end of file, so the result is the whole file.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::u16string U16(const std::filesystem::path &path) { return Utf8ToUtf16(path.string()); }
std::u16string U16(const std::string &utf8) { return Utf8ToUtf16(utf8); }
std::u16string U16(const char *utf8) { return Utf8ToUtf16(utf8); }
std::string U8(std::u16string_view text) { return Utf16ToUtf8(text); }

std::optional<std::filesystem::path> CorpusDir() {
    const char *configured = std::getenv("ZEKO_CORPUS");
    // An unset or empty ZEKO_CORPUS falls back to the built-in default. The directory is accepted
    // only if it has an intact subfolder.
    const std::filesystem::path dir = configured && *configured ? configured : ZEKO_DEFAULT_CORPUS_DIR;
    if (!std::filesystem::is_directory(dir / "intact")) return std::nullopt;
    return std::filesystem::canonical(dir);
}

ScopedEnvironment::ScopedEnvironment(const char *name, const char *value) : m_name(name) {
    // The old value is copied now, because setenv may invalidate the pointer getenv returned.
    if (const char *old = std::getenv(name)) m_old = old;
    value ? setenv(name, value, 1) : unsetenv(name);
}

// A variable that was absent before the scope is removed again, not left set to an empty value.
ScopedEnvironment::~ScopedEnvironment() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }

bool LeasesPermitted(const std::filesystem::path &file) {
    const int probe = open(file.c_str(), O_RDONLY);
    // A successful lease is released at once, so the probe leaves no lease behind.
    const bool permitted = probe >= 0 && fcntl(probe, F_SETLEASE, F_RDLCK) == 0;
    if (permitted) fcntl(probe, F_SETLEASE, F_UNLCK);
    if (probe >= 0) close(probe);
    return permitted;
}

WriterProcess::WriterProcess(const std::filesystem::path &file) {
    // The child reports through ready whether it opened the file, then blocks reading release
    // until the destructor writes to it.
    int ready[2], release[2];
    // If pipe fails, no child starts and Holding stays false.
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
        const int fd = open(file.c_str(), O_WRONLY);
        char c = fd >= 0 ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        // _exit ends the child without running exit handlers or flushing streams inherited from
        // the test process.
        _exit(0);
    }
    char c = 0;
    // Holding is true only when a child exists and answered 'y'.
    m_holding = m_pid > 0 && read(ready[0], &c, 1) == 1 && c == 'y';
    for (int fd : {ready[0], ready[1], release[0]}) close(fd);
    m_release = release[1];
}

WriterProcess::~WriterProcess() {
    if (m_release >= 0) {
        (void)!write(m_release, "x", 1);
        close(m_release);
    }
    if (m_pid > 0) waitpid(m_pid, nullptr, 0);
}

std::vector<ManifestEntry> ReadManifest(const std::filesystem::path &corpus) {
    std::ifstream in(corpus / "manifest.tsv");
    std::vector<ManifestEntry> entries;
    std::string line;
    std::getline(in, line);  // column titles
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        // Lines without exactly five tab-separated fields are skipped. The size is read as decimal
        // and the CRC as hexadecimal.
        if (fields.size() != 5) continue;
        entries.push_back({fields[0], fields[1], fields[2], std::stoull(fields[3]),
                           static_cast<uint32_t>(std::stoul(fields[4], nullptr, 16))});
    }
    return entries;
}

}  // namespace zeko::test
