/*
 * Reads, checks and builds the headers of the RAR 5.0 format, whose fields are the variable-length
 * integers ReadVint decodes. ParseHead checks a header's size field first. It then reads the
 * fields through a FieldReader confined to the header's body, and checks the extra area's size and
 * the CRC last. It tells a header cut short by the bytes given apart from a bad one. ReadHead
 * feeds ParseHead from a file, and the remaining functions edit or build headers, recomputing the
 * CRC over everything after it.
 */
#include "RAR50Defs.h"

#include <zlib.h>

#include <algorithm>
#include <string_view>

#include "FileEx.h"
#include "LittleEndian.h"
#include "Utf.h"

namespace zeko::nsRAR50 {
namespace {

constexpr size_t kLongestVint = 10;
constexpr size_t kLongestSizeVint = 3;  // keeps a header below 2 MiB, as the format does
constexpr uint64_t kKnownArchiveFlags = 0x001F;
constexpr uint64_t kKnownFileFlags = 0x000F;
constexpr uint64_t kKnownEndFlags = 0x0001;
constexpr uint64_t kLastHostOS = 1;  // Windows, Unix
constexpr uint64_t kLastAlgorithm = 1;
constexpr uint64_t kLastMethod = 5;
constexpr uint64_t kLargestSize = uint64_t{1} << 62;
constexpr size_t kSaltSize = 16;
constexpr size_t kCheckSize = 12;
constexpr uint8_t kLargestKdfCount = 24;

uint32_t Crc32(std::span<const uint8_t> bytes) {
    return static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

// Reads the fields of a header one after the other, each within the header's bytes.
class FieldReader {
public:
    explicit FieldReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    bool Vint(uint64_t &value) {
        const size_t used = ReadVint(m_bytes.subspan(m_at), value);
        // A vint missing its last byte counts as cut short only when fewer than ten bytes remain;
        // with ten or more at hand it is malformed. A failed read does not advance the reader.
        if (used == 0 && m_bytes.size() - m_at < kLongestVint) m_ranOut = true;
        m_at += used;
        return used != 0;
    }
    bool Vint(uint64_t &value, uint64_t largest) { return Vint(value) && value <= largest; }
    bool U32(uint32_t &value) {
        if (!Have(4)) return false;
        value = Le32(m_bytes.data() + m_at);
        m_at += 4;
        return true;
    }
    bool Bytes(size_t count, std::span<const uint8_t> &out) {
        if (!Have(count)) return false;
        out = m_bytes.subspan(m_at, count);
        m_at += count;
        return true;
    }
    size_t Left() const { return m_bytes.size() - m_at; }
    // Whether a field failed only because the bytes given ended.
    bool RanOut() const { return m_ranOut; }

private:
    bool Have(size_t count) {
        if (m_bytes.size() - m_at >= count) return true;
        m_ranOut = true;
        return false;
    }

    std::span<const uint8_t> m_bytes;
    size_t m_at = 0;
    bool m_ranOut = false;
};

bool IsPlausibleName(std::span<const uint8_t> name) {
    if (name.empty() || name.size() > kLargestName) return false;
    const std::string_view text(reinterpret_cast<const char *>(name.data()), name.size());
    return text.find('\0') == std::string_view::npos && IsValidUtf8(text);
}

bool ReadFileFields(FieldReader &fields, CHead50 &head) {
    uint64_t nameSize = 0;
    std::span<const uint8_t> name;
    if (!fields.Vint(head.FileFlags, kKnownFileFlags) || !fields.Vint(head.UnpSize, kLargestSize) ||
        !fields.Vint(head.Attributes)) {
        return false;
    }
    // The fields follow a fixed order; the modification time and data CRC are there only when
    // their file flags say so.
    if ((head.FileFlags & kFileTime) && !fields.U32(head.MTime)) return false;
    if ((head.FileFlags & kFileCrc) && !fields.U32(head.DataCRC)) return false;
    // The compression info holds the algorithm version in its low 6 bits and the method in bits 7
    // to 9. For 0x181 these are version 1 and method 3, and both pass.
    if (!fields.Vint(head.CompInfo) || (head.CompInfo & 0x3F) > kLastAlgorithm || ((head.CompInfo >> 7) & 7) > kLastMethod) {
        return false;
    }
    if (!fields.Vint(head.HostOS, kLastHostOS) || !fields.Vint(nameSize, kLargestName) ||
        !fields.Bytes(static_cast<size_t>(nameSize), name) || !IsPlausibleName(name)) {
        return false;
    }
    head.Name = Utf8ToUtf16(std::string_view(reinterpret_cast<const char *>(name.data()), name.size()));
    // A directory has no data of its own.
    return !(head.FileFlags & kFileDirectory) || head.DataSize == 0;
}

bool ReadTypeFields(FieldReader &fields, CHead50 &head) {
    uint64_t value = 0;
    switch (head.Type) {
        case kMainHead:
            if (!fields.Vint(head.ArchiveFlags, kKnownArchiveFlags)) return false;
            return !(head.ArchiveFlags & kArchiveVolumeNumber) || fields.Vint(value);
        case kFileHead:
        case kServiceHead: return ReadFileFields(fields, head);
        case kEncryptionHead: {
            uint64_t flags = 0;
            std::span<const uint8_t> count, salt, check;
            // The encryption version must be 0 and the flags at most 1. The one-byte KDF count is
            // capped at 24 and followed by a 16-byte salt, then by a 12-byte password check when
            // flag bit 0 is set.
            if (!fields.Vint(value, 0) || !fields.Vint(flags, 1) || !fields.Bytes(1, count) || count[0] > kLargestKdfCount ||
                !fields.Bytes(kSaltSize, salt)) {
                return false;
            }
            head.KdfCount = count[0];
            std::copy(salt.begin(), salt.end(), head.Salt.begin());
            head.HasPasswordCheck = flags & 1;
            if (!head.HasPasswordCheck) return true;
            if (!fields.Bytes(kCheckSize, check)) return false;
            std::copy(check.begin(), check.end(), head.PasswordCheck.begin());
            return true;
        }
        case kEndHead: return fields.Vint(value, kKnownEndFlags);
        default: return false;
    }
}

// The header size field's value and length, or false.
bool ReadSizeField(std::span<const uint8_t> bytes, uint64_t &size, size_t &length) {
    length = ReadVint(bytes.subspan(0, std::min(bytes.size(), kLongestSizeVint)), size);
    // Size 3 is the smallest body, holding type, header flags and one byte of type fields, as
    // SealedHeader writes. The total of 4 CRC bytes, the field and the body must fit kLargestHead,
    // which also bounds ReadHead's buffer.
    return length != 0 && size >= 3 && 4 + length + size <= kLargestHead;
}

}  // namespace

// Each byte gives 7 bits, lowest first, and a clear high bit ends the number. So 0x96 0x01 gives
// 0x16 + (1 << 7) = 150 and returns 2. Returns 0 when no ending byte comes within the bytes given
// or the first ten.
size_t ReadVint(std::span<const uint8_t> bytes, uint64_t &value) {
    value = 0;
    const size_t limit = std::min(bytes.size(), kLongestVint);
    for (size_t i = 0; i < limit; ++i) {
        value |= uint64_t{bytes[i] & 0x7Fu} << (7 * i);
        if (!(bytes[i] & 0x80)) return i + 1;
    }
    return 0;
}

bool IsSignature(const uint8_t *bytes) { return std::equal(kSignature.begin(), kSignature.end(), bytes); }

// Reads raw memory without bounds, up to 23 bytes from bytes: 4 CRC, 3 size, type and flags, 3
// extra size, 10 data size, then one file flags byte. Type and flags are taken as single bytes,
// and no CRC is checked.
bool QuickTestPasses(const uint8_t *bytes) {
    uint64_t size = 0;
    size_t length = 0;
    if (!ReadSizeField({bytes + 4, kLongestSizeVint}, size, length)) return false;
    size_t at = 4 + length;
    const uint8_t type = bytes[at++];
    const uint8_t flags = bytes[at++];
    if ((type != kFileHead && type != kServiceHead) || flags > kKnownHeadFlags) return false;
    // Step over the extra area's size, which fits the header, and the data size.
    uint64_t value = 0;
    if (flags & kHeadExtra) {
        const size_t used = ReadVint({bytes + at, kLongestSizeVint}, value);
        if (used == 0 || value >= size) return false;
        at += used;
    }
    if (flags & kHeadData) {
        const size_t used = ReadVint({bytes + at, kLongestVint}, value);
        if (used == 0) return false;
        at += used;
    }
    return bytes[at] <= kKnownFileFlags;
}

HeadResult ParseHead(std::span<const uint8_t> bytes, CHead50 &head) {
    if (bytes.size() < 4 + kLongestSizeVint) return nsRARDefs5::HEAD_SHORT;
    uint64_t size = 0;
    size_t length = 0;
    if (!ReadSizeField(bytes.subspan(4), size, length)) return nsRARDefs5::HEAD_BAD;
    const size_t total = 4 + length + static_cast<size_t>(size);
    // Where the header runs past the bytes given, its fields are still tested as far as
    // they go: most places are ruled out without reading more.
    const bool whole = bytes.size() >= total;
    FieldReader fields(bytes.subspan(4 + length, std::min<size_t>(static_cast<size_t>(size), bytes.size() - 4 - length)));
    // A field that failed because the given bytes ended is inconclusive only when the header runs
    // past them. Inside a whole header the same failure makes it bad.
    const auto verdict = [&] { return !whole && fields.RanOut() ? nsRARDefs5::HEAD_SHORT : nsRARDefs5::HEAD_BAD; };
    uint64_t type = 0;
    // Zeroed first so that headers without an extra or data area report 0, which ReadFileFields
    // relies on for directories.
    head.ExtraSize = head.DataSize = 0;
    if (!fields.Vint(type, kEndHead) || type == 0 || !fields.Vint(head.Flags, kKnownHeadFlags)) return verdict();
    head.Type = static_cast<uint8_t>(type);
    if ((head.Flags & kHeadExtra) && !fields.Vint(head.ExtraSize, size)) return verdict();
    if ((head.Flags & kHeadData) && !fields.Vint(head.DataSize, kLargestSize)) return verdict();
    if (!ReadTypeFields(fields, head)) return verdict();
    if (!whole) return nsRARDefs5::HEAD_SHORT;
    // The type fields must end exactly where the extra area, the header's last ExtraSize bytes,
    // begins.
    if (fields.Left() != head.ExtraSize) return nsRARDefs5::HEAD_BAD;

    head.HeadCRC = Le32(bytes.data());
    if (Crc32(bytes.subspan(4, total - 4)) != head.HeadCRC) return nsRARDefs5::HEAD_BAD;
    head.HeadSize = static_cast<uint32_t>(total);
    return nsRARDefs5::HEAD_OK;
}

HeadResult ReadHead(CFileEx &source, CHead50 &head) {
    // Each thread reuses its own buffer of the largest header size, and ReadSizeField has already
    // ensured that total fits it.
    static thread_local std::array<uint8_t, kLargestHead> buffer;
    constexpr size_t kStart = 4 + kLongestSizeVint;
    head.HeadPos = source.GetPosition();
    if (source.Read(buffer.data(), kStart) != kStart) return nsRARDefs5::HEAD_SHORT;
    uint64_t size = 0;
    size_t length = 0;
    if (!ReadSizeField(std::span<const uint8_t>(buffer).subspan(4), size, length)) return nsRARDefs5::HEAD_BAD;
    const size_t total = 4 + length + static_cast<size_t>(size);
    // A header that the source ends inside is a bad one here: the source has room for
    // other headers behind this place.
    if (total > kStart && source.Read(buffer.data() + kStart, total - kStart) != total - kStart) return nsRARDefs5::HEAD_BAD;
    const HeadResult result = ParseHead(std::span<const uint8_t>(buffer).first(total), head);
    // Only a good header moves the source behind it; after any other result the source stands
    // where its reads left it.
    if (result == nsRARDefs5::HEAD_OK) source.Seek(static_cast<int64_t>(head.HeadPos + total), kSeekBegin);
    return result;
}

bool HasEncryptionRecord(std::span<const uint8_t> header, const CHead50 &head) {
    constexpr uint64_t kEncryptionRecord = 0x01;
    // When the extra area cannot be located or a record cannot be read, the answer is true, the
    // same as for an encryption record.
    if (head.ExtraSize > head.HeadSize || head.HeadSize > header.size()) return true;
    std::span<const uint8_t> extra = header.subspan(head.HeadSize - head.ExtraSize, head.ExtraSize);
    while (!extra.empty()) {
        uint64_t size = 0, type = 0;
        const size_t sizeLength = ReadVint(extra, size);
        if (sizeLength == 0 || size == 0 || size > extra.size() - sizeLength) return true;
        if (ReadVint(extra.subspan(sizeLength, size), type) == 0 || type == kEncryptionRecord) return true;
        extra = extra.subspan(sizeLength + size);
    }
    return false;
}

// header must span exactly one well-formed header. Its fields are walked without checks, and the
// CRC is recomputed over everything after byte 4.
void RewriteDataSize(std::span<uint8_t> header, uint64_t dataSize) {
    uint64_t value = 0;
    size_t at = 4;
    at += ReadVint(header.subspan(at), value);  // size
    at += ReadVint(header.subspan(at), value);  // type
    uint64_t flags = 0;
    at += ReadVint(header.subspan(at), flags);
    if (!(flags & kHeadData)) return;  // no data area: the claim is 0 already, and no field holds it
    if (flags & kHeadExtra) at += ReadVint(header.subspan(at), value);
    const size_t length = ReadVint(header.subspan(at), value);
    // The same number of bytes, padded with continuation bytes where the value needs fewer.
    for (size_t i = 0; i < length; ++i, dataSize >>= 7) {
        // For a 3-byte field and dataSize 5 the bytes become 0x85 0x80 0x00, which still read as
        // 5, so the header size and all later offsets stay put. dataSize must fit in 7 bits per
        // byte of the field.
        header[at + i] = static_cast<uint8_t>((dataSize & 0x7F) | (i + 1 < length ? 0x80 : 0));
    }
    PutLe32(header.data(), Crc32(header.subspan(4)));
}

namespace {

// Writes the shortest encoding: 300 becomes 0xAC 0x02, and 0 a single 0x00 byte.
void AppendVint(std::vector<uint8_t> &out, uint64_t value) {
    do {
        out.push_back(static_cast<uint8_t>((value & 0x7F) | (value > 0x7F ? 0x80 : 0)));
        value >>= 7;
    } while (value);
}

}  // namespace

// Rebuilds a header as one that holds its item whole: both split flags are cleared, the data flag
// is set, and the data size is replaced by dataSize in its shortest form. The size field is then
// recomputed and may change length, and a new CRC follows.
std::vector<uint8_t> WholeItemHeader(std::span<const uint8_t> header, uint64_t dataSize) {
    uint64_t value = 0;
    size_t at = 4;
    at += ReadVint(header.subspan(at), value);  // size
    const size_t typeAt = at;
    at += ReadVint(header.subspan(at), value);  // type
    const size_t flagsAt = at;
    uint64_t flags = 0;
    at += ReadVint(header.subspan(at), flags);
    if (flags & kHeadExtra) at += ReadVint(header.subspan(at), value);
    const size_t sizeAt = at;
    if (flags & kHeadData) at += ReadVint(header.subspan(at), value);

    std::vector<uint8_t> body(header.begin() + static_cast<std::ptrdiff_t>(typeAt), header.begin() + static_cast<std::ptrdiff_t>(sizeAt));
    // The flags fit the field's first byte; a padded field keeps its length, so the byte
    // keeps its continuation bit.
    uint8_t &flagsByte = body[flagsAt - typeAt];
    flagsByte = static_cast<uint8_t>((flags & ~(kHeadSplitBefore | kHeadSplitAfter)) | kHeadData | (flagsByte & 0x80));
    AppendVint(body, dataSize);
    // With no data flag, at equals sizeAt, so nothing is dropped, and the new data size lands
    // between the extra size and the type fields.
    body.insert(body.end(), header.begin() + static_cast<std::ptrdiff_t>(at), header.end());
    std::vector<uint8_t> whole(4);
    AppendVint(whole, body.size());
    whole.insert(whole.end(), body.begin(), body.end());
    PutLe32(whole.data(), Crc32(std::span<const uint8_t>(whole).subspan(4)));
    return whole;
}

namespace {

// Eight bytes: the CRC, a size of 3, the type, header flags of 0 and one byte of type flags. So
// typeFlags must stay below 0x80 to remain a one-byte vint.
std::array<uint8_t, 8> SealedHeader(uint8_t type, uint8_t typeFlags) {
    std::array<uint8_t, 8> header = {0, 0, 0, 0, 3, type, 0, typeFlags};
    PutLe32(header.data(), Crc32(std::span<const uint8_t>(header).subspan(4)));
    return header;
}

}  // namespace

std::array<uint8_t, 8> BuildMainHeader(uint64_t archiveFlags) {
    return SealedHeader(kMainHead, static_cast<uint8_t>(archiveFlags & kKnownArchiveFlags));
}

std::array<uint8_t, 8> BuildEndHeader() { return SealedHeader(kEndHead, 0); }

}  // namespace zeko::nsRAR50
