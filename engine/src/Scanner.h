// Stage 1: the walk over the whole source, one byte at a time, for every offset at which a
// valid file header of either format (RAR 1.5-4.x or RAR 5.0) starts, and the first valid
// main header of each format before them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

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
};

struct ScanResult {
    std::vector<CItemSpan> headers;  // in the order found, both formats
    std::unique_ptr<nsRARDefs5::CMainHead> mainHead;
    std::optional<CItemSpan> mainHead50;  // the first RAR 5.0 main header before any RAR 5.0 item
    uint64_t itemCount = 0;
    bool encryptedHeaders50 = false;  // a RAR 5.0 archive encryption header was found

    bool Holds(ArchiveFormat format) const;
};

// The scan's progress at a reader position: a whole percent of the length, at most 100.
uint8_t ScanPercent(uint64_t position, uint64_t length);

// Logs every accepted header and reports progress; a stop answer ends the scan with what
// was found so far.
void ScanArchive(CFileEx &source, CCommunicator &comm, bool fastScan, ScanResult &result);

}  // namespace zeko
