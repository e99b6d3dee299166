// Stage 1: the walk over the whole source, one byte at a time, for every offset at which a
// valid file header starts, and the first valid main header before them.
#pragma once

#include <cstdint>
#include <memory>

#include "RARDefs5.h"

namespace zeko {

class CCommunicator;
class CFileEx;

struct ScanResult {
    nsRARDefs5::CFileHeadList headers;
    std::unique_ptr<nsRARDefs5::CMainHead> mainHead;
    uint64_t itemCount = 0;
};

// The scan's progress at a reader position: a whole percent of the length, at most 100.
uint8_t ScanPercent(uint64_t position, uint64_t length);

// Logs every accepted header and reports progress; a stop answer ends the scan with what
// was found so far.
void ScanArchive(CFileEx &source, CCommunicator &comm, bool fastScan, ScanResult &result);

}  // namespace zeko
