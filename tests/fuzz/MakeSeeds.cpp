// Writes the seed corpora of the fuzz targets: archives of both formats from the fixture
// writer, copies of the sample corpus (read only, never changed), and each target's view
// of them: the header targets get an offset in front that points at a header, the repair
// target a byte of options.
//
// Usage: zeko_fuzz_seeds OUTPUT_DIR [CORPUS_DIR]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "Rar5Fixture.h"
#include "RarFixture.h"

namespace fs = std::filesystem;
using namespace zeko::test;

namespace {

// Larger samples add little to a seed set and slow every run that starts from it.
constexpr uintmax_t kLargestSample = 256 * 1024;
constexpr size_t kLargestRepairSeed = 64 * 1024;
constexpr uint8_t kWithPassword = 0x10;  // the repair target's "encrypted" option bit

struct Sample {
    std::string name;
    Bytes bytes;
    std::vector<size_t> rar15Heads;  // offsets at which a RAR 1.5-4.x header starts
    std::vector<size_t> rar50Heads;  // the same for RAR 5.0
};

void Write(const fs::path &path, const Bytes &prefix, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(prefix.data()), static_cast<std::streamsize>(prefix.size()));
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

Bytes Offset(size_t offset) { return {static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8)}; }

std::vector<Sample> FixtureSamples() {
    FixtureItem unicode = PatternItem("name", 40, 2);
    unicode.unicodeName = u"n\u00e4me \u4e2d";
    FixtureItem everything = PatternItem("big", 100, 3);
    everything.largeSizes = everything.salt = everything.extTime = true;
    FixtureItem directory;
    directory.name = "folder";
    directory.directory = true;

    std::vector<Sample> samples;
    const auto add15 = [&](std::string name, const FixtureArchive &archive) {
        std::vector<size_t> heads = archive.headerOffsets;
        heads.insert(heads.begin(), MarkerBlock().size());  // the main header
        samples.push_back({std::move(name), archive.bytes, heads, {}});
    };
    add15("stored15.rar", StoredArchive({PatternItem("a.txt", 64), unicode, everything, directory}));
    add15("solid-volume15.rar", StoredArchive({PatternItem("b.bin", 300, 4)}, {0x0001 | 0x0008 | 0x0010, false}));
    add15("nested15.rar", ArchiveInsideAnItem().outer);

    const auto add50 = [&](std::string name, const FixtureArchive &archive) {
        std::vector<size_t> heads = archive.headerOffsets;
        heads.insert(heads.begin(), 8);  // the main header, behind the signature
        samples.push_back({std::move(name), archive.bytes, {}, heads});
    };
    const std::vector<Rar5Item> items = {{"a.txt", RandomBytes(64, 5)}, {"dir", {}, true}, {"\xc3\xa4.bin", RandomBytes(200, 6)}};
    add50("stored50.rar", Rar5StoredArchive(items));
    add50("quickopen50.rar", Rar5StoredArchive(items, {true, true}));
    return samples;
}

std::vector<Sample> CorpusSamples(const fs::path &corpus) {
    std::vector<Sample> samples;
    for (const auto &entry : fs::recursive_directory_iterator(corpus)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".tsv" || entry.path().extension() == ".md") continue;
        if (entry.file_size() > kLargestSample) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        Sample sample{"corpus-" + entry.path().parent_path().filename().string() + "-" + entry.path().filename().string(),
                      Bytes(std::istreambuf_iterator<char>(in), {}), {}, {}};
        // Where the first headers of either format start behind the marker or signature.
        const bool rar50 = sample.bytes.size() > 7 && sample.bytes[6] == 0x01;
        if (rar50) sample.rar50Heads = {8};
        else sample.rar15Heads = {7, 20};
        samples.push_back(std::move(sample));
    }
    return samples;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR [CORPUS_DIR]\n", argv[0]);
        return 64;
    }
    const fs::path output = argv[1];
    fs::remove_all(output);
    for (const char *dir : {"archives", "rar15", "rar50", "repair", "cli"}) fs::create_directories(output / dir);

    std::vector<Sample> samples = FixtureSamples();
    if (argc == 3 && fs::is_directory(argv[2])) {
        std::vector<Sample> corpus = CorpusSamples(argv[2]);
        samples.insert(samples.end(), corpus.begin(), corpus.end());
    } else {
        std::fprintf(stderr, "no sample corpus: seeds from the fixture writer only\n");
    }

    for (const Sample &sample : samples) {
        Write(output / "archives" / sample.name, {}, sample.bytes);
        for (size_t offset : sample.rar15Heads) {
            if (offset <= 0xFFFF) Write(output / "rar15" / (sample.name + "@" + std::to_string(offset)), Offset(offset), sample.bytes);
        }
        for (size_t offset : sample.rar50Heads) {
            if (offset <= 0xFFFF) Write(output / "rar50" / (sample.name + "@" + std::to_string(offset)), Offset(offset), sample.bytes);
        }
        if (sample.bytes.size() <= kLargestRepairSeed) {
            Write(output / "repair" / sample.name, {0}, sample.bytes);
            Write(output / "repair" / (sample.name + "+password"), {kWithPassword}, sample.bytes);
        }
    }

    // Arguments as the command-line target takes them: each one ended by a zero byte.
    const std::vector<std::vector<std::string>> commandLines = {
        {"damaged.rar"},
        {"-o", "out", "--fast", "a.rar"},
        {"--output-root=all", "--json", "-", "a.rar", "b.rar"},
        {"--encrypted", "--password-file", "pw", "--lang=DEU", "--temp-dir", "/tmp", "x.rar"},
        {"--volume", "--solid", "--keep-main-header", "-v", "--lang", "1031", "--", "-q.rar"},
        {"--help"},
    };
    for (size_t i = 0; i < commandLines.size(); ++i) {
        Bytes joined;
        for (const std::string &argument : commandLines[i]) {
            joined.insert(joined.end(), argument.begin(), argument.end());
            joined.push_back(0);
        }
        Write(output / "cli" / ("line" + std::to_string(i)), {}, joined);
    }
    return 0;
}
