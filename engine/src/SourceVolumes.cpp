/*
 * Holds the volumes a repair reads and runs stage 1 over them as one progress range. The caller's
 * already-open source fills its own slot and is not reopened. The other volumes are owned by
 * m_opened, while m_volumes keeps one raw pointer per path, null for a gap, so its indexes match
 * m_paths.
 */
#include "SourceVolumes.h"

#include "Communicator.h"
#include "EngineTexts.h"
#include "PathNames.h"
#include "Scanner.h"
#include "VolumeSet.h"

namespace zeko {

CSourceVolumes::CSourceVolumes(CFileEx &source, const std::u16string &sourcePath, bool wholeSet)
    : m_paths(wholeSet ? FindVolumes(sourcePath) : std::vector<std::u16string>{sourcePath}) {
    for (const std::u16string &path : m_paths) {
        // The match is exact string equality; a path naming the source differently would open it a
        // second time.
        if (path == sourcePath) {
            m_sourceIndex = static_cast<uint16_t>(m_volumes.size());
            m_volumes.push_back(&source);
            continue;
        }
        auto volume = std::make_unique<CFileEx>();
        if (path.empty() || !volume->Open(path, OpenMode::ReadDenyWrite, nullptr)) {
            m_volumes.push_back(nullptr);
            continue;
        }
        m_volumes.push_back(volume.get());
        m_opened.push_back(std::move(volume));
    }
}

void CSourceVolumes::Scan(CCommunicator &comm, bool fastScan, ScanResult &result) const {
    uint64_t total = 0;
    // Gaps count as zero bytes, and before advances only past opened volumes: with lengths 100,
    // gap, 300 the total is 400 and the third volume starts at 100.
    for (CFileEx *volume : m_volumes) total += volume ? volume->GetLength() : 0;
    uint64_t before = 0;
    for (size_t i = 0; i < m_volumes.size(); ++i) {
        if (!m_volumes[i]) continue;
        if (IsSet()) {
            if (comm.QueryAbort()) return;
            comm.SendTextFmt(MSG_LOG, kTextScanningVolume, {uint64_t{i + 1}, uint64_t{m_volumes.size()}, m_paths[i]});
        }
        const uint64_t length = m_volumes[i]->GetLength();
        // A lone source gets total 0, so ScanArchive measures progress against its own length.
        ScanArchive(*m_volumes[i], comm, fastScan, result, {static_cast<uint16_t>(i), before, IsSet() ? total : 0});
        before += length;
    }
}

}  // namespace zeko
