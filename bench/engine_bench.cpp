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

#include "Communicator.h"
#include "FileEx.h"
#include "RARDefs5.h"
#include "RarFixture.h"
#include "Scanner.h"
#include "Utf.h"

using namespace zeko;
using namespace zeko::nsRARDefs5;

namespace {

// Each benchmark reports this many bytes per iteration.
constexpr size_t kSourceSize = 64u << 20;

// The fixed seed gives the same bytes in every run; a tail of fewer than 8 bytes would stay zero.
std::vector<uint8_t> RandomBytes(size_t size) {
    std::vector<uint8_t> bytes(size);
    std::mt19937_64 random(42);
    for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        const uint64_t value = random();
        std::memcpy(bytes.data() + i, &value, 8);
    }
    return bytes;
}

// A stored archive of many items whose data look like compressed data.
std::vector<uint8_t> StoredArchiveBytes(size_t size) {
    std::vector<zeko::test::FixtureItem> items;
    const std::vector<uint8_t> noise = RandomBytes(1u << 20);
    for (size_t total = 0, i = 0; total < size; ++i) {
        zeko::test::FixtureItem item;
        item.name = "dir/item" + std::to_string(i) + ".bin";
        // Lengths run from 40000 to 239999 bytes, for example 40000 for i = 0 and 47919 for i = 1,
        // always under the 1 MiB of noise.
        const size_t length = std::min<size_t>(noise.size(), 40000 + (i * 7919) % 200000);
        item.data.assign(noise.begin(), noise.begin() + static_cast<std::ptrdiff_t>(length));
        // The first byte differs per item, so no two items carry identical data.
        item.data[0] = static_cast<uint8_t>(i);
        total += length;
        items.push_back(std::move(item));
    }
    return zeko::test::StoredArchive(items).bytes;
}

// A file written once for the whole run and removed at exit; it stays in the page cache.
std::u16string WriteSource(const std::vector<uint8_t> &bytes) {
    std::string name = (std::filesystem::temp_directory_path() / "zeko-bench-XXXXXX").string();
    // mkstemp replaces the XXXXXX in place, so name then holds the real path.
    const int fd = mkstemp(name.data());
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    close(fd);
    static std::vector<std::string> removeAtExit;
    // Registers the cleanup once, on the first file written; later files only add their names.
    if (removeAtExit.empty()) std::atexit([] { for (const auto &path : removeAtExit) std::remove(path.c_str()); });
    removeAtExit.push_back(name);
    return Utf8ToUtf16(name);
}

const std::u16string &RandomSource() {
    // A function-local static, so the file is written on first use and shared by every benchmark
    // and iteration.
    static const std::u16string path = WriteSource(RandomBytes(kSourceSize));
    return path;
}

const std::u16string &StoredArchiveSource() {
    static const std::u16string path = WriteSource(StoredArchiveBytes(kSourceSize));
    return path;
}

void OpenSource(CFileEx &file, const std::u16string &path = RandomSource()) {
    if (!file.Open(path, OpenMode::ReadDenyWrite, nullptr)) std::abort();
}

// Answers like a host: the abort question from a flag, everything else ignored.
int32_t HostCallback(uint32_t code, uintptr_t, void *userData) {
    // Since BM_Scan never sets its flag, the abort question is always answered 0 and every scan
    // runs to the end.
    return code == MSG_QUERY_ABORT && *static_cast<const volatile bool *>(userData) ? -1 : 0;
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
            // Each reader is started from the same offset, since the first one moves the file
            // position.
            file.Seek(static_cast<int64_t>(start), kSeekBegin);
            const HeadResult mainResult = ReadMainHead(file, main);
            file.Seek(static_cast<int64_t>(start), kSeekBegin);
            const HeadResult fileResult = ReadFileHead(head, file);
            // The walk stops at the first offset where neither reader has enough bytes left.
            if (mainResult == HEAD_SHORT && fileResult == HEAD_SHORT) break;
            accepted += (mainResult == HEAD_OK) + (fileResult == HEAD_OK);
        }
        benchmark::DoNotOptimize(accepted);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSourceSize));
}

// Stage 1 on a page-cached source, with a host callback answering every question, on one
// thread or with helpers listing candidates ahead on every core (timed by the clock).
void BM_Scan(benchmark::State &state, const std::u16string &(*source)(), bool fastScan, ScanLookAhead::Mode mode) {
    for (auto _ : state) {
        CFileEx file;
        OpenSource(file, source());
        bool stop = false;
        CCommunicator comm(&HostCallback, &stop);
        ScanResult result;
        ScanArchive(file, comm, fastScan, result, {}, {mode, {}});
        benchmark::DoNotOptimize(result.headers.size());
        // The number of headers found, reported beside the timing so runs can be compared for the
        // same result.
        state.counters["items"] = static_cast<double>(result.headers.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSourceSize));
}

}  // namespace

constexpr auto kOneThread = ScanLookAhead::Mode::Off;
constexpr auto kEveryCore = ScanLookAhead::Mode::Automatic;
// Real time is used because the look-ahead modes run work on other threads that CPU time of this
// thread would miss.
BENCHMARK_CAPTURE(BM_Scan, random_normal, RandomSource, false, kOneThread)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_Scan, random_fast, RandomSource, true, kOneThread)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_Scan, stored_archive_normal, StoredArchiveSource, false, kOneThread)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_Scan, stored_archive_fast, StoredArchiveSource, true, kOneThread)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_Scan, random_normal_every_core, RandomSource, false, kEveryCore)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_Scan, random_fast_every_core, RandomSource, true, kEveryCore)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_Scan, stored_archive_normal_every_core, StoredArchiveSource, false, kEveryCore)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_OneByteReads)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_HeaderReadersAtEveryOffset)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
