/*
 * Chooses each item's status and ratio and sends the report as cells, the six titles first and
 * then six cells per row in the same order.
 */
#include "RecoveryReport.h"

#include "Communicator.h"
#include "EngineTexts.h"

namespace zeko {

uint16_t RecoveryStatusText(uint64_t originalSize, uint64_t recoveredSize, int result) {
    // The library's success alone is not enough: a link, or stored data shorter than its
    // size, passes its checks with fewer bytes than the item holds.
    if (result == 0 && recoveredSize == originalSize) return kTextFullyRecoverable;
    // Nothing recovered of an item that had bytes, or an output failure, is not recoverable; an
    // empty item the library failed on otherwise counts as partial.
    if (recoveredSize == 0 && (originalSize != 0 || result == kResultOutputFailed)) return kTextNotRecoverable;
    return kTextPartiallyRecoverable;
}

double RecoveryRatio(uint64_t originalSize, uint64_t recoveredSize) {
    // An empty item counts as whole; otherwise 512 of 2048 bytes gives 25.
    if (originalSize == 0) return 100.0;
    return static_cast<double>(recoveredSize) * 100.0 / static_cast<double>(originalSize);
}

void SendReportHeader(CCommunicator &comm) {
    const int32_t columns = kReportColumns;
    comm.Send(MSG_REPORT_COLUMNS, &columns);
    for (const char16_t *title :
         {u"File No.", u"File Name", u"Original Size", u"Recovered Size", u"Recovery Ratio", u"Recoverable Status"}) {
        comm.Send(MSG_REPORT_CELL, title);
    }
}

void SendReportRow(CCommunicator &comm, const ReportRow &row) {
    comm.SendFmt(MSG_REPORT_CELL, u"%I64u", {row.number});
    comm.Send(MSG_REPORT_CELL, row.name.c_str());
    comm.SendTextFmt(MSG_REPORT_CELL, kTextBytes, {row.originalSize});
    comm.SendTextFmt(MSG_REPORT_CELL, kTextBytes, {row.recoveredSize});
    // Eight decimals, then a percent sign.
    comm.SendFmt(MSG_REPORT_CELL, u"%-.8f%%", {RecoveryRatio(row.originalSize, row.recoveredSize)});
    comm.SendText(MSG_REPORT_CELL, RecoveryStatusText(row.originalSize, row.recoveredSize, row.result));
}

}  // namespace zeko
