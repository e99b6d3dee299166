// Files and folders for tests: a temporary directory that cleans up after itself, whole-file
// reads and writes, and the sample corpus.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "RarFixture.h"

namespace zeko::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &Path() const { return m_path; }
    std::filesystem::path operator/(const std::string &name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

void WriteBytes(const std::filesystem::path &path, const Bytes &bytes);
// The CRC-32 the archives and the corpus manifests use.
uint32_t Crc32Of(const Bytes &bytes);
Bytes ReadBytes(const std::filesystem::path &path);

std::u16string U16(const std::filesystem::path &path);
std::u16string U16(const std::string &utf8);
std::u16string U16(const char *utf8);
std::string U8(std::u16string_view text);

// The sample corpus: $ZEKO_CORPUS, else ../shared/corpus beside the project; nothing when
// neither exists.
std::optional<std::filesystem::path> CorpusDir();

// Sets (or, with null, removes) an environment variable for the length of a scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char *name, const char *value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *m_name;
    std::optional<std::string> m_old;
};

// Whether a read lease can be taken on the file here (the engine's check for another process
// writing it rests on leases).
bool LeasesPermitted(const std::filesystem::path &file);

// Another process that holds a file open for writing for as long as this object lives.
class WriterProcess {
public:
    explicit WriterProcess(const std::filesystem::path &file);
    ~WriterProcess();
    WriterProcess(const WriterProcess &) = delete;
    WriterProcess &operator=(const WriterProcess &) = delete;

    bool Holding() const { return m_holding; }

private:
    int m_pid = -1;
    int m_release = -1;
    bool m_holding = false;
};

// One item of the corpus manifest: an item that extracts intact from its archive.
struct ManifestEntry {
    std::string archive;  // multi-volume sets by their first volume
    std::string password;
    std::string item;     // with '/' between directories
    uint64_t size;
    uint32_t crc;
};

std::vector<ManifestEntry> ReadManifest(const std::filesystem::path &corpus);

// Use at the top of a test that needs the corpus.
#define ZEKO_REQUIRE_CORPUS(variable)                                                              \
    const auto variable##Optional = ::zeko::test::CorpusDir();                                     \
    if (!variable##Optional) GTEST_SKIP() << "sample corpus not found (set ZEKO_CORPUS or place " \
                                             "it at ../shared/corpus)";                            \
    const std::filesystem::path variable = *variable##Optional

}  // namespace zeko::test
