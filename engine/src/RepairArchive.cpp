/*
 * Runs a repair from start to end: opens the source, scans it for headers in stage 1, writes one
 * rebuilt archive per format in stage 2, and has stage 3 extract every rebuilt part and report
 * each item. Any engine failure, lack of memory or other exception is reported as an error, and
 * the call returns 1 only when some item was listed.
 */
#include "RepairArchive.h"

#include <list>
#include <new>

#include "Communicator.h"
#include "EngineTexts.h"
#include "EncryptedScan15.h"
#include "EncryptedScan50.h"
#include "ExtractItems.h"
#include "FileEx.h"
#include "ItemOutput.h"
#include "PathNames.h"
#include "RARFile5.h"
#include "RebuildArchive.h"
#include "RebuildTarget.h"
#include "RebuiltPart.h"
#include "RecoveryReport.h"
#include "Scanner.h"
#include "SourceFormat.h"
#include "SourceVolumes.h"
#include "TempArchive.h"

namespace zeko {
namespace {

void BeginStage(CCommunicator &comm, uint32_t stage) {
    comm.Send(MSG_STAGE, &stage);
    comm.SetProgress(0);
}

void ReportOpenFailure(CCommunicator &comm, const CFileFailure &failure) {
    // A sharing violation gets its own text, naming only the file; other failures get the general
    // open text.
    const std::u16string text = failure.Cause() == FileCause::SharingViolation
                                    ? FormatText(LoadEngineText(kTextShareViolation), {GetFileName(failure.Path())})
                                    : FormatExceptionText(failure, kTextCannotOpenSource);
    comm.Send(MSG_ERROR, text.c_str());
    comm.Send(MSG_ERROR_BOX, text.c_str());
}

// Says why no item will be listed: the source may be another kind of archive altogether.
void ReportNothingFound(CCommunicator &comm, CFileEx &source) {
    if (const auto format = ForeignFormatName(source)) {
        comm.SendTextFmt(MSG_LOG, kTextForeignFormat, {*format});
    } else {
        comm.SendText(MSG_LOG, kTextNoHeaderFound);
    }
}

}  // namespace

int32_t RepairArchive(const TOptionsStruct *options, CRARFile5 &archive, const std::u16string &sourcePath,
                      const std::u16string &outputDir) {
    CCommunicator &comm = *archive.m_pComm;
    CFileEx source;
    CFileFailure failure;
    std::list<RebuiltPart> rebuilt;
    uint64_t listed = 0;
    // The options are copied before settings refers to them.
    CopyOptions(options, archive.m_Options);
    const COptions &settings = archive.m_Options;
    comm.SetProgress(0);

    try {
        comm.Send(MSG_START, sourcePath.c_str());
        if (!source.Open(sourcePath, OpenMode::ReadDenyWrite, &failure)) {
            ReportOpenFailure(comm, failure);
        } else {
            comm.SendText(MSG_LOG, kTextAnalyzing);
            ScanResult scan;

            BeginStage(comm, 1);
            const CSourceVolumes volumes(source, sourcePath, settings.m_bRepairVolume);
            volumes.Scan(comm, settings.m_bFastRecovery, scan);
            const bool encrypted15 = scan.mainHead && (scan.mainHead->HeadFlags & nsRARDefs5::kMainHeadEncryptedHeaders);
            // Encrypted headers without the option report an error, yet stages 2 and 3 still run
            // on what the plain scan found.
            if ((scan.encryption50 || encrypted15) && !settings.m_bEncrypted) {
                comm.SendText(MSG_ERROR, kTextHeadersEncrypted);
            } else if (scan.encryption50) {
                ScanEncryptedHeaders50(source, volumes.SourceIndex(), comm, settings.m_bFastRecovery, settings.m_strPassword, scan);
            } else if (encrypted15) {
                ScanEncryptedHeaders15(source, volumes.SourceIndex(), comm, settings.m_bFastRecovery, settings.m_strPassword, scan);
            } else if (scan.headers.empty()) {
                ReportNothingFound(comm, source);
            }
            comm.SetProgress(100);

            BeginStage(comm, 2);
            const std::vector<ArchiveFormat> formats = FormatsToRebuild(scan);
            size_t itemsDone = 0;
            for (const ArchiveFormat format : formats) {
                RebuiltPart &part = rebuilt.emplace_back();
                if (!part.file.Create(settings.m_strTempDir, failure)) {
                    comm.Send(MSG_ERROR, FormatExceptionText(failure, kTextCannotCreateFile).c_str());
                    // A part that cannot be created ends stage 2; formats after it are not
                    // rebuilt.
                    break;
                }
                // Only a single source, not a set of volumes, that the temporary archive can read
                // in place may keep the rebuilt archive on it.
                CFile *inPlace = !volumes.IsSet() && CTempArchive::CanReadInPlace(source) ? &source : nullptr;
                CRebuildTarget target(part.file.File(), inPlace, archive.m_CopyBuffer);
                part.layout = RebuildArchive(archive, volumes, scan, sourcePath, format, target, itemsDone);
                // This may insert a part before the one just written, reading the source up to the
                // split.
                SettleRebuiltPart(rebuilt, target, source);
            }
            comm.SetProgress(100);

            BeginStage(comm, 3);
            SendReportHeader(comm);
            CItemOutput output(outputDir, comm);
            ExtractTally tally;
            // List order puts a split's source part before its file, as the items were written.
            for (RebuiltPart &part : rebuilt) {
                ExtractItems(part.file, part.layout, archive, output, tally, ExtractWalks(part.layout));
            }
            listed = tally.listed;
            comm.SetProgress(100);

            // Only the low 32 bits of the count are sent, in a 64-bit value.
            const uint64_t count = listed & 0xFFFFFFFFu;
            comm.Send(MSG_ITEM_COUNT, &count);
            // The parts, which may read the source in place, are released before it is closed.
            rebuilt.clear();
            source.Close();
        }
    } catch (const CEngineFailure &caught) {
        comm.Send(MSG_ERROR, FormatExceptionText(caught, kTextGeneralError).c_str());
    } catch (const std::bad_alloc &) {
        comm.Send(MSG_ERROR, FormatExceptionText(CMemoryFailure(), kTextGeneralError).c_str());
    } catch (...) {
        comm.SendTextFmt(MSG_ERROR, kTextUnknownError, {LoadEngineText(kTextWholeRecoveryProcess)});
    }
    // Every path, failed or not, ends with progress at 100.
    comm.SetProgress(100);
    return listed != 0 ? 1 : 0;
}

}  // namespace zeko
