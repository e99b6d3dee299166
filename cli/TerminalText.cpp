/*
 * Rewrites text so that it prints as visible characters and nothing on it can act on a terminal.
 * ASCII controls become C escapes such as \n or three-digit octal. Bytes that do not start a
 * well-formed UTF-8 sequence become octal one by one. Well-formed sequences for C1 controls and
 * bidirectional marks become octal byte by byte. All other text is copied, and keepLineBreaks lets
 * '\n' through.
 */
#include "TerminalText.h"

#include <cstdio>

namespace zeko::cli {
namespace {

void AppendOctal(std::string &out, unsigned char byte) {
    char escaped[5];
    // The buffer holds a backslash, three octal digits and the terminator; every byte fits, since
    // the largest is 0377.
    std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
    out += escaped;
}

char CEscape(unsigned char c) {
    switch (c) {
        case '\a': return 'a';
        case '\b': return 'b';
        case '\t': return 't';
        case '\n': return 'n';
        case '\v': return 'v';
        case '\f': return 'f';
        case '\r': return 'r';
        // Backslash itself is escaped, so an escape in the output cannot be confused with text
        // that already held one.
        case '\\': return '\\';
        default: return 0;
    }
}

// The length of the well-formed UTF-8 sequence at text[at], or 0.
size_t SequenceLength(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length;
    unsigned min;
    // Leads C0 and C1 are excluded because they only form overlong two-byte sequences. Leads above
    // F4 are excluded because they encode values past 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 or 4.
    unsigned code = lead & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    // Rejects overlong forms such as E0 80 80, whose code 0 is below 0x800, as well as
    // out-of-range values and surrogates.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// Only correct for a sequence that SequenceLength has already accepted.
unsigned CodePoint(std::string_view sequence) {
    unsigned code = static_cast<unsigned char>(sequence[0]) & (0xFF >> (sequence.size() + 1));
    for (size_t i = 1; i < sequence.size(); ++i) code = code << 6 | (static_cast<unsigned char>(sequence[i]) & 0x3F);
    return code;
}

// C1 controls, and the marks and overrides that make a terminal show text out of order.
bool IsHiddenControl(unsigned code) {
    return (code >= 0x80 && code <= 0x9F) || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string EscapeControls(std::string_view text, bool keepLineBreaks) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            if (c == '\n' && keepLineBreaks) {
                out += '\n';
            } else if (const char escape = CEscape(c)) {
                out += '\\';
                out += escape;
            } else if (c < 0x20 || c == 0x7F) {
                AppendOctal(out, c);
            } else {
                out += static_cast<char>(c);
            }
            ++at;
            continue;
        }
        const size_t length = SequenceLength(text, at);
        if (length == 0) {
            // A stray byte 0xFF becomes "\377". Advancing one byte lets valid text that follows
            // still be decoded.
            AppendOctal(out, c);
            ++at;
            continue;
        }
        const std::string_view sequence = text.substr(at, length);
        if (IsHiddenControl(CodePoint(sequence))) {
            // U+0085, encoded as C2 85, becomes "\302\205".
            for (const char byte : sequence) AppendOctal(out, static_cast<unsigned char>(byte));
        } else {
            out += sequence;
        }
        at += length;
    }
    return out;
}

}  // namespace zeko::cli
