// The RAR 5.0 block headers the engine looks for, and the reader that decides whether one
// starts at a given place. Every header begins with the CRC-32 of the rest of it, then its
// size and its type as variable-length integers.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "RARDefs5.h"

namespace zeko {
class CFileEx;
}

namespace zeko::nsRAR50 {

using nsRARDefs5::HeadResult;

constexpr std::array<uint8_t, 8> kSignature = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x01, 0x00};

// Whether the signature starts at bytes, which hold at least its size.
bool IsSignature(const uint8_t *bytes);

enum HeadType : uint8_t {
    kMainHead = 1,
    kFileHead = 2,
    kServiceHead = 3,
    kEncryptionHead = 4,
    kEndHead = 5,
};

// Flags every header has.
constexpr uint64_t kHeadExtra = 0x0001;
constexpr uint64_t kHeadData = 0x0002;
constexpr uint64_t kHeadSplitBefore = 0x0008;
constexpr uint64_t kHeadSplitAfter = 0x0010;
// In a file header's compression information: decoded from the items before it.
constexpr uint64_t kCompSolid = 0x0040;
constexpr uint64_t kCompMethod = 0x0380;  // 0: stored
constexpr uint64_t kKnownHeadFlags = 0x007F;

// File and service headers.
constexpr uint64_t kFileDirectory = 0x0001;
constexpr uint64_t kFileTime = 0x0002;
constexpr uint64_t kFileCrc = 0x0004;
constexpr uint64_t kFileUnknownSize = 0x0008;

// Main header.
constexpr uint64_t kArchiveVolume = 0x0001;
constexpr uint64_t kArchiveVolumeNumber = 0x0002;
constexpr uint64_t kArchiveSolid = 0x0004;

// The largest header the reader accepts: the archiver's own headers stay far below, and a
// header this size still fits the source reader's window.
constexpr size_t kLargestHead = 65536;
constexpr size_t kLargestName = 8192;
// Bytes the quick test needs: the CRC, a size of up to three bytes, the type, the flags,
// the extra area's size (below the header's), the data size and a file header's flags.
constexpr size_t kQuickTestBytes = 4 + 3 + 1 + 1 + 3 + 10 + 1;

struct CHead50 {
    uint64_t HeadPos = 0;
    uint32_t HeadSize = 0;  // all of it, from the CRC to the end of the extra area
    uint32_t HeadCRC = 0;
    uint8_t Type = 0;
    uint64_t Flags = 0;
    uint64_t ExtraSize = 0;
    uint64_t DataSize = 0;
    // Main header.
    uint64_t ArchiveFlags = 0;
    // File and service headers.
    uint64_t FileFlags = 0;
    uint64_t UnpSize = 0;
    uint64_t Attributes = 0;
    uint32_t MTime = 0;
    uint32_t DataCRC = 0;
    uint64_t CompInfo = 0;
    uint64_t HostOS = 0;
    std::u16string Name;  // decoded from UTF-8
    // Encryption header.
    uint8_t KdfCount = 0;  // the key derivation runs 2^KdfCount rounds
    std::array<uint8_t, 16> Salt{};
    bool HasPasswordCheck = false;
    std::array<uint8_t, 12> PasswordCheck{};  // eight check bytes, then four of their SHA-256
};

// A variable-length integer: seven bits a byte, lowest first, high bit set on every byte but
// the last. Returns the bytes it took, or 0 when it does not end within the bytes given or
// within ten bytes.
size_t ReadVint(std::span<const uint8_t> bytes, uint64_t &value);
// Whether a whole file header, as ParseHead read it into head, carries an encryption record
// in its extra area; one that cannot be read through counts as one.
bool HasEncryptionRecord(std::span<const uint8_t> header, const CHead50 &head);

// The cheap first tests for a file or service header at a place whose next
// kQuickTestBytes bytes are given: a header size that fits, known flags and known file
// flags. Most places that fail them fail here, before any CRC is computed. (Main and
// encryption headers are looked for right behind a signature only.)
bool QuickTestPasses(const uint8_t *bytes);

// Reads a whole header from bytes, which begin at its CRC: HEAD_SHORT when more bytes are
// needed than given and the fields given pass, HEAD_BAD when a field or the CRC rules it
// out.
HeadResult ParseHead(std::span<const uint8_t> bytes, CHead50 &head);

// The same at the source's position: HEAD_SHORT only where the source ends before a header
// could even say its size. Leaves the position right behind the header after HEAD_OK,
// anywhere otherwise.
HeadResult ReadHead(CFileEx &source, CHead50 &head);

// Makes a whole header, as ParseHead accepted it, claim dataSize bytes of data, and gives it
// the CRC that goes with the change. dataSize is never larger than the claim it replaces, so
// the field keeps its length.
void RewriteDataSize(std::span<uint8_t> header, uint64_t dataSize);

// The header of one part of a split item made the header of the whole item: no split flags,
// dataSize bytes of data. The size field may grow, and the header with it.
std::vector<uint8_t> WholeItemHeader(std::span<const uint8_t> header, uint64_t dataSize);

// A main header with the given archive flags and nothing else, and the end-of-archive header.
std::array<uint8_t, 8> BuildMainHeader(uint64_t archiveFlags);
std::array<uint8_t, 8> BuildEndHeader();

}  // namespace zeko::nsRAR50
