// Writes the seed corpora of the fuzz targets: archives of both formats from the fixture
// writer, copies of the sample corpus (read only, never changed), and each target's view
// of them: the header targets get an offset in front that points at a header, the repair
// target a byte of options. The repair target also gets multi-volume sets, joined as
// RepairInput.h says: the corpus's sets (at most three volumes of each, cut to fit its input
// length) and a set from the fixture writer with an item split over its volumes.
//
// Usage: zeko_fuzz_seeds OUTPUT_DIR [CORPUS_DIR]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "Rar5Fixture.h"
#include "RarFixture.h"
#include "RepairInput.h"

namespace fs = std::filesystem;
using namespace zeko::test;

namespace {

// Larger samples add little to a seed set and slow every run that starts from it.
constexpr uintmax_t kLargestSample = 256 * 1024;
constexpr size_t kLargestRepairSeed = 64 * 1024;
constexpr size_t kLargestRepairInput = 65536;  // the repair target's -max_len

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

Bytes ReadFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The volumes of a set as one input of the repair target, each cut to an equal share of
// its input length.
Bytes JoinVolumes(const std::vector<Bytes> &volumes) {
    const size_t separators = (volumes.size() - 1) * zeko::fuzz::kVolumeSeparator.size();
    const size_t share = (kLargestRepairInput - 1 - separators) / volumes.size();
    Bytes joined;
    for (size_t i = 0; i < volumes.size(); ++i) {
        if (i) joined.insert(joined.end(), zeko::fuzz::kVolumeSeparator.begin(), zeko::fuzz::kVolumeSeparator.end());
        joined.insert(joined.end(), volumes[i].begin(), volumes[i].begin() + std::min(share, volumes[i].size()));
    }
    return joined;
}

struct VolumeSet {
    std::string name;
    std::vector<Bytes> volumes;  // in order, at most kMostVolumes
    bool oldNaming = false;
};

std::vector<VolumeSet> CorpusSets(const fs::path &corpus) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> sets = {
        {"multiple-files", {"intact/rar_multivolume_multiple_files.part1.rar", "intact/rar_multivolume_multiple_files.part2.rar",
                            "intact/rar_multivolume_multiple_files.part3.rar"}},
        {"single-file", {"intact/rar_multivolume_single_file.part1.rar", "intact/rar_multivolume_single_file.part2.rar",
                         "intact/rar_multivolume_single_file.part3.rar"}},
        {"uncompressed", {"intact/rar_multivolume_uncompressed_files.part01.rar", "intact/rar_multivolume_uncompressed_files.part02.rar",
                          "intact/rar_multivolume_uncompressed_files.part03.rar"}},
        {"rar3-vols", {"intact/rar3-vols.part1.rar", "intact/rar3-vols.part2.rar", "intact/rar3-vols.part3.rar"}},
        {"rar3-old", {"intact/rar3-old.rar", "intact/rar3-old.r00", "intact/rar3-old.r01"}},
        {"multivolume", {"intact/rar_multivolume.part0001.rar", "intact/rar_multivolume.part0002.rar"}},
        {"r5-vols", {"rar5/r5_vols.part1.rar", "rar5/r5_vols.part2.rar"}},
        {"r5-solid-vols", {"rar5/r5_solid_vols.part1.rar", "rar5/r5_solid_vols.part2.rar"}},
    };
    std::vector<VolumeSet> found;
    for (const auto &[name, paths] : sets) {
        VolumeSet set{"corpus-set-" + name, {}, name == "rar3-old"};
        for (const std::string &path : paths) {
            if (fs::is_regular_file(corpus / path)) set.volumes.push_back(ReadFile(corpus / path));
        }
        if (set.volumes.size() == paths.size()) found.push_back(std::move(set));
    }
    return found;
}

// One stored item split over three RAR 1.5-4.x volumes, then one that lies in the last one.
VolumeSet FixtureSet() {
    const Bytes data = RandomBytes(900, 7);
    constexpr uint16_t kVolume = 0x0001, kNewNumbering = 0x0010, kFirstVolume = 0x0100;
    VolumeSet set{"fixture-set", {}, false};
    for (size_t i = 0; i < 3; ++i) {
        FixtureItem part = PatternItem("split.bin", 0);
        part.data.assign(data.begin() + static_cast<std::ptrdiff_t>(300 * i), data.begin() + static_cast<std::ptrdiff_t>(300 * (i + 1)));
        part.unpackedSize = data.size();
        part.extraFlags = static_cast<uint16_t>((i > 0 ? 0x0001 : 0) | (i < 2 ? 0x0002 : 0));
        std::vector<FixtureItem> items = {part};
        if (i == 2) items.push_back(PatternItem("last.txt", 50, 8));
        const uint16_t flags = static_cast<uint16_t>(kVolume | kNewNumbering | (i == 0 ? kFirstVolume : 0));
        set.volumes.push_back(StoredArchive(items, {flags, true}).bytes);
    }
    return set;
}

void WriteSet(const fs::path &dir, const VolumeSet &set) {
    using namespace zeko::fuzz;
    const Bytes joined = JoinVolumes(set.volumes);
    const uint8_t naming = set.oldNaming ? kOldNaming : 0;
    Write(dir / set.name, {static_cast<uint8_t>(kVolumeOption | naming)}, joined);
    Write(dir / (set.name + "+second"), {static_cast<uint8_t>(kVolumeOption | naming | kSecondIsSource)}, joined);
    Write(dir / (set.name + "+gap"), {static_cast<uint8_t>(kVolumeOption | naming | kGapAfterFirst)}, joined);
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
    WriteSet(output / "repair", FixtureSet());
    if (argc == 3 && fs::is_directory(argv[2])) {
        std::vector<Sample> corpus = CorpusSamples(argv[2]);
        samples.insert(samples.end(), corpus.begin(), corpus.end());
        for (const VolumeSet &set : CorpusSets(argv[2])) WriteSet(output / "repair", set);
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
            Write(output / "repair" / (sample.name + "+password"), {zeko::fuzz::kPasswordOption}, sample.bytes);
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
