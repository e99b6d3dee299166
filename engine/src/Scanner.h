// Stage 1: the walk over the whole source, one byte at a time, for every offset at which a
// valid file header starts, and the first valid main header before them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RARDefs5.h"

namespace zeko {

class CCommunicator;
class CFileEx;

// What the rebuild needs of an accepted file header. Everything else about it was logged
// when it was found, so an archive of many small items costs little memory here.
struct CItemSpan {
    uint64_t HeadPos;
    uint64_t FullPackSize;
    uint16_t HeadSize;
};

struct ScanResult {
    std::vector<CItemSpan> headers;  // in the order found
    std::unique_ptr<nsRARDefs5::CMainHead> mainHead;
    uint64_t itemCount = 0;
};

// The scan's progress at a reader position: a whole percent of the length, at most 100.
uint8_t ScanPercent(uint64_t position, uint64_t length);

// Logs every accepted header and reports progress; a stop answer ends the scan with what
// was found so far.
void ScanArchive(CFileEx &source, CCommunicator &comm, bool fastScan, ScanResult &result);

}  // namespace zeko
