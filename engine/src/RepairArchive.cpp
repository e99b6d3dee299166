#include "RepairArchive.h"

#include <unistd.h>

#include <new>

#include "Communicator.h"
#include "EngineTexts.h"
#include "ExtractItems.h"
#include "FileEx.h"
#include "FileServices.h"
#include "PathNames.h"
#include "RARFile5.h"
#include "RebuildArchive.h"
#include "Scanner.h"

namespace zeko {
namespace {

// The rebuilt archive never outlives the request, however the stages end.
class TempArchive {
public:
    ~TempArchive() { Remove(); }
    void Claim(std::u16string path) { m_path = std::move(path); }
    const std::u16string &Path() const { return m_path; }
    void Remove() {
        if (!m_path.empty()) unlink(NativePath(m_path).c_str());
        m_path.clear();
    }

private:
    std::u16string m_path;
};

void BeginStage(CCommunicator &comm, uint32_t stage) {
    comm.Send(MSG_STAGE, &stage);
    comm.SetProgress(0);
}

void ReportOpenFailure(CCommunicator &comm, const CFileFailure &failure) {
    const std::u16string text = failure.Cause() == FileCause::SharingViolation
                                    ? FormatText(LoadEngineText(kTextShareViolation), {GetFileName(failure.Path())})
                                    : FormatExceptionText(failure, kTextCannotOpenSource);
    comm.Send(MSG_ERROR, text.c_str());
    comm.Send(MSG_ERROR_BOX, text.c_str());
}

}  // namespace

int32_t RepairArchive(const TOptionsStruct *options, CRARFile5 &archive, const std::u16string &sourcePath,
                      const std::u16string &outputDir) {
    CCommunicator &comm = *archive.m_pComm;
    CFileEx source;
    CFileFailure failure;
    TempArchive rebuilt;
    uint64_t listed = 0;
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
            ScanArchive(source, comm, settings.m_bFastRecovery, scan);
            comm.SetProgress(100);

            BeginStage(comm, 2);
            rebuilt.Claim(MakeTempFileName(settings.m_strTempDir));
            const uint64_t written = RebuildArchive(archive, source, scan, sourcePath, rebuilt.Path());
            comm.SetProgress(100);

            BeginStage(comm, 3);
            listed = ExtractItems(rebuilt.Path(), archive, outputDir, written);
            comm.SetProgress(100);

            const uint64_t count = listed & 0xFFFFFFFFu;
            comm.Send(MSG_ITEM_COUNT, &count);
            rebuilt.Remove();
            source.Close();
        }
    } catch (const CEngineFailure &caught) {
        comm.Send(MSG_ERROR, FormatExceptionText(caught, kTextGeneralError).c_str());
    } catch (const std::bad_alloc &) {
        comm.Send(MSG_ERROR, FormatExceptionText(CMemoryFailure(), kTextGeneralError).c_str());
    } catch (...) {
        comm.SendTextFmt(MSG_ERROR, kTextUnknownError, {LoadEngineText(kTextWholeRecoveryProcess)});
    }
    comm.SetProgress(100);
    return listed != 0 ? 1 : 0;
}

}  // namespace zeko
