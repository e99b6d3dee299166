// Inputs for the comparison with other tools, and the count of what each got back.
//   bench_archives make DIR SIZE_MIB [rar5]
//                                      writes intact.rar, the damaged copies and manifest.tsv,
//                                      in the RAR 1.5-4.x format or in RAR 5.0
//   bench_archives make-many DIR COUNT writes many.rar, COUNT stored items of 1 KiB
//   bench_archives count MANIFEST DIR  prints how many items DIR holds intact
//   bench_archives recovered MANIFEST DIR
//                                      prints how many items DIR holds intact and their bytes
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "Rar5Fixture.h"
#include "RarFixture.h"

using namespace zeko::test;
namespace fs = std::filesystem;

namespace {

void Save(const fs::path &path, const Bytes &bytes, size_t length) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(length));
}

uint32_t Crc(const Bytes &bytes) { return static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size()))); }

// The same items as an archive of either format.
FixtureArchive StoredArchiveOf(const std::vector<FixtureItem> &items, bool rar5) {
    if (!rar5) return StoredArchive(items);
    std::vector<Rar5Item> items5;
    for (const FixtureItem &item : items) items5.push_back({item.name, item.data});
    return Rar5StoredArchive(items5);
}

int Make(const fs::path &dir, size_t mebibytes, bool rar5) {
    fs::create_directories(dir);
    // Items of 64 KiB to 4 MiB of incompressible data, the way archived media look.
    std::mt19937_64 random(2026);
    Bytes noise(8u << 20);
    for (auto &b : noise) b = static_cast<uint8_t>(random());
    std::vector<FixtureItem> items;
    std::ofstream manifest(dir / "manifest.tsv");
    for (size_t total = 0, i = 0; total < (mebibytes << 20); ++i) {
        FixtureItem item;
        item.name = "set" + std::to_string(i % 16) + "/item" + std::to_string(i) + ".bin";
        const size_t length = (64u << 10) + random() % (4u << 20);
        const size_t offset = random() % (noise.size() - length);
        item.data.assign(noise.begin() + static_cast<std::ptrdiff_t>(offset),
                         noise.begin() + static_cast<std::ptrdiff_t>(offset + length));
        item.data[0] = static_cast<uint8_t>(i);
        manifest << item.name << '\t' << item.data.size() << '\t' << Crc(item.data) << '\n';
        total += length;
        items.push_back(std::move(item));
    }
    FixtureArchive archive = StoredArchiveOf(items, rar5);
    Save(dir / "intact.rar", archive.bytes, archive.bytes.size());

    Bytes damaged = archive.bytes;
    std::fill_n(damaged.begin(), archive.headerOffsets[0], 0);
    Save(dir / "destroyed-start.rar", damaged, damaged.size());

    damaged = archive.bytes;
    damaged[archive.headerOffsets[items.size() / 2] + 8] ^= 0x40;
    Save(dir / "broken-header.rar", damaged, damaged.size());

    Save(dir / "truncated-end.rar", archive.bytes, archive.dataOffsets.back() + items.back().data.size() / 2);
    std::printf("%zu items, %zu bytes\n", items.size(), archive.bytes.size());
    return 0;
}

// count stored items of 1 KiB each, for the cost of an item rather than of its bytes.
int MakeMany(const fs::path &dir, size_t count) {
    fs::create_directories(dir);
    std::vector<FixtureItem> items;
    items.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        items.push_back(PatternItem("d" + std::to_string(i % 100) + "/item" + std::to_string(i) + ".txt", 1024,
                                    static_cast<uint32_t>(i)));
    }
    const FixtureArchive archive = StoredArchive(items);
    Save(dir / "many.rar", archive.bytes, archive.bytes.size());
    std::printf("%zu items, %zu bytes\n", items.size(), archive.bytes.size());
    return 0;
}

// How many items of a manifest (name, size, CRC-32 per line) DIR holds intact, and their bytes.
std::pair<size_t, uint64_t> Intact(const fs::path &manifestPath, const fs::path &dir) {
    std::ifstream manifest(manifestPath);
    size_t intact = 0;
    uint64_t bytes = 0;
    for (std::string line; std::getline(manifest, line);) {
        std::istringstream fields(line);
        std::string name;
        uint64_t size = 0;
        uint32_t crc = 0;
        std::getline(fields, name, '\t');
        fields >> size >> crc;
        std::ifstream in(dir / name, std::ios::binary);
        if (!in) continue;
        const Bytes content((std::istreambuf_iterator<char>(in)), {});
        if (content.size() == size && Crc(content) == crc) {
            ++intact;
            bytes += size;
        }
    }
    return {intact, bytes};
}

int Count(const fs::path &manifestPath, const fs::path &dir) {
    std::printf("%zu\n", Intact(manifestPath, dir).first);
    return 0;
}

int Recovered(const fs::path &manifestPath, const fs::path &dir) {
    const auto [items, bytes] = Intact(manifestPath, dir);
    std::printf("%zu %llu\n", items, static_cast<unsigned long long>(bytes));
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "make" && (argc == 4 || (argc == 5 && argv[4] == std::string("rar5")))) {
        return Make(argv[2], std::strtoull(argv[3], nullptr, 10), argc == 5);
    }
    if (command == "make-many" && argc == 4) return MakeMany(argv[2], std::strtoull(argv[3], nullptr, 10));
    if (command == "count" && argc == 4) return Count(argv[2], argv[3]);
    if (command == "recovered" && argc == 4) return Recovered(argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s make DIR SIZE_MIB [rar5] | make-many DIR COUNT | count MANIFEST DIR | recovered MANIFEST DIR\n", argv[0]);
    return 2;
}
