// Inputs for the comparison with other tools, and the count of what each got back.
//   bench_archives make DIR SIZE_MIB [rar5]
//                                      writes intact.rar, the damaged copies and manifest.tsv,
//                                      in the RAR 1.5-4.x format or in RAR 5.0
//   bench_archives make-many DIR COUNT [rar5]
//                                      writes many.rar, COUNT stored items of 1 KiB, and
//                                      manifest.tsv
//   bench_archives make-compressed DIR SIZE_MIB CORPUS_DIR [rar5]
//                                      writes compressed.rar and manifest.tsv: renamed copies
//                                      of the compressed items of the archives in CORPUS_DIR
//                                      that unpack to SIZE_MIB at most
//   bench_archives count MANIFEST DIR  prints how many items DIR holds intact
//   bench_archives recovered MANIFEST DIR
//                                      prints how many items DIR holds intact and their bytes
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "CorpusItems.h"
#include "Rar5Fixture.h"
#include "RarFixture.h"

using namespace zeko::test;
using zeko::bench::CorpusItem;
namespace fs = std::filesystem;

namespace {

void Write(std::ostream &out, const Bytes &bytes, size_t length) {
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(length));
}

void Save(const fs::path &path, const Bytes &bytes, size_t length) {
    std::ofstream out(path, std::ios::binary);
    Write(out, bytes, length);
}

Bytes Load(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
}

uint32_t Crc(const Bytes &bytes) { return static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size()))); }

// One line of a manifest, what Intact checks a directory against.
void List(std::ostream &manifest, const std::string &name, uint64_t size, uint32_t crc) {
    manifest << name << '\t' << size << '\t' << crc << '\n';
}

// The same items as an archive of either format.
FixtureArchive StoredArchiveOf(const std::vector<FixtureItem> &items, bool rar5, bool endHeader = true) {
    if (!rar5) return StoredArchive(items, {.endBlock = endHeader});
    std::vector<Rar5Item> items5;
    for (const FixtureItem &item : items) items5.push_back({item.name, item.data});
    return Rar5StoredArchive(items5, {.endHeader = endHeader});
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
        List(manifest, item.name, item.data.size(), Crc(item.data));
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
int MakeMany(const fs::path &dir, size_t count, bool rar5) {
    fs::create_directories(dir);
    std::vector<FixtureItem> items;
    items.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        items.push_back(PatternItem("d" + std::to_string(i % 100) + "/item" + std::to_string(i) + ".txt", 1024,
                                    static_cast<uint32_t>(i)));
    }
    const FixtureArchive archive = StoredArchiveOf(items, rar5);
    Save(dir / "many.rar", archive.bytes, archive.bytes.size());
    std::ofstream manifest(dir / "manifest.tsv");
    for (const FixtureItem &item : items) List(manifest, item.name, item.data.size(), Crc(item.data));
    std::printf("%zu items, %zu bytes\n", items.size(), archive.bytes.size());
    return 0;
}

// Marker or signature and main header of an empty archive, and its end header.
std::pair<Bytes, Bytes> EmptyArchive(bool rar5) {
    const Bytes open = StoredArchiveOf({}, rar5, false).bytes;
    const Bytes whole = StoredArchiveOf({}, rar5).bytes;
    return {open, Bytes(whole.begin() + static_cast<std::ptrdiff_t>(open.size()), whole.end())};
}

std::vector<CorpusItem> CompressedItemsIn(const fs::path &corpus, bool rar5) {
    std::vector<fs::path> files;
    for (const auto &entry : fs::directory_iterator(corpus)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<CorpusItem> items;
    for (const fs::path &file : files) {
        for (CorpusItem &item : zeko::bench::CompressedItems(Load(file), rar5)) {
            if (item.unpackedSize > 0) items.push_back(std::move(item));  // an empty one adds no work
        }
    }
    return items;
}

// Compressed data the way real archives hold it, in any amount: copies of the items in turn,
// each while it still fits in the unpacked size asked for.
int MakeCompressed(const fs::path &dir, size_t mebibytes, const fs::path &corpus, bool rar5) {
    const std::vector<CorpusItem> items = CompressedItemsIn(corpus, rar5);
    if (items.empty()) {
        std::fprintf(stderr, "no compressed item that stands alone in %s\n", corpus.c_str());
        return 1;
    }
    fs::create_directories(dir);
    std::ofstream archive(dir / "compressed.rar", std::ios::binary);
    std::ofstream manifest(dir / "manifest.tsv");
    const auto [open, end] = EmptyArchive(rar5);
    Write(archive, open, open.size());
    const uint64_t limit = static_cast<uint64_t>(mebibytes) << 20;
    uint64_t unpacked = 0;
    size_t copies = 0;
    size_t copiesBefore = 0;
    do {
        copiesBefore = copies;
        for (const CorpusItem &item : items) {
            if (item.unpackedSize > limit - unpacked) continue;
            const std::string name = "copy" + std::to_string(copies++) + ".bin";
            const Bytes header = zeko::bench::RenamedHeader(item, name, rar5);
            Write(archive, header, header.size());
            Write(archive, item.packed, item.packed.size());
            List(manifest, name, item.unpackedSize, item.crc);
            unpacked += item.unpackedSize;
        }
    } while (copies != copiesBefore);
    Write(archive, end, end.size());
    const auto size = static_cast<unsigned long long>(archive.tellp());
    archive.close();
    if (copies == 0) {
        std::fprintf(stderr, "no compressed item of %s unpacks to %zu MiB or less\n", corpus.c_str(), mebibytes);
        return 1;
    }
    std::printf("%zu copies of %zu items, %llu bytes unpacked, %llu bytes\n", copies, items.size(),
                static_cast<unsigned long long>(unpacked), size);
    return archive.fail() ? 1 : 0;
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
        if (!fs::is_regular_file(dir / name)) continue;
        const Bytes content = Load(dir / name);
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

// Whether the arguments are count words, or one more that asks for RAR 5.0.
bool Arguments(int argc, char **argv, int count, bool &rar5) {
    rar5 = argc == count + 1 && argv[count] == std::string("rar5");
    return argc == count || rar5;
}

}  // namespace

int main(int argc, char **argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    bool rar5 = false;
    if (command == "make" && Arguments(argc, argv, 4, rar5)) return Make(argv[2], std::strtoull(argv[3], nullptr, 10), rar5);
    if (command == "make-many" && Arguments(argc, argv, 4, rar5)) {
        return MakeMany(argv[2], std::strtoull(argv[3], nullptr, 10), rar5);
    }
    if (command == "make-compressed" && Arguments(argc, argv, 5, rar5)) {
        return MakeCompressed(argv[2], std::strtoull(argv[3], nullptr, 10), argv[4], rar5);
    }
    if (command == "count" && argc == 4) return Count(argv[2], argv[3]);
    if (command == "recovered" && argc == 4) return Recovered(argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s make DIR SIZE_MIB [rar5] | make-many DIR COUNT [rar5] | make-compressed DIR SIZE_MIB CORPUS_DIR [rar5] | count MANIFEST DIR | recovered MANIFEST DIR\n", argv[0]);
    return 2;
}
