// Stage 2: one new, well-formed archive with a fresh marker, one main header and every
// header the scan accepted, each followed by its packed data copied from the source.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zeko {

class CFileEx;
class CRARFile5;
struct ScanResult;

constexpr std::array<uint8_t, 7> kMarkerBlock = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};

std::array<uint8_t, 13> BuildMainHeader(uint16_t flags);

// The main header flags the options ask for.
uint16_t MainHeaderFlags(bool volume, bool solid, const std::u16string &sourcePath);

// Writes the rebuilt archive at tempPath and returns how many items it holds. A file that
// cannot be created is reported (text 13) and yields no items; a failed write raises.
uint64_t RebuildArchive(CRARFile5 &archive, CFileEx &source, const ScanResult &scan,
                        const std::u16string &sourcePath, const std::u16string &tempPath);

}  // namespace zeko
