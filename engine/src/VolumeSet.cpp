/*
 * Finds every volume of a multi-volume set from one volume's path by matching the file names in
 * its directory. NamingOf derives a lower-case stem and the naming scheme from the source's own
 * name. Naming::PlaceOf then maps each directory entry to its zero-based place in the set, or
 * rejects it. FindVolumes gathers the matches in a map keyed by place, so the result comes out
 * ordered, with empty paths where places are missing.
 */
#include "VolumeSet.h"

#include <dirent.h>

#include <algorithm>
#include <map>
#include <optional>

#include "File.h"
#include "PathNames.h"
#include "Utf.h"

namespace zeko {
namespace {

// Folds only ASCII letters, so non-ASCII characters must match exactly.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

std::u16string Lowered(std::u16string_view text) {
    std::u16string out(text);
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}

bool AllDigits(std::u16string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Callers check AllDigits first, so every character contributes 0-9.
uint64_t NumberOf(std::u16string_view digits) {
    uint64_t value = 0;
    for (const char16_t c : digits) value = value * 10 + static_cast<uint64_t>(c - u'0');
    return value;
}

// Where a name of the set stands in it, or nothing when it is no name of the set. The new
// naming counts from 1; the old one has the ".rar" volume first, then ".r00" on.
struct Naming {
    // Compared against the lowered candidate name, so matching ignores ASCII case.
    std::u16string stem;  // lower case, up to and without the volume's own part
    bool newNaming;
    // Candidates must have exactly this many digits. Zero under the old naming.
    size_t digits;        // of the new naming's number

    std::optional<uint64_t> PlaceOf(std::u16string_view name) const {
        const std::u16string lower = Lowered(name);
        // A candidate must be strictly longer than the stem and start with it.
        if (lower.size() <= stem.size() || lower.compare(0, stem.size(), stem) != 0) return std::nullopt;
        const std::u16string_view rest = std::u16string_view(lower).substr(stem.size());
        if (newNaming) {
            // For example, with stem "set.part" and 2 digits, "set.part03.rar" has rest "03.rar",
            // number 3, place 2. "set.part3.rar" is rejected for its width, and number 0 is
            // rejected below.
            if (rest.size() != digits + 4 || rest.substr(digits) != u".rar" || !AllDigits(rest.substr(0, digits))) return std::nullopt;
            const uint64_t number = NumberOf(rest.substr(0, digits));
            return number == 0 ? std::nullopt : std::optional<uint64_t>(number - 1);
        }
        if (rest == u".rar") return 0;
        if (rest.size() != 4 || rest[0] != u'.' || rest[1] < u'r' || rest[1] > u'z' || !AllDigits(rest.substr(2))) {
            return std::nullopt;
        }
        // The letter counts hundreds from 'r'. So ".r00" is place 1, ".r99" is 100, ".s00" is 101
        // and ".z99" is 1 + 8 * 100 + 99 = 900.
        return 1 + static_cast<uint64_t>(rest[1] - u'r') * 100 + NumberOf(rest.substr(2));
    }
};

std::optional<Naming> NamingOf(std::u16string_view name) {
    const std::u16string lower = Lowered(name);
    if (IsNewVolumeName(lower)) {
        const size_t part = lower.rfind(u".part");
        // The stem keeps ".part". The digit count is what lies between ".part" and the last four
        // characters. For example, "set.part12.rar" (14 characters, ".part" at 3) gives stem
        // "set.part" and 14 - 3 - 5 - 4 = 2 digits.
        return Naming{lower.substr(0, part + 5), true, lower.size() - part - 5 - 4};
    }
    const size_t dot = lower.rfind(u'.');
    // A name without a dot, or with a dot only at its start, belongs to no set.
    if (dot == std::u16string::npos || dot == 0) return std::nullopt;
    Naming old{lower.substr(0, dot), false, 0};
    // The old naming applies only if the source's own name parses under it. So "a.r05" gives stem
    // "a", while "a.txt" gives nothing.
    return old.PlaceOf(lower) ? std::optional<Naming>(old) : std::nullopt;
}

}  // namespace

std::vector<std::u16string> FindVolumes(const std::u16string &sourcePath) {
    const std::u16string name = GetFileName(sourcePath);
    // The directory is the source path minus its file name, so it keeps the separator before the
    // name and can be joined directly to an entry name.
    const std::u16string directory = sourcePath.substr(0, sourcePath.size() - name.size());
    const std::optional<Naming> naming = NamingOf(name);
    if (!naming) return {sourcePath};

    std::map<uint64_t, std::u16string> found;
    // An empty directory part means the current one. If the directory cannot be opened, nothing is
    // found and the source is returned alone.
    if (DIR *dir = opendir(directory.empty() ? "." : NativePath(directory).c_str())) {
        while (const dirent *entry = readdir(dir)) {
            const std::u16string candidate = Utf8ToUtf16(entry->d_name);
            // emplace keeps the first entry read for a place. For example, "A.R00" and "a.r00"
            // both map to place 1, and whichever the listing returns first wins.
            if (const auto place = naming->PlaceOf(candidate)) found.emplace(*place, directory + candidate);
        }
        closedir(dir);
    }
    if (found.empty()) return {sourcePath};
    // The vector spans place 0 to the highest place found. For example, places {0, 2} give three
    // slots, and slot 1 stays an empty path.
    std::vector<std::u16string> volumes(found.rbegin()->first + 1);
    for (auto &[place, path] : found) volumes[place] = std::move(path);
    return volumes;
}

}  // namespace zeko
