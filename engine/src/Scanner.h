// Stage 1: the walk over the whole source, one byte at a time, for every offset at which a
// valid file header of either format (RAR 1.5-4.x or RAR 5.0) starts, and the first valid
// main header of each format before them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <memory>
#include <optional>
#include <vector>

#include "CandidateFinder.h"
#include "RAR50Defs.h"
#include "RARDefs5.h"

namespace zeko {

class CCommunicator;
class CFileEx;

// What the rebuild needs of an accepted file header. Everything else about it was logged
// when it was found, so an archive of many small items costs little memory here.
enum class ArchiveFormat : uint8_t { Rar15, Rar50 };

struct CItemSpan {
    uint64_t HeadPos;
    uint64_t FullPackSize;
    uint32_t HeadSize;
    ArchiveFormat Format;
    uint16_t Volume = 0;  // which volume of the set holds it
};

struct ScanResult {
    std::vector<CItemSpan> headers;  // in the order found, both formats
    std::unique_ptr<nsRARDefs5::CMainHead> mainHead;
    std::optional<CItemSpan> mainHead50;  // the first RAR 5.0 main header before any RAR 5.0 item
    uint64_t itemCount = 0;
    // The first RAR 5.0 encryption header: the headers behind it are encrypted.
    std::optional<nsRAR50::CHead50> encryption50;
    // The plaintext of the headers found encrypted, by their volume and where they start.
    std::map<std::pair<uint16_t, uint64_t>, std::vector<uint8_t>> decryptedHeaders;

    bool Holds(ArchiveFormat format) const;
};

// Logs an accepted item's lines and adds it to the result.
void AddFoundItem(CCommunicator &comm, ScanResult &result, const std::u16string &name, uint64_t packed, uint64_t unpacked,
                  const CItemSpan &span);

// The scan's progress at a reader position: a whole percent of the length, at most 100.
uint8_t ScanPercent(uint64_t position, uint64_t length);

// Where one source stands in the set scanned: its volume number, and the bytes of the set
// before it and in all, for one progress over the whole set (0: the source alone).
struct ScanExtent {
    uint16_t volume = 0;
    uint64_t before = 0;
    uint64_t total = 0;
};

// Whether the scan lists candidates ahead of itself on other threads (CCandidateFinder).
struct ScanLookAhead {
    enum class Mode { Automatic, Off, Given } mode = Mode::Automatic;
    CCandidateFinder::Setup setup{};
};

// Logs every accepted header and reports progress; a stop answer ends the scan with what
// was found so far. Scans of the volumes of one set add to the same result.
void ScanArchive(CFileEx &source, CCommunicator &comm, bool fastScan, ScanResult &result, ScanExtent extent = {},
                 ScanLookAhead lookAhead = {});

}  // namespace zeko
