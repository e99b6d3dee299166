// The whole repair through the public entry point on a source made from the input: scan,
// rebuild, and the UnRAR library's decoding of the rebuilt archive. The first input byte
// chooses the options, a password among them, and how a set of volumes is named; the rest
// is the source, or the volumes of a set split at a separator (RepairInput.h), so that the
// repair of a whole set is fuzzed too.
//
// The volumes go into the private workspace's "in", the output and temporary directories
// into its "box". After each input nothing may have appeared beside them, the temporary
// directory must be empty, the volumes unchanged and the output free of symbolic links;
// everything is then removed.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CallEngine.h"
#include "FuzzCheck.h"
#include "FuzzWorkspace.h"
#include "RepairInput.h"
#include "Utf.h"

using namespace zeko;
namespace fs = std::filesystem;

namespace {

struct Volume {
    std::string name;
    std::string_view bytes;
};

int32_t AnswerNothing(uint32_t, uintptr_t, void *) { return 0; }

ZekoBool Flag(uint8_t options, uint8_t bit) { return options & bit ? ZEKO_TRUE : ZEKO_FALSE; }

// The name of the volume that stands at place (0 the first) of a set.
std::string VolumeName(uint8_t options, size_t place) {
    if (!(options & fuzz::kOldNaming)) return "set.part" + std::to_string(place + 1) + ".rar";
    if (place == 0) return "set.rar";
    const std::string number = std::to_string(place - 1);
    return "set.r" + std::string(2 - number.size(), '0') + number;
}

std::vector<Volume> SplitVolumes(uint8_t options, std::string_view rest) {
    std::vector<std::string_view> parts;
    for (size_t at; parts.size() + 1 < fuzz::kMostVolumes && (at = rest.find(fuzz::kVolumeSeparator)) != rest.npos;) {
        parts.push_back(rest.substr(0, at));
        rest.remove_prefix(at + fuzz::kVolumeSeparator.size());
    }
    parts.push_back(rest);
    if (parts.size() == 1) return {{"source.rar", parts[0]}};
    std::vector<Volume> volumes;
    for (size_t i = 0; i < parts.size(); ++i) {
        const size_t place = i == 0 || !(options & fuzz::kGapAfterFirst) ? i : i + 1;
        volumes.push_back({VolumeName(options, place), parts[i]});
    }
    return volumes;
}

std::set<std::string> Names(const fs::path &directory) {
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
    return names;
}

void CheckNothingEscaped(const fs::path &in, const fs::path &box, const std::vector<Volume> &volumes) {
    ZEKO_FUZZ_CHECK((Names(fuzz::Workspace()) == std::set<std::string>{"box", "in"}));
    const std::set<std::string> beside = Names(box);
    ZEKO_FUZZ_CHECK(beside == std::set<std::string>{"temp"} || (beside == std::set<std::string>{"output", "temp"}));
    ZEKO_FUZZ_CHECK(fs::is_empty(box / "temp"));

    std::set<std::string> written;
    for (const Volume &volume : volumes) {
        written.insert(volume.name);
        std::ifstream file(in / volume.name, std::ios::binary);
        const std::string now{std::istreambuf_iterator<char>(file), {}};
        ZEKO_FUZZ_CHECK(now == volume.bytes);
    }
    ZEKO_FUZZ_CHECK(Names(in) == written);

    if (!beside.count("output")) return;
    ZEKO_FUZZ_CHECK(fs::is_directory(fs::symlink_status(box / "output")));
    for (const auto &entry : fs::recursive_directory_iterator(box / "output")) ZEKO_FUZZ_CHECK(!entry.is_symlink());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    const std::vector<Volume> volumes = SplitVolumes(choice, {reinterpret_cast<const char *>(data + 1), size - 1});
    const fs::path in = fuzz::Workspace() / "in";
    const fs::path box = fuzz::Workspace() / "box";
    fs::create_directory(in);
    fs::create_directory(box);
    fs::create_directory(box / "temp");
    for (const Volume &volume : volumes) {
        fuzz::WriteInput("in/" + volume.name, reinterpret_cast<const uint8_t *>(volume.bytes.data()), volume.bytes.size());
    }
    const size_t asked = volumes.size() > 1 && (choice & fuzz::kSecondIsSource) ? 1 : 0;

    const std::u16string sourceText = Utf8ToUtf16((in / volumes[asked].name).string());
    const std::u16string outputText = Utf8ToUtf16((box / "output").string());
    const std::u16string tempText = Utf8ToUtf16((box / "temp").string());
    const TOptionsStruct options{0x0409,
                                 tempText.c_str(),
                                 Flag(choice, fuzz::kFastScan),
                                 Flag(choice, fuzz::kFreshMainHead),
                                 Flag(choice, fuzz::kVolumeOption),
                                 Flag(choice, fuzz::kSolidOption),
                                 Flag(choice, fuzz::kPasswordOption),
                                 u"password"};
    const int32_t result = CallEngine(sourceText.c_str(), &options, 0, outputText.c_str(), &AnswerNothing, nullptr);
    ZEKO_FUZZ_CHECK(result == 0 || result == 1);
    CheckNothingEscaped(in, box, volumes);
    fuzz::ClearWorkspace();
    return 0;
}
