/*
 * Pulls the compressed file items out of RAR 1.5-4.x and RAR 5.0 archives and rebuilds their
 * headers under new names. CompressedItems walks the blocks after the first marker or signature,
 * one header plus its data at a time, and keeps a CorpusItem for each file header that FileItem4
 * or FileItem5 accepts. A main header marking a volume, a solid archive or encrypted headers makes
 * the whole archive give nothing. Each item records where its name field lies in its copied
 * header, so RenamedHeader can splice in a new name through Replaced and then rewrite the sizes
 * and CRC that depend on it.
 */
#include "CorpusItems.h"

#include <zlib.h>

#include <algorithm>
#include <optional>
#include <span>

#include "Rar5Fixture.h"

namespace zeko::bench {
namespace {

constexpr uint8_t kMarker[] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr uint8_t kSignature5[] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x01, 0x00};
// Returned by AfterMarker when the marker is absent, which ends the block loops before their first
// pass.
constexpr size_t kNone = static_cast<size_t>(-1);

// zlib CRC-32 begun from 0, so the result matches the CRC fields the archives store.
uint32_t Crc(const uint8_t *data, size_t size) { return static_cast<uint32_t>(crc32(0L, data, static_cast<uInt>(size))); }

// Reads width bytes little-endian without a bounds check, so at + width must lie within bytes; for
// example, bytes 0x34 0x12 give 0x1234.
uint32_t Le(const Bytes &bytes, size_t at, int width) {
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return value;
}

// Writes the low width bytes of value little-endian; with width 2 the higher bits are dropped,
// which is how the 16-bit header CRC is stored.
void PutLe(Bytes &bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Self-extracting archives keep their code before the marker.
size_t AfterMarker(const Bytes &archive, std::span<const uint8_t> marker) {
    const auto found = std::search(archive.begin(), archive.end(), marker.begin(), marker.end());
    // The offset just past the first match, where the first block header begins.
    return found == archive.end() ? kNone : static_cast<size_t>(found - archive.begin()) + marker.size();
}

// Keeps the header up to nameStart, puts field in place of the old name and appends the rest from
// nameEnd, so a longer or shorter name shifts every later byte.
Bytes Replaced(const CorpusItem &item, const Bytes &field) {
    Bytes header(item.header.begin(), item.header.begin() + static_cast<std::ptrdiff_t>(item.nameStart));
    header.insert(header.end(), field.begin(), field.end());
    header.insert(header.end(), item.header.begin() + static_cast<std::ptrdiff_t>(item.nameEnd), item.header.end());
    return header;
}

// RAR 1.5-4.x

constexpr uint8_t kFileBlock = 0x74;
constexpr uint8_t kMainBlock = 0x73;
constexpr uint8_t kEndBlock = 0x7B;
constexpr uint16_t kVolumeSolidOrEncryptedHeaders = 0x0001 | 0x0008 | 0x0080;
// An embedded comment counts too: unrar reports those comments as corrupt even in the samples.
constexpr uint16_t kSplitEncryptedCommentedOrSolid = 0x01 | 0x02 | 0x04 | 0x08 | 0x10;
constexpr uint16_t kDirectory = 0xE0;
constexpr uint16_t kLargeSizes = 0x0100;
constexpr uint16_t kUnicodeName = 0x0200;
constexpr uint16_t kDataFollows = 0x8000;
constexpr uint8_t kStored = 0x30;
constexpr uint8_t kUnixHost = 3;
constexpr uint32_t kUnixFileType = 0xF000;
constexpr uint32_t kUnixSymlink = 0xA000;

// A link's data is its target: copies of it would point wherever the sample said.
bool Symlink4(const Bytes &header) {
    // Reads the host byte at 15 and masks the four bytes at 28 with kUnixFileType; other hosts
    // never count as links here.
    return header[15] == kUnixHost && (Le(header, 28, 4) & kUnixFileType) == kUnixSymlink;
}

std::optional<CorpusItem> FileItem4(Bytes header, Bytes packed) {
    const uint16_t flags = static_cast<uint16_t>(Le(header, 3, 2));
    const bool large = flags & kLargeSizes;
    CorpusItem item;
    // With large sizes the name starts 8 bytes later, after the high words of the packed and
    // unpacked sizes.
    item.nameStart = large ? 40 : 32;
    // The two bytes at 26 hold the name length, so a 9-byte name gives nameEnd 41 in a
    // 32-byte-based header; the check below keeps that end within the header.
    item.nameEnd = item.nameStart + Le(header, 26, 2);
    if (item.nameEnd > header.size() || (flags & kSplitEncryptedCommentedOrSolid) || (flags & kDirectory) == kDirectory ||
        header[25] == kStored || Symlink4(header)) {
        return std::nullopt;
    }
    // The high word at 36 only counts with kLargeSizes; the check on nameEnd has already proved
    // the header reaches byte 40.
    item.unpackedSize = Le(header, 11, 4) | (large ? static_cast<uint64_t>(Le(header, 36, 4)) << 32 : 0);
    item.crc = Le(header, 16, 4);
    item.header = std::move(header);
    item.packed = std::move(packed);
    return item;
}

std::vector<CorpusItem> Rar4Items(const Bytes &archive) {
    std::vector<CorpusItem> items;
    // Each block starts with two CRC bytes, a type byte at 2, flags at 3 and a header size at 5,
    // so 7 bytes must remain before they are read.
    for (size_t at = AfterMarker(archive, kMarker); at != kNone && at + 7 <= archive.size();) {
        const uint8_t type = archive[at + 2];
        const uint16_t flags = static_cast<uint16_t>(Le(archive, at + 3, 2));
        const size_t headerSize = Le(archive, at + 5, 2);
        // A size under 7 would make no progress and one past the end would read out of range, so
        // either ends the walk.
        if (headerSize < 7 || headerSize > archive.size() - at) break;
        // A file header always gives its packed size, whatever its flags say.
        const bool dataFollows = (flags & kDataFollows) || type == kFileBlock;
        // The low 32 bits of the data size sit at 7 and need an 11-byte header.
        uint64_t dataSize = dataFollows && headerSize >= 11 ? Le(archive, at + 7, 4) : 0;
        if (type == kFileBlock && (flags & kLargeSizes) && headerSize >= 36) {
            dataSize |= static_cast<uint64_t>(Le(archive, at + 32, 4)) << 32;
        }
        // Returning empty rather than the items found so far drops every item of such an archive.
        if (type == kMainBlock && (flags & kVolumeSolidOrEncryptedHeaders)) return {};
        const auto data = archive.begin() + static_cast<std::ptrdiff_t>(at + headerSize);
        // Packed data that runs past the end means a truncated archive, so the walk stops rather
        // than copying a partial item.
        if (type == kEndBlock || dataSize > static_cast<uint64_t>(archive.end() - data)) break;
        // FileItem4 reads fields up to offset 32, so shorter file headers are skipped but still
        // stepped over.
        if (type == kFileBlock && headerSize >= 32) {
            auto item = FileItem4(Bytes(data - static_cast<std::ptrdiff_t>(headerSize), data),
                                  Bytes(data, data + static_cast<std::ptrdiff_t>(dataSize)));
            if (item) items.push_back(std::move(*item));
        }
        // Moves to the next block, past this header and its data.
        at += headerSize + dataSize;
    }
    return items;
}

Bytes RenamedHeader4(const CorpusItem &item, const std::string &name) {
    Bytes header = Replaced(item, Bytes(name.begin(), name.end()));
    // Clears the Unicode-name flag, since the new name is plain bytes.
    PutLe(header, 3, Le(header, 3, 2) & ~kUnicodeName, 2);
    PutLe(header, 26, static_cast<uint32_t>(name.size()), 2);
    // Rewrites the header size at 5 and then the CRC at 0 over everything after the CRC; the size
    // must come first because the CRC covers it.
    PutLe(header, 5, static_cast<uint32_t>(header.size()), 2);
    PutLe(header, 0, Crc(header.data() + 2, header.size() - 2) & 0xFFFF, 2);
    return header;
}

// RAR 5.0

// Reads the fields of a header; a read past its end marks the header as broken.
class Fields {
public:
    Fields(const Bytes &bytes, size_t at, size_t end) : bytes_(bytes), at_(at), end_(end) {}

    // Reads a 7-bit-per-byte number, low bits first, while the high bit marks more; 0x85 0x01
    // gives 5 | 1 << 7 = 133. Running out of bytes or past 10 bytes sets broken_ and gives 0.
    uint64_t Vint() {
        uint64_t value = 0;
        for (int shift = 0; shift < 64 && at_ < end_; shift += 7) {
            const uint8_t byte = bytes_[at_++];
            value |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return value;
        }
        broken_ = true;
        return 0;
    }
    // Once broken_ is set it returns 0 without moving, so later reads cannot overrun end_.
    uint32_t Le32() {
        if (end_ - at_ < 4) broken_ = true;
        if (broken_) return 0;
        at_ += 4;
        return Le(bytes_, at_ - 4, 4);
    }
    // A count past end_ marks the reader broken instead of moving at_ beyond the header.
    void Skip(uint64_t count) {
        if (count > end_ - at_) broken_ = true;
        if (!broken_) at_ += count;
    }
    size_t At() const { return at_; }
    size_t Left() const { return end_ - at_; }
    bool Broken() const { return broken_; }

private:
    const Bytes &bytes_;
    size_t at_;
    size_t end_;
    bool broken_ = false;
};

constexpr uint64_t kFileHeader = 2;
constexpr uint64_t kMainHeader = 1;
constexpr uint64_t kEncryptionHeader = 4;
constexpr uint64_t kEndHeader = 5;
constexpr uint64_t kExtraArea = 0x01;
constexpr uint64_t kDataArea = 0x02;
constexpr uint64_t kSplit = 0x08 | 0x10;
constexpr uint64_t kVolumeOrSolid = 0x0001 | 0x0004;
constexpr uint64_t kFileFlagsOfPlainFile = 0x01 | 0x04 | 0x08;  // directory, CRC present, size unknown
constexpr uint64_t kCrcPresent = 0x04;
constexpr uint64_t kMtimePresent = 0x02;
constexpr uint64_t kSolidItem = 0x40;
constexpr uint64_t kEncryptionRecord = 1;
constexpr uint64_t kRedirectionRecord = 5;

// Encrypted data cannot be checked without its password, and a link or a copy of another item
// names its target. A broken extra area counts as one that might do either.
bool EncryptedOrRedirected(const Bytes &header, size_t extraStart) {
    // Each record is a size, then a type counted from just after the size; start lies past the
    // size field, so every pass moves on even when the size is 0.
    for (size_t at = extraStart; at < header.size();) {
        Fields record(header, at, header.size());
        const uint64_t size = record.Vint();
        const size_t start = record.At();
        const uint64_t type = record.Vint();
        // A size running past the header is treated like a bad record, so the item is refused.
        if (type == kEncryptionRecord || type == kRedirectionRecord || record.Broken() || size > header.size() - start) {
            return true;
        }
        at = start + size;
    }
    return false;
}

std::optional<CorpusItem> FileItem5(const Bytes &header, size_t fileFieldsStart, uint64_t headerFlags, uint64_t extraSize,
                                    Bytes packed) {
    // The file fields follow the header type, flags and area sizes, in the order read below.
    Fields fields(header, fileFieldsStart, header.size());
    CorpusItem item;
    const uint64_t fileFlags = fields.Vint();
    item.unpackedSize = fields.Vint();
    fields.Vint();  // attributes
    if (fileFlags & kMtimePresent) fields.Skip(4);
    item.crc = fileFlags & kCrcPresent ? fields.Le32() : 0;
    const uint64_t compression = fields.Vint();
    fields.Vint();  // host system
    // nameStart is taken before the length, so the renamed copy replaces length and name together.
    item.nameStart = fields.At();
    fields.Skip(fields.Vint());
    item.nameEnd = fields.At();
    // Three bits from bit 7 of the compression info; 0 means the item is stored.
    const bool compressed = (compression >> 7) & 7;
    // The file flags must equal kCrcPresent exactly: not a directory, size known, CRC present.
    // extraSize beyond what is left means the extra area would overlap the fields read above.
    if (fields.Broken() || extraSize > fields.Left() || (headerFlags & kSplit) ||
        (fileFlags & kFileFlagsOfPlainFile) != kCrcPresent || (compression & kSolidItem) || !compressed ||
        EncryptedOrRedirected(header, header.size() - extraSize)) {
        return std::nullopt;
    }
    item.header = header;
    item.packed = std::move(packed);
    return item;
}

std::vector<CorpusItem> Rar5Items(const Bytes &archive) {
    std::vector<CorpusItem> items;
    // The four bytes after at are the header CRC; the header size follows as a vint.
    for (size_t at = AfterMarker(archive, kSignature5); at != kNone && at + 4 < archive.size();) {
        Fields size(archive, at + 4, archive.size());
        const uint64_t headerSize = size.Vint();
        if (size.Broken() || headerSize > size.Left()) break;
        const auto start = archive.begin() + static_cast<std::ptrdiff_t>(size.At());
        const auto end = start + static_cast<std::ptrdiff_t>(headerSize);
        // The copy starts at the header type, after the CRC and size, matching what RenamedHeader5
        // rebuilds.
        const Bytes header(start, end);
        Fields fields(header, 0, header.size());
        const uint64_t type = fields.Vint();
        const uint64_t flags = fields.Vint();
        const uint64_t extraSize = flags & kExtraArea ? fields.Vint() : 0;
        const uint64_t dataSize = flags & kDataArea ? fields.Vint() : 0;
        // An encryption header makes the rest unreadable and an end header closes the archive, so
        // either stops the walk.
        if (fields.Broken() || type == kEncryptionHeader || type == kEndHeader ||
            dataSize > static_cast<uint64_t>(archive.end() - end)) {
            break;
        }
        // After the type, flags and area sizes of a main header comes its archive flags vint.
        if (type == kMainHeader && (fields.Vint() & kVolumeOrSolid)) return {};
        if (type == kFileHeader) {
            Bytes packed(end, end + static_cast<std::ptrdiff_t>(dataSize));
            auto item = FileItem5(header, fields.At(), flags, extraSize, std::move(packed));
            if (item) items.push_back(std::move(*item));
        }
        // The next header starts after this header and its data area.
        at = static_cast<size_t>(end - archive.begin()) + dataSize;
    }
    return items;
}

Bytes RenamedHeader5(const CorpusItem &item, const std::string &name) {
    // The name field is its length vint followed by the name bytes.
    Bytes nameField = zeko::test::Vint(name.size());
    nameField.insert(nameField.end(), name.begin(), name.end());
    const Bytes fields = Replaced(item, nameField);
    Bytes sized = zeko::test::Vint(fields.size());
    sized.insert(sized.end(), fields.begin(), fields.end());
    Bytes header(4);
    // Builds the size vint plus fields first, since the CRC covers them; 300 bytes of fields give
    // the size 0xAC 0x02 and a 306-byte header.
    PutLe(header, 0, Crc(sized.data(), sized.size()), 4);
    header.insert(header.end(), sized.begin(), sized.end());
    return header;
}

}  // namespace

std::vector<CorpusItem> CompressedItems(const Bytes &archive, bool rar5) {
    return rar5 ? Rar5Items(archive) : Rar4Items(archive);
}

Bytes RenamedHeader(const CorpusItem &item, const std::string &name, bool rar5) {
    return rar5 ? RenamedHeader5(item, name) : RenamedHeader4(item, name);
}

}  // namespace zeko::bench
