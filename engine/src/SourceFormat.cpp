/*
 * Names the foreign format a source starts with by comparing its bytes, each entry at its own
 * fixed offset, against a table of known signatures. Entries are tried in table order and the
 * first match wins. Each check seeks the source, so afterwards its position is wherever the last
 * read ended.
 */
#include "SourceFormat.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "FileEx.h"

namespace zeko {
namespace {

struct Signature {
    uint64_t offset;
    std::string_view bytes;
    const char16_t *name;
};

using namespace std::string_view_literals;

constexpr std::array kSignatures = {
    Signature{0, "PK\x03\x04"sv, u"ZIP"},
    Signature{0, "PK\x05\x06"sv, u"ZIP"},
    Signature{0, "7z\xBC\xAF\x27\x1C"sv, u"7-Zip"},
    Signature{0, "\x1F\x8B"sv, u"gzip"},
    Signature{0, "BZh"sv, u"bzip2"},
    Signature{0, "\xFD" "7zXZ\x00"sv, u"xz"},
    Signature{0, "\x28\xB5\x2F\xFD"sv, u"Zstandard"},
    Signature{0, "MSCF\x00\x00\x00\x00"sv, u"Cabinet"},
    Signature{0, "\x60\xEA"sv, u"ARJ"},
    Signature{257, "ustar"sv, u"tar"},
    Signature{0x8001, "CD001"sv, u"ISO 9660"},
};

// Reads exactly as many bytes as the signature has. If fewer arrive, the check fails instead of
// matching a prefix: a 100-byte file checked for the signature at offset 257 reads nothing there.
bool StartsWith(CFileEx &source, const Signature &signature) {
    std::array<char, 16> bytes{};
    source.Seek(static_cast<int64_t>(signature.offset), kSeekBegin);
    const size_t got = source.Read(bytes.data(), signature.bytes.size());
    return got == signature.bytes.size() && std::equal(signature.bytes.begin(), signature.bytes.end(), bytes.begin());
}

}  // namespace

// Some formats have more than one entry, so the caller gets the name, not the entry; no match
// returns nothing.
std::optional<std::u16string> ForeignFormatName(CFileEx &source) {
    for (const Signature &signature : kSignatures) {
        if (StartsWith(source, signature)) return std::u16string(signature.name);
    }
    return std::nullopt;
}

}  // namespace zeko
