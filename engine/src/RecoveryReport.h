// The recoverable-items report: a header of column titles, then one row of six cells per
// item the library could list.
#pragma once

#include <cstdint>
#include <string>

namespace zeko {

class CCommunicator;

constexpr int32_t kReportColumns = 6;

struct ReportRow {
    uint64_t number;
    std::u16string name;
    uint64_t originalSize;
    uint64_t recoveredSize;  // what reached the item's file
    int result;  // of the library's processing call; 0 means decoded completely and intact
};

// The result of an item whose file or directory could not take what the library decoded.
constexpr int kResultOutputFailed = -1;

// The status text id for an item: fully recoverable only when the library succeeded and
// every byte of the item reached its file; otherwise by the bytes that did.
uint16_t RecoveryStatusText(uint64_t originalSize, uint64_t recoveredSize, int result);
double RecoveryRatio(uint64_t originalSize, uint64_t recoveredSize);

void SendReportHeader(CCommunicator &comm);
void SendReportRow(CCommunicator &comm, const ReportRow &row);

}  // namespace zeko
