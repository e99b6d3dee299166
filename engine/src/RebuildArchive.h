// Stage 2: one new, well-formed archive with a fresh marker, one main header and every
// header the scan accepted, each followed by its packed data copied from the source.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zeko {

class CFile;
class CFileEx;
class CRARFile5;
struct ScanResult;

constexpr std::array<uint8_t, 7> kMarkerBlock = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};

std::array<uint8_t, 13> BuildMainHeader(uint16_t flags);

// The main header flags the options ask for.
uint16_t MainHeaderFlags(bool volume, bool solid, const std::u16string &sourcePath);

// Where each written item's packed data starts in the rebuilt archive, in the order
// written; one entry per item.
using RebuiltLayout = std::vector<uint64_t>;

// Writes the rebuilt archive to target, which is open, empty and positioned at its start.
// A failed write raises.
RebuiltLayout RebuildArchive(CRARFile5 &archive, CFileEx &source, const ScanResult &scan,
                             const std::u16string &sourcePath, CFile &target);

}  // namespace zeko
