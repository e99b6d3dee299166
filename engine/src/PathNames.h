// Small services on path texts. The only delimiter is '/': there are no drive letters here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zeko {

constexpr char16_t kPathDelimiter = u'/';

// The path followed by one delimiter, unless it already ends in one. Paths are not empty.
std::u16string AddBackslash(std::u16string_view path);
// Index of the last character of text that occurs in set, or -1.
ptrdiff_t FindLastOneOf(std::u16string_view text, std::u16string_view set);
// The path without its extension, when the last dot comes after the last delimiter.
std::u16string RemoveExtension(std::u16string_view path);
// The extension with its dot, or empty.
std::u16string GetExtension(std::u16string_view path);
// Everything after the last delimiter.
std::u16string GetFileName(std::u16string_view path);
// True for names of the form stem.partN.rar, letter case aside.
bool IsNewVolumeName(std::u16string_view path);

}  // namespace zeko
