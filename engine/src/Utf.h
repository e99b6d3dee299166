// Conversions between the engine's UTF-16 texts and the byte strings of the platform.
#pragma once

#include <string>
#include <string_view>

namespace zeko {

bool IsValidUtf8(std::string_view bytes);

// Malformed sequences and unpaired surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view bytes);
std::string Utf16ToUtf8(std::u16string_view text);

// Every byte maps to one character; the five undefined bytes keep their own value.
std::u16string Cp1252ToUtf16(std::string_view bytes);

// Names in old archives carry no code page: UTF-8 when the bytes are valid UTF-8,
// otherwise Windows-1252, which accepts every byte.
std::u16string SingleByteNameToUtf16(std::string_view bytes);

// A NUL-terminated text that may be null.
inline std::u16string TextOrEmpty(const char16_t *text) { return text ? std::u16string(text) : std::u16string(); }

// wchar_t is 32-bit here: the UnRAR library's wide strings hold code points.
std::wstring Utf16ToWide(std::u16string_view text);
std::u16string WideToUtf16(std::wstring_view text);

}  // namespace zeko
