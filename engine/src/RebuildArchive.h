// Stage 2: new, well-formed archives, one per format found, each with a fresh marker, one
// main header and every header of that format the scan accepted, followed by its packed
// data copied from the source.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zeko {

class CFile;
class CFileEx;
class CSourceVolumes;
class CRARFile5;
class CRebuildTarget;
struct ScanResult;
enum class ArchiveFormat : uint8_t;

constexpr std::array<uint8_t, 7> kMarkerBlock = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};

std::array<uint8_t, 13> BuildMainHeader(uint16_t flags);

// The main header flags the options ask for.
uint16_t MainHeaderFlags(bool volume, bool solid, const std::u16string &sourcePath);

struct RebuiltLayout {
    // Where each written item's packed data starts in the rebuilt archive, in the order
    // written; one entry per item.
    std::vector<uint64_t> dataStarts;
    // What each of those items says it unpacks to; one entry per item.
    std::vector<uint64_t> unpackedSizes;
    // Whether an item is decoded from the items before it, whatever the main header says.
    bool solidItems = false;
    // Where the data of the items starts that were cut short and are compressed or encrypted:
    // their decoder reads on past the data into what its buffers held before, so each is
    // decoded by a handle of its own, and never split off.
    std::vector<uint64_t> cutDecodedStarts;
    // Whether a walk reads on behind the last item, where it finds the archive's end; not
    // so in the part of a split archive that the source holds, whose walk stops at its last
    // item and leaves what follows to the next part.
    bool readsToEnd = true;
};

// The rebuilt archives a scan calls for: one per format among the items found, in the order
// each format first appears; one of the format of the main header found when there is no
// item (RAR 1.5-4.x when there is none either).
std::vector<ArchiveFormat> FormatsToRebuild(const ScanResult &scan);

// Writes the rebuilt archive of one format, with the items of that format, to target, which
// is empty; a target that stays in place on the source at the end is the rebuilt archive
// exactly, the library reading it stops where the written archive would end. The items of a set of volumes are joined into
// one archive that is no volume, each item split over volumes written whole. itemsDone counts the items written by all
// calls of the stage, for its progress. A failed write raises.
RebuiltLayout RebuildArchive(CRARFile5 &archive, const CSourceVolumes &volumes, const ScanResult &scan,
                             const std::u16string &sourcePath, ArchiveFormat format, CRebuildTarget &target,
                             size_t &itemsDone);

}  // namespace zeko
