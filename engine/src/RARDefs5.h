// The RAR 1.5-4.x block headers the engine looks for, and the readers that decide whether
// one starts at the source's current position.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zeko {
class CFileEx;
}

namespace zeko::nsRARDefs5 {

enum HeadResult : int { HEAD_SHORT = 0, HEAD_BAD = 1, HEAD_OK = 2 };

constexpr uint8_t kMarkHeadType = 0x72;
constexpr uint8_t kMainHeadType = 0x73;
constexpr uint8_t kFileHeadType = 0x74;
constexpr uint8_t kCommentHeadType = 0x75;
constexpr uint8_t kLastBlockType = 0x7A;
constexpr uint8_t kEndArcHeadType = 0x7B;

constexpr uint16_t kMainHeadVolume = 0x0001;
constexpr uint16_t kMainHeadComment = 0x0002;
constexpr uint16_t kMainHeadSolid = 0x0008;
constexpr uint16_t kMainHeadNewNumbering = 0x0010;
constexpr uint16_t kMainHeadEncryptedHeaders = 0x0080;

constexpr uint16_t kEndArcNextVolume = 0x0001;

constexpr uint16_t kFileHeadSplitBefore = 0x0001;
constexpr uint16_t kFileHeadSplitAfter = 0x0002;
constexpr uint16_t kFileHeadEncrypted = 0x0004;
constexpr uint16_t kFileHeadSolid = 0x0010;  // decoded from the items before it
constexpr uint16_t kFileHeadComment = 0x0008;  // RAR 1.5-2.x: a comment block inside the header
constexpr uint16_t kFileHeadLarge = 0x0100;
constexpr uint16_t kFileHeadUnicode = 0x0200;
constexpr uint16_t kFileHeadSalt = 0x0400;
constexpr uint16_t kFileHeadExtTime = 0x1000;
constexpr uint16_t kFileHeadHasData = 0x8000;

constexpr size_t kMainHeadSize = 13;
// An end block holds at most a data CRC, a volume number and reserved space besides its
// fixed part.
constexpr size_t kEndArcHeadMinSize = 7;
constexpr size_t kEndArcHeadMaxSize = 7 + 4 + 2 + 7;
constexpr size_t kFileHeadFixedSize = 32;
constexpr size_t kFileHeadMethodAt = 25;
constexpr uint8_t kFileHeadStoredMethod = 0x30;
constexpr size_t kMaxNameBytes = 8191;
constexpr size_t kMaxSingleByteName = 2047;
constexpr size_t kUnicodeNameCapacity = 2048;

struct CMainHead {
    uint16_t HeadCRC = 0;
    uint8_t HeadType = 0;
    uint16_t HeadFlags = 0;
    uint16_t HeadSize = 0;
    uint16_t Reserved1 = 0;
    uint32_t Reserved2 = 0;
    uint64_t HeadPos = 0;
};

struct CFileHead {
    uint16_t HeadCRC = 0;
    uint8_t HeadType = 0;
    uint16_t HeadFlags = 0;
    uint16_t HeadSize = 0;
    uint32_t PackSize = 0;
    uint32_t UnpSize = 0;
    uint8_t HostOS = 0;
    uint32_t FileCRC = 0;
    uint32_t FileTime = 0;
    uint8_t UnpVer = 0;
    uint8_t Method = 0;
    uint16_t NameSize = 0;
    uint32_t FileAttr = 0;
    uint32_t HighPackSize = 0;
    uint32_t HighUnpSize = 0;
    uint64_t FullPackSize = 0;
    uint64_t FullUnpSize = 0;
    std::u16string FileName;
    std::u16string FileNameW;
    uint64_t HeadPos = 0;

    // The name the item goes by: the Unicode name when there is one.
    const std::u16string &DisplayName() const { return FileNameW.empty() ? FileName : FileNameW; }
};

// The low 16 bits of the CRC-32 of a header's bytes from offset 2 to its end, given in one
// or two pieces.
uint16_t HeaderCrc(std::span<const uint8_t> headerFromOffset2, std::span<const uint8_t> more = {});

bool IsValidDosTime(uint32_t value);
// A file time the readers accept: a plausible one, or 0, which archivers write for "no time".
bool IsAcceptableFileTime(uint32_t value);

// Decodes the Unicode part of a name field. nameField is the whole field as read; encoded
// is the part after its first zero byte; at most capacity - 1 units come out.
std::u16string DecodeUnicodeName(std::span<const uint8_t> nameField, std::span<const uint8_t> encoded,
                                 size_t capacity = kUnicodeNameCapacity);

// The tests the readers make on a header's fixed part (13 or 32 bytes), before they read
// anything more; they fill head as far as the fixed part goes.
bool MainHeadFixedPartPasses(const uint8_t *bytes, CMainHead &head);
bool FileHeadFixedPartPasses(const uint8_t *bytes, CFileHead &head);

// Both read at the source's position and leave it anywhere, except ReadFileHead after
// HEAD_OK, which leaves it right behind the header.
HeadResult ReadMainHead(CFileEx &source, CMainHead &head);
HeadResult ReadFileHead(CFileHead &head, CFileEx &source);
// The same on bytes held in memory, which begin at the header (HeadPos is then 0).
HeadResult ParseFileHead(std::span<const uint8_t> bytes, CFileHead &head);

// Makes a whole file header, as ReadFileHead accepted it, claim packSize bytes of packed
// data, and gives it the CRC that goes with the change. packSize is never larger than the
// claim it replaces, so it always fits the header's fields.
void RewritePackSize(std::span<uint8_t> header, uint64_t packSize);

struct SplitFlags {
    bool before;  // the item's data continues from the previous volume
    bool after;   // and goes on in the next one
};
SplitFlags FileHeadSplitFlags(std::span<const uint8_t> header);
// The size a whole file header, as ReadFileHead accepted it, says its item unpacks to.
uint64_t FileHeadUnpackedSize(std::span<const uint8_t> header);
// The name field as stored, each byte one character: parts of one item carry the same.
std::u16string FileHeadRawName(std::span<const uint8_t> header);

// Makes the header of one part of a split item the header of the whole item: no split
// flags, packSize bytes of packed data (with the 64-bit size fields where it needs them).
void MakeWholeItemHeader(std::vector<uint8_t> &header, uint64_t packSize);

}  // namespace zeko::nsRARDefs5
