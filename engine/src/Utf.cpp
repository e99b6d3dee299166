/*
 * Converts text between UTF-8, UTF-16, 32-bit wide strings and Windows-1252 bytes, and puts U+FFFD
 * wherever input cannot be represented. DecodeUtf8At checks and decodes one UTF-8 sequence. Both
 * IsValidUtf8 and Utf8ToUtf16 walk the bytes with it. ForEachCodePoint pairs UTF-16 surrogates
 * before the UTF-8 and wide encoders see the code points. SingleByteNameToUtf16 uses UTF-8 when
 * the whole string decodes and the Windows-1252 table otherwise.
 */
#include "Utf.h"

#include <array>
#include <cstdint>

namespace zeko {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at bytes[i]; returns false for a malformed one.
bool DecodeUtf8At(std::string_view bytes, size_t &i, char32_t &out) {
    // The cast to unsigned char makes the lead and continuation tests below independent of whether
    // char is signed.
    const auto byteAt = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byteAt(i);
    size_t length;
    char32_t value;
    char32_t minimum;
    // The lead byte's high bits give the sequence length, the payload bits that start the value,
    // and the smallest value that length may encode. For example, lead 0xC3 gives length 2 and
    // value 0x03; a following 0xA9 makes (0x03 << 6) | 0x29 = 0xE9.
    if (lead < 0x80) {
        out = lead;
        ++i;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        // Continuation bytes 0x80-0xBF and bytes 0xF8-0xFF cannot start a sequence.
        return false;
    }
    // Callers only call while i < size, so the subtraction cannot wrap. A sequence cut off by the
    // end of the input is rejected.
    if (bytes.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = byteAt(i + k);
        if ((next & 0xC0) != 0x80) return false;
        value = (value << 6) | (next & 0x3F);
    }
    // The minimum rejects overlong forms. For example, C0 80 decodes to 0, which is below 0x80.
    // Surrogate values and values above U+10FFFF are refused too. On every false return, i is left
    // where it was.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    out = value;
    i += length;
    return true;
}

// Expects a scalar value no higher than U+10FFFF and outside the surrogate range, which every
// caller here ensures. For example, U+1F600 minus 0x10000 is 0xF600, so 0xF600 >> 10 = 0x3D gives
// D83D and 0xF600 & 0x3FF = 0x200 gives DE00.
void AppendUtf16(std::u16string &out, char32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

// Chooses 1 to 4 bytes by magnitude. For example, U+20AC is below 0x10000, so it becomes E2, 0x80
// | 0x02 and 0x80 | 0x2C, that is E2 82 AC.
void AppendUtf8(std::string &out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Pairs surrogates; an unpaired one becomes U+FFFD.
template <class Sink>
void ForEachCodePoint(std::u16string_view text, Sink sink) {
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate followed by a low one forms one code point, and the low unit is
        // consumed with it.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        sink(c);
    }
}

// Windows-1252 differs from Latin-1 only in 0x80-0x9F.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    char32_t c;
    // An empty string is valid. Scanning stops at the first malformed sequence.
    while (i < bytes.size()) {
        if (!DecodeUtf8At(bytes, i, c)) return false;
    }
    return true;
}

std::u16string Utf8ToUtf16(std::string_view bytes) {
    std::u16string out;
    // No UTF-8 sequence yields more UTF-16 units than it has bytes, so this reservation covers the
    // whole output.
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        char32_t c;
        // A failure skips exactly one byte. For example, E2 82 41 gives U+FFFD for E2, another
        // U+FFFD for the stray 82, then 'A'.
        if (!DecodeUtf8At(bytes, i, c)) {
            c = kReplacement;
            ++i;
        }
        AppendUtf16(out, c);
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t c) { AppendUtf8(out, c); });
    return out;
}

std::wstring Utf16ToWide(std::u16string_view text) {
    // Compilation stops on platforms with a 16-bit wchar_t, because each wchar_t here must hold a
    // whole code point.
    static_assert(sizeof(wchar_t) == 4);
    std::wstring out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t c) { out.push_back(static_cast<wchar_t>(c)); });
    return out;
}

std::u16string WideToUtf16(std::wstring_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const wchar_t w : text) {
        const auto c = static_cast<char32_t>(w);
        // Wide values above U+10FFFF or in the surrogate range cannot be encoded in UTF-16 and
        // become U+FFFD.
        AppendUtf16(out, c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? kReplacement : c);
    }
    return out;
}

std::u16string Cp1252ToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        // Only bytes 0x80-0x9F go through the table. For example, byte 0x85 reads kCp1252High[5].
        // Every other byte keeps its own value as a code point, as in Latin-1.
        out.push_back(byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : char16_t{byte});
    }
    return out;
}

std::u16string SingleByteNameToUtf16(std::string_view bytes) {
    // The test covers the whole string, so one malformed byte anywhere sends the entire name
    // through Windows-1252. Pure ASCII comes out the same either way.
    return IsValidUtf8(bytes) ? Utf8ToUtf16(bytes) : Cp1252ToUtf16(bytes);
}

}  // namespace zeko
