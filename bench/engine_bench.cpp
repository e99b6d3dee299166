// Throughput of the building blocks the scanner runs at every byte of a source.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "FileEx.h"
#include "RARDefs5.h"
#include "Utf.h"

using namespace zeko;
using namespace zeko::nsRARDefs5;

namespace {

constexpr size_t kSourceSize = 64u << 20;

// One file of random bytes for the whole run, removed at exit; it stays in the page cache.
const std::u16string &RandomSource() {
    static const std::u16string path = [] {
        std::string name = (std::filesystem::temp_directory_path() / "zeko-bench-XXXXXX").string();
        const int fd = mkstemp(name.data());
        std::vector<uint8_t> bytes(kSourceSize);
        std::mt19937_64 random(42);
        for (size_t i = 0; i < bytes.size(); i += 8) {
            const uint64_t value = random();
            std::memcpy(bytes.data() + i, &value, 8);
        }
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
        close(fd);
        static const std::string removeAtExit = name;
        std::atexit([] { std::remove(removeAtExit.c_str()); });
        return Utf8ToUtf16(name);
    }();
    return path;
}

void OpenSource(CFileEx &file) {
    if (!file.Open(RandomSource(), OpenMode::ReadDenyWrite, nullptr)) std::abort();
}

void BM_OneByteReads(benchmark::State &state) {
    for (auto _ : state) {
        CFileEx file;
        OpenSource(file);
        uint8_t byte;
        uint64_t sum = 0;
        while (file.Read(&byte, 1) == 1) sum += byte;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSourceSize));
}

// The scanner's inner loop: both readers at every offset.
void BM_HeaderReadersAtEveryOffset(benchmark::State &state) {
    for (auto _ : state) {
        CFileEx file;
        OpenSource(file);
        CMainHead main;
        CFileHead head;
        size_t accepted = 0;
        for (uint64_t start = 0;; ++start) {
            file.Seek(static_cast<int64_t>(start), kSeekBegin);
            const HeadResult mainResult = ReadMainHead(file, main);
            file.Seek(static_cast<int64_t>(start), kSeekBegin);
            const HeadResult fileResult = ReadFileHead(head, file);
            if (mainResult == HEAD_SHORT && fileResult == HEAD_SHORT) break;
            accepted += (mainResult == HEAD_OK) + (fileResult == HEAD_OK);
        }
        benchmark::DoNotOptimize(accepted);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSourceSize));
}

}  // namespace

BENCHMARK(BM_OneByteReads)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_HeaderReadersAtEveryOffset)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
