/*
 * Splits and tests '/'-delimited UTF-16 path texts. The extension helpers share one rule: an
 * extension begins at the last dot only when no delimiter follows it. IsNewVolumeName uses them to
 * peel two extensions off a volume name.
 */
#include "PathNames.h"

#include <algorithm>

namespace zeko {
namespace {

constexpr std::u16string_view kExtensionMarks = u"./";

// Folds only A to Z; every other character, accented letters included, compares as it is.
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return AsciiLower(x) == AsciiLower(y); });
}

// Index of the dot that starts the extension, or -1.
ptrdiff_t ExtensionDot(std::u16string_view path) {
    // Searching for dot and delimiter together settles both cases at once. For "dir.d/file" the
    // last mark is '/', so there is no extension.
    const ptrdiff_t last = FindLastOneOf(path, kExtensionMarks);
    return last >= 0 && path[last] == u'.' ? last : -1;
}

}  // namespace

std::u16string AddBackslash(std::u16string_view path) {
    std::u16string result(path);
    if (result.empty() || result.back() != kPathDelimiter) result.push_back(kPathDelimiter);
    return result;
}

ptrdiff_t FindLastOneOf(std::u16string_view text, std::u16string_view set) {
    const size_t index = text.find_last_of(set);
    return index == std::u16string_view::npos ? -1 : static_cast<ptrdiff_t>(index);
}

std::u16string RemoveExtension(std::u16string_view path) {
    const ptrdiff_t dot = ExtensionDot(path);
    return std::u16string(dot >= 0 ? path.substr(0, dot) : path);
}

std::u16string GetExtension(std::u16string_view path) {
    const ptrdiff_t dot = ExtensionDot(path);
    return dot >= 0 ? std::u16string(path.substr(dot)) : std::u16string();
}

std::u16string GetFileName(std::u16string_view path) {
    // With no delimiter the index is -1, so the +1 makes the whole path the name.
    return std::u16string(path.substr(FindLastOneOf(path, std::u16string_view(&kPathDelimiter, 1)) + 1));
}

bool IsNewVolumeName(std::u16string_view path) {
    // For "a.Part07.RAR": the extension ".RAR" matches, and the inner extension is ".Part07". Its
    // first five characters match ".part", and "07" leaves only digits.
    if (!EqualsIgnoringCase(GetExtension(path), u".rar")) return false;
    const std::u16string inner = GetExtension(RemoveExtension(path));
    constexpr std::u16string_view kPart = u".part";
    const std::u16string_view prefix = std::u16string_view(inner).substr(0, kPart.size());
    if (!EqualsIgnoringCase(prefix, kPart)) return false;
    const std::u16string_view digits = std::u16string_view(inner).substr(prefix.size());
    return std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace zeko
