/*
 * Reads and checks RAR 1.5-4.x main and file headers, either at a CFileEx's position or from bytes
 * in memory through MemorySource, which offers the same Read, Seek and GetPosition calls. A file
 * header is first judged on its 32-byte fixed part; only if that passes does ReadFileHeadRest read
 * the high sizes, name, embedded comment, salt and extended times. It then requires the bytes
 * consumed to equal HeadSize, rereads the whole header and compares its CRC. HeaderCrc is the low
 * 16 bits of zlib's CRC-32, and FileHeadCrc leaves an embedded comment out of it. The remaining
 * functions work on whole header bytes already accepted: they read split flags, the unpacked size
 * and the raw name, and rewrite flags, pack size and CRC when a split item is joined or its data
 * runs short.
 */
#include "RARDefs5.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "FileEx.h"
#include "LittleEndian.h"
#include "Utf.h"

namespace zeko::nsRARDefs5 {
namespace {


// Bytes held in memory, read the way the readers read a source.
class MemorySource {
public:
    explicit MemorySource(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    size_t Read(void *buffer, size_t count) {
        // A position at or past the end yields 0 bytes, so reading there counts as a short read
        // rather than going out of bounds.
        const size_t got = m_position < m_bytes.size() ? std::min(count, m_bytes.size() - m_position) : 0;
        std::copy_n(m_bytes.data() + m_position, got, static_cast<uint8_t *>(buffer));
        m_position += got;
        return got;
    }
    uint64_t GetPosition() const { return m_position; }
    uint64_t Seek(int64_t offset, int origin) {
        // Only kSeekBegin is told apart; any other origin moves relative to the current position.
        m_position = origin == kSeekBegin ? static_cast<size_t>(offset) : m_position + static_cast<size_t>(offset);
        return m_position;
    }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_position = 0;
};

// Reads exactly count bytes or reports that the source ended.
template <typename Source>
bool ReadAll(Source &source, uint8_t *buffer, size_t count) {
    // A partial read, including one at the source's end, counts as failure; callers turn it into
    // HEAD_SHORT or HEAD_BAD.
    return source.Read(buffer, count) == count;
}

// Cheap plausibility tests on the fixed part alone: a header that carries data, is at least 32
// bytes long, has a DOS time or 0, and has a method from 0x30 to 0x35. Most wrong offsets fail
// here, before any CRC is computed.
bool PassesFileHeadTests(const CFileHead &h) {
    return h.HeadType == kFileHeadType && (h.HeadFlags & kFileHeadHasData) && h.HeadSize >= kFileHeadFixedSize &&
           h.HostOS < 6 && IsAcceptableFileTime(h.FileTime) && h.UnpVer != 0 && h.Method >= 0x30 && h.Method <= 0x35 &&
           h.NameSize != 0;
}

// Only decodes, checking nothing, so head holds the fields even of a header that is then rejected.
void DecodeFixedPart(const uint8_t *b, CFileHead &h) {
    h.HeadCRC = Le16(b);
    h.HeadType = b[2];
    h.HeadFlags = Le16(b + 3);
    h.HeadSize = Le16(b + 5);
    h.PackSize = Le32(b + 7);
    h.UnpSize = Le32(b + 11);
    h.HostOS = b[15];
    h.FileCRC = Le32(b + 16);
    h.FileTime = Le32(b + 20);
    h.UnpVer = b[24];
    h.Method = b[25];
    h.NameSize = Le16(b + 26);
    h.FileAttr = Le32(b + 28);
}

// Walks the optional extended-time area, which only needs to be stepped over.
template <typename Source>
HeadResult SkipExtendedTimes(Source &source) {
    uint8_t word[2];
    if (!ReadAll(source, word, 2)) return HEAD_SHORT;
    // Four 4-bit fields, taken from the top nibble down; bit 8 of a field says its time is
    // present.
    const uint16_t flags = Le16(word);
    for (int i = 0; i < 4; ++i) {
        const unsigned mode = (flags >> (12 - 4 * i)) & 0xF;
        if (!(mode & 8)) continue;
        // The first time adds no 4-byte base, each later one does, and the low two mode bits add 0
        // to 3 bytes; mode 0xB in the second field gives 4 + 3 = 7 bytes, the buffer's size.
        const size_t length = (i == 0 ? 0 : 4) + (mode & 3);
        uint8_t skipped[7];
        if (!ReadAll(source, skipped, length)) return HEAD_SHORT;
    }
    return HEAD_OK;
}

// RAR 1.5-2.x put a file's comment, as a block of its own, inside the file header right
// behind the name. The header's CRC leaves it out. Returns the comment's size.
template <typename Source>
HeadResult SkipEmbeddedComment(Source &source, uint16_t &size) {
    uint8_t block[7];
    if (!ReadAll(source, block, sizeof block)) return HEAD_SHORT;
    size = Le16(block + 5);
    // A size below the 7 bytes already read would make the seek below go backwards, so it rules
    // the header out.
    if (block[2] != kCommentHeadType || size < sizeof block) return HEAD_BAD;
    // Any size that runs past the header is caught later, by the caller's check of the bytes
    // consumed against HeadSize.
    source.Seek(static_cast<int64_t>(size - sizeof block), kSeekCurrent);
    return HEAD_OK;
}

// The CRC of a whole file header, leaving out an embedded comment of commentSize bytes at
// commentStart.
uint16_t FileHeadCrc(std::span<const uint8_t> bytes, size_t commentStart, size_t commentSize) {
    // With a comment at 40 of 20 bytes in a 70-byte header, the CRC covers bytes 2-39 and then
    // 60-69.
    return commentSize ? HeaderCrc(bytes.subspan(2, commentStart - 2), bytes.subspan(commentStart + commentSize))
                       : HeaderCrc(bytes.subspan(2));
}

// Every header that can pass has at most this many bytes: the fixed part, both high sizes,
// a full name field, the salt and the largest extended-time area.
// An embedded comment can make a header as large as its size field allows.
constexpr size_t kLargestHead = 65535;

}  // namespace

uint16_t HeaderCrc(std::span<const uint8_t> bytes, std::span<const uint8_t> more) {
    uLong crc = crc32(0L, bytes.data(), static_cast<uInt>(bytes.size()));
    // Continuing from crc makes two pieces give the same value as one contiguous span.
    if (!more.empty()) crc = crc32(crc, more.data(), static_cast<uInt>(more.size()));  // a null buffer resets
    return static_cast<uint16_t>(crc & 0xFFFF);
}

bool IsAcceptableFileTime(uint32_t value) { return value == 0 || IsValidDosTime(value); }

bool IsValidDosTime(uint32_t value) {
    // DOS layout: seconds are stored halved in bits 0-4, so at most 29; the year bits are not
    // checked, and neither is the day against the month.
    const unsigned seconds = value & 0x1F;
    const unsigned minutes = (value >> 5) & 0x3F;
    const unsigned hours = (value >> 11) & 0x1F;
    const unsigned day = (value >> 16) & 0x1F;
    const unsigned month = (value >> 21) & 0xF;
    return seconds < 30 && minutes < 60 && hours < 24 && day >= 1 && month >= 1 && month <= 12;
}

std::u16string DecodeUnicodeName(std::span<const uint8_t> nameField, std::span<const uint8_t> encoded,
                                 size_t capacity) {
    std::u16string out;
    // encoded[0] is the high byte for mode-1 units, so output needs at least one more byte;
    // capacity 0 returns here, before the trim below subtracts one.
    if (encoded.size() <= 1 || capacity == 0) return out;
    size_t next = 1;
    // Reading past either span yields 0 instead of failing, so a truncated encoding still produces
    // a string.
    const auto take = [&]() -> unsigned { return next < encoded.size() ? encoded[next++] : 0u; };
    const auto nameByte = [&](size_t k) -> unsigned { return k < nameField.size() ? nameField[k] : 0u; };
    const unsigned high = encoded[0];
    unsigned flags = 0;
    int flagBits = 0;

    // Each flag byte supplies four 2-bit modes, high pair first; a new flag byte is taken once all
    // four are used.
    while (next < encoded.size() && out.size() < capacity) {
        if (flagBits == 0) {
            flags = take();
            flagBits = 8;
        }
        // Mode 0: one byte as the unit; 1: one byte under high; 2: two bytes, low first; 3: a run
        // taken from the single-byte name at the same positions.
        switch (flags >> 6) {
            case 0: out.push_back(static_cast<char16_t>(take())); break;
            case 1: out.push_back(static_cast<char16_t>(take() + (high << 8))); break;
            case 2: {
                const unsigned low = take();
                out.push_back(static_cast<char16_t>(low | take() << 8));
                break;
            }
            case 3: {
                const unsigned length = take();
                if (length & 0x80) {
                    // The run is (length & 0x7F) + 2 units: length 0x81, correction 1 and name
                    // byte 0x41 give three units, the first 0x42 under high.
                    const unsigned correction = take();
                    for (unsigned n = (length & 0x7F) + 2; n > 0 && out.size() < capacity; --n) {
                        out.push_back(static_cast<char16_t>(((nameByte(out.size()) + correction) & 0xFF) + (high << 8)));
                    }
                } else {
                    for (unsigned n = length + 2; n > 0 && out.size() < capacity; --n) {
                        // Name bytes pass through int8_t, so bytes from 0x80 up become units
                        // 0xFF80 and up.
                        out.push_back(static_cast<char16_t>(static_cast<int8_t>(nameByte(out.size()))));
                    }
                }
                break;
            }
        }
        flags = (flags << 2) & 0xFF;
        flagBits -= 2;
    }
    if (out.size() >= capacity) out.resize(capacity - 1);
    // The name is a C string: a zero unit ends it.
    const size_t end = out.find(u'\0');
    if (end != std::u16string::npos) out.resize(end);
    return out;
}

bool MainHeadFixedPartPasses(const uint8_t *b, CMainHead &head) {
    head.HeadCRC = Le16(b);
    head.HeadType = b[2];
    head.HeadFlags = Le16(b + 3);
    head.HeadSize = Le16(b + 5);
    head.Reserved1 = Le16(b + 7);
    head.Reserved2 = Le32(b + 9);
    // Without a comment the header is exactly 13 bytes; with one it may be longer, but only the
    // low nine flag bits and zero reserved fields are allowed.
    if (head.HeadType != kMainHeadType || head.HeadSize < kMainHeadSize) return false;
    if (head.HeadFlags & kMainHeadComment) {
        if ((head.HeadFlags & ~0x01FF) || head.Reserved1 || head.Reserved2) return false;
    } else if (head.HeadSize != kMainHeadSize) {
        return false;
    }
    // The CRC covers bytes 2-12 only, so it is checked from the fixed part without reading any
    // comment behind it.
    return HeaderCrc({b + 2, kMainHeadSize - 2}) == head.HeadCRC;
}

bool FileHeadFixedPartPasses(const uint8_t *b, CFileHead &head) {
    DecodeFixedPart(b, head);
    return PassesFileHeadTests(head);
}

HeadResult ReadMainHead(CFileEx &source, CMainHead &head) {
    uint8_t b[kMainHeadSize];
    head.HeadPos = source.GetPosition();
    if (!ReadAll(source, b, sizeof b)) return HEAD_SHORT;
    if (!MainHeadFixedPartPasses(b, head)) return HEAD_BAD;

    // Behind a main header that says the other headers are encrypted comes a salt, not a block.
    if (head.HeadFlags & kMainHeadEncryptedHeaders) return HEAD_OK;
    // As a further test, the block behind the header must carry a known type at its offset 2, or
    // the source must end right there.
    const uint64_t behind = head.HeadPos + head.HeadSize;
    if (source.Seek(static_cast<int64_t>(behind), kSeekBegin) != behind) return HEAD_BAD;
    uint8_t next[3];
    switch (source.Read(next, sizeof next)) {
        case 0: return HEAD_OK;
        case 3: return next[2] >= kMarkHeadType && next[2] <= kLastBlockType ? HEAD_OK : HEAD_BAD;
        // One or two bytes left: a block too short to hold a type.
        default: return HEAD_BAD;
    }
}

namespace {

// Everything behind the fixed part. Kept out of line: its buffers are large, and the
// scanner must not pay for them at offsets that fail the first tests.
template <typename Source>
[[gnu::noinline]] HeadResult ReadFileHeadRest(CFileHead &head, Source &source) {
    // Both high halves start at 0, so each branch below sets only what it knows.
    head.HighPackSize = 0;
    head.HighUnpSize = 0;
    if (head.HeadFlags & kFileHeadLarge) {
        uint8_t high[8];
        if (!ReadAll(source, high, sizeof high)) return HEAD_SHORT;
        head.HighPackSize = Le32(high);
        head.HighUnpSize = Le32(high + 4);
    } else if (head.UnpSize == 0xFFFFFFFF) {
        head.HighUnpSize = 0x7FFFFFFF;  // the unpacked size is unknown
    }
    // HighPackSize 1 and PackSize 0x10 give 0x100000010.
    head.FullPackSize = uint64_t{head.HighPackSize} << 32 | head.PackSize;
    head.FullUnpSize = uint64_t{head.HighUnpSize} << 32 | head.UnpSize;

    std::array<uint8_t, kMaxNameBytes> name;
    const size_t nameLength = std::min<size_t>(head.NameSize, kMaxNameBytes);
    if (!ReadAll(source, name.data(), nameLength)) return HEAD_SHORT;
    const std::span<const uint8_t> field(name.data(), nameLength);
    // The single-byte name ends at the first zero or the field's end, capped at
    // kMaxSingleByteName; the Unicode encoding starts right behind that zero.
    const size_t zero = std::find(field.begin(), field.end(), 0) - field.begin();
    const std::string_view singleByte(reinterpret_cast<const char *>(name.data()), std::min(zero, kMaxSingleByteName));
    head.FileNameW.clear();
    if (head.HeadFlags & kFileHeadUnicode) {
        const auto encoded = zero < nameLength ? field.subspan(zero + 1) : std::span<const uint8_t>();
        head.FileNameW = DecodeUnicodeName(field, encoded);
        // A Unicode flag with nothing decoded is dropped, so DisplayName falls back to the
        // single-byte name.
        if (head.FileNameW.empty()) head.HeadFlags &= ~kFileHeadUnicode;
    }
    head.FileName = SingleByteNameToUtf16(singleByte);
    if (head.FileName.empty() && head.FileNameW.empty()) return HEAD_BAD;

    uint64_t commentStart = 0;
    uint16_t commentSize = 0;
    if (head.HeadFlags & kFileHeadComment) {
        // The comment's offset within the header, needed to leave it out of the CRC.
        commentStart = source.GetPosition() - head.HeadPos;
        if (const HeadResult comment = SkipEmbeddedComment(source, commentSize); comment != HEAD_OK) return comment;
    }
    if (head.HeadFlags & kFileHeadSalt) {
        uint8_t salt[8];
        // The salt is only stepped over; its bytes still count toward the length consumed.
        if (!ReadAll(source, salt, sizeof salt)) return HEAD_SHORT;
    }
    if (head.HeadFlags & kFileHeadExtTime) {
        // SkipExtendedTimes never returns HEAD_BAD, so only a short source ends the read here.
        if (SkipExtendedTimes(source) == HEAD_SHORT) return HEAD_SHORT;
    }

    const uint64_t consumed = source.GetPosition() - head.HeadPos;
    // The optional parts must add up to HeadSize exactly, which catches misread flags and comment
    // sizes; more than 2 bytes keeps the CRC span non-empty.
    if (consumed != head.HeadSize || consumed <= 2) return HEAD_BAD;
    std::array<uint8_t, kLargestHead> whole;
    // The fields were read piecemeal, so the header is read again in one piece for the CRC; a
    // short reread counts as bad, not short.
    source.Seek(static_cast<int64_t>(head.HeadPos), kSeekBegin);
    if (!ReadAll(source, whole.data(), head.HeadSize)) return HEAD_BAD;
    const std::span<const uint8_t> bytes(whole.data(), head.HeadSize);
    return FileHeadCrc(bytes, commentStart, commentSize) == head.HeadCRC ? HEAD_OK : HEAD_BAD;
}

}  // namespace

namespace {

template <typename Source>
HeadResult ReadFileHeadFrom(CFileHead &head, Source &source) {
    uint8_t fixed[kFileHeadFixedSize];
    // Every offset taken later, such as the comment's, is relative to this; a MemorySource starts
    // at 0.
    head.HeadPos = source.GetPosition();
    if (!ReadAll(source, fixed, sizeof fixed)) return HEAD_SHORT;
    if (!FileHeadFixedPartPasses(fixed, head)) return HEAD_BAD;
    return ReadFileHeadRest(head, source);
}

}  // namespace

HeadResult ReadFileHead(CFileHead &head, CFileEx &source) { return ReadFileHeadFrom(head, source); }

HeadResult ParseFileHead(std::span<const uint8_t> bytes, CFileHead &head) {
    // Parsing from memory runs exactly the checks the file reader runs.
    MemorySource source(bytes);
    return ReadFileHeadFrom(head, source);
}

void RewritePackSize(std::span<uint8_t> header, uint64_t packSize) {
    const uint16_t flags = Le16(header.data() + 3);
    // The name follows the fixed part, and the 8 high-size bytes when present; an embedded comment
    // follows the name.
    const size_t nameStart = kFileHeadFixedSize + (flags & kFileHeadLarge ? 8 : 0);
    PutLe32(header.data() + 7, static_cast<uint32_t>(packSize));
    // Without the large flag, packSize fits in 32 bits by the precondition.
    if (flags & kFileHeadLarge) PutLe32(header.data() + kFileHeadFixedSize, static_cast<uint32_t>(packSize >> 32));
    size_t commentStart = 0;
    size_t commentSize = 0;
    if (flags & kFileHeadComment) {
        commentStart = nameStart + Le16(header.data() + 26);
        // The comment's size sits at offset 5 of its block, where SkipEmbeddedComment reads it.
        commentSize = Le16(header.data() + commentStart + 5);
    }
    const uint16_t crc = FileHeadCrc(header, commentStart, commentSize);
    header[0] = crc & 0xFF;
    header[1] = crc >> 8;
}

SplitFlags FileHeadSplitFlags(std::span<const uint8_t> header) {
    const uint16_t flags = Le16(header.data() + 3);
    return {(flags & kFileHeadSplitBefore) != 0, (flags & kFileHeadSplitAfter) != 0};
}

uint64_t FileHeadUnpackedSize(std::span<const uint8_t> header) {
    // The large flag counts only when the header is long enough to hold the high halves; the
    // unpacked one is at 36.
    const bool large = (Le16(header.data() + 3) & kFileHeadLarge) && header.size() >= kFileHeadFixedSize + 8;
    const uint64_t high = large ? Le32(header.data() + kFileHeadFixedSize + 4) : 0;
    return high << 32 | Le32(header.data() + 11);
}

std::u16string FileHeadRawName(std::span<const uint8_t> header) {
    const size_t start = kFileHeadFixedSize + (Le16(header.data() + 3) & kFileHeadLarge ? 8 : 0);
    // Start and size are clamped to the header, so a short header gives a shorter or empty name
    // instead of a read past its end.
    const size_t size = std::min<size_t>(Le16(header.data() + 26), header.size() - std::min(start, header.size()));
    // Each byte becomes one unit unchanged, so two names compare equal only when the stored fields
    // match byte for byte.
    return std::u16string(header.begin() + static_cast<std::ptrdiff_t>(std::min(start, header.size())),
                          header.begin() + static_cast<std::ptrdiff_t>(std::min(start, header.size()) + size));
}

void MakeWholeItemHeader(std::vector<uint8_t> &header, uint64_t packSize) {
    uint16_t flags = Le16(header.data() + 3) & ~(kFileHeadSplitBefore | kFileHeadSplitAfter);
    // A total above 32 bits needs the 64-bit layout; a header that already has it only needs new
    // values.
    if (packSize > 0xFFFFFFFFu && !(flags & kFileHeadLarge)) {
        // The high halves of both sizes go right behind the fixed part.
        const uint32_t unpacked = Le32(header.data() + 11);
        uint8_t high[8] = {};
        // The high packed half stays 0 until RewritePackSize fills it; an unknown unpacked size
        // gets the 0x7FFFFFFF high half ReadFileHeadRest gives it.
        PutLe32(high + 4, unpacked == 0xFFFFFFFFu ? 0x7FFFFFFFu : 0);
        header.insert(header.begin() + kFileHeadFixedSize, high, high + 8);
        flags |= kFileHeadLarge;
        // HeadSize grows by the 8 inserted bytes: 50 becomes 58.
        const uint16_t size = static_cast<uint16_t>(Le16(header.data() + 5) + 8);
        header[5] = size & 0xFF;
        header[6] = size >> 8;
    }
    header[3] = flags & 0xFF;
    header[4] = flags >> 8;
    // The flags must be stored first: RewritePackSize reads them to find the high field and the
    // comment, then recomputes the CRC.
    RewritePackSize(header, packSize);
}

}  // namespace zeko::nsRARDefs5
