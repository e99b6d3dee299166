#include "Scanner.h"

#include <algorithm>
#include <span>

#include "CandidateTest.h"
#include "Communicator.h"
#include "EngineTexts.h"
#include "FileEx.h"
#include "RAR50Defs.h"

namespace zeko {

using namespace nsRARDefs5;

namespace {

class Scan {
public:
    Scan(CFileEx &source, CCommunicator &comm, bool fastScan, ScanResult &result, ScanExtent extent,
         CCandidateFinder *finder)
        : m_source(source), m_comm(comm), m_fastScan(fastScan), m_result(result), m_extent(extent), m_finder(finder) {}

    void Run() {
        m_source.Seek(0, kSeekBegin);
        m_length = m_source.GetLength();
        if (m_extent.total == 0) m_extent.total = m_length;
        while (!m_comm.QueryAbort()) {
            const uint64_t start = m_source.GetPosition();
            if (SkipSettledOffsets(start)) continue;
            if (!ExamineOffset(start)) break;
        }
        m_comm.SetProgress(m_extent.total == 0 ? 100 : Percent(m_length));
    }

private:
    // The progress at a position of this source, within the whole set it is part of.
    uint8_t Percent(uint64_t position) const { return ScanPercent(m_extent.before + position, m_extent.total); }

    // Steps over the offsets from start on that no header can begin at, reporting the
    // progress each of them would have reported. Returns whether it moved.
    bool SkipSettledOffsets(uint64_t start) {
        if (const std::optional<uint64_t> next = m_finder ? m_finder->NextCandidate(start) : std::nullopt) {
            return SkipTo(start, *next);
        }
        const std::span<const uint8_t> bytes = m_source.PeekWindow(kSettledBytes);
        if (bytes.size() < kSettledBytes) return false;
        const size_t limit = bytes.size() - kSettledBytes + 1;
        // Offsets that fail the readers' first tests are settled too.
        return SkipTo(start, start + m_candidates.FindFirst(bytes, limit));
    }

    bool SkipTo(uint64_t start, uint64_t next) {
        if (next == start) return false;
        ReportProgressUpTo(start + 1, next);
        m_source.Seek(static_cast<int64_t>(next), kSeekBegin);
        return true;
    }

    // One candidate offset: the readers, the header kept or accepted, the next start.
    // Returns false when the source has ended.
    bool ExamineOffset(uint64_t start) {
        // Where a whole fixed part is readable, its first bytes already rule readers out.
        const std::span<const uint8_t> bytes = m_source.PeekWindow(kSettledBytes);
        const bool settled = bytes.size() >= kSettledBytes;
        CMainHead main;
        HeadResult mainResult = HEAD_BAD;
        HeadResult fileResult = HEAD_BAD;
        HeadResult result50 = HEAD_BAD;
        if (!settled || bytes[kTypeOffset] == kMainHeadType) {
            mainResult = ReadMainHead(m_source, main);
            m_source.Seek(static_cast<int64_t>(start), kSeekBegin);
        }
        if (!settled || bytes[kTypeOffset] == kFileHeadType) {
            fileResult = ReadFileHead(m_head, m_source);
            m_source.Seek(static_cast<int64_t>(start), kSeekBegin);
        }
        if (!settled || nsRAR50::QuickTestPasses(bytes.data())) {
            result50 = nsRAR50::ReadHead(m_source, m_head50);
            m_source.Seek(static_cast<int64_t>(start), kSeekBegin);
            if (result50 == HEAD_OK && m_head50.Type != nsRAR50::kFileHead && m_head50.Type != nsRAR50::kServiceHead) {
                result50 = HEAD_BAD;
            }
        }
        if (bytes.size() >= nsRAR50::kSignature.size() && nsRAR50::IsSignature(bytes.data())) KeepHeadBehindSignature(start);
        if (mainResult == HEAD_SHORT && fileResult == HEAD_SHORT && result50 == HEAD_SHORT) return false;
        m_source.Seek(static_cast<int64_t>(start + 1), kSeekBegin);

        if (mainResult == HEAD_OK && m_result.headers.empty() && !m_result.mainHead) {
            m_result.mainHead = std::make_unique<CMainHead>(main);
        }
        uint64_t next = start + 1;
        if (fileResult == HEAD_OK) {
            Accept(m_head.DisplayName(), m_head.FullPackSize, m_head.FullUnpSize,
                   {m_head.HeadPos, m_head.FullPackSize, m_head.HeadSize, ArchiveFormat::Rar15, m_extent.volume});
            next = start + m_head.HeadSize + m_head.FullPackSize;
        } else if (result50 == HEAD_OK) {
            next = Keep50(start);
        }
        if (m_fastScan && next > start) m_source.Seek(static_cast<int64_t>(next), kSeekBegin);
        if (m_extent.total != 0) m_comm.SetProgress(Percent(m_source.GetPosition()));
        return true;
    }

    // The header right behind a RAR 5.0 signature: the main header, or the encryption
    // header of an archive whose headers are all encrypted.
    void KeepHeadBehindSignature(uint64_t signature) {
        const uint64_t at = signature + nsRAR50::kSignature.size();
        m_source.Seek(static_cast<int64_t>(at), kSeekBegin);
        nsRAR50::CHead50 head;
        if (nsRAR50::ReadHead(m_source, head) == HEAD_OK) {
            if (head.Type == nsRAR50::kEncryptionHead && !m_result.encryption50) m_result.encryption50 = head;
            if (head.Type == nsRAR50::kMainHead && !m_result.mainHead50 && !m_result.Holds(ArchiveFormat::Rar50)) {
                m_result.mainHead50 = CItemSpan{at, 0, head.HeadSize, ArchiveFormat::Rar50, m_extent.volume};
            }
        }
        m_source.Seek(static_cast<int64_t>(signature), kSeekBegin);
    }

    // A RAR 5.0 file or service header that passed: an item, or a service header whose data
    // the scan may step over. Returns where the fast scan goes on.
    uint64_t Keep50(uint64_t start) {
        const nsRAR50::CHead50 &head = m_head50;
        const uint64_t end = start + head.HeadSize + head.DataSize;
        switch (head.Type) {
            case nsRAR50::kServiceHead:
                // The quick-open cache holds copies of the file headers; they are no items.
                if (head.Name == u"QO") m_cacheEnd = std::max(m_cacheEnd, end);
                return end;
            default:
                if (start < m_cacheEnd) return start + 1;
                Accept(head.Name, head.DataSize, head.UnpSize, {start, head.DataSize, head.HeadSize, ArchiveFormat::Rar50, m_extent.volume});
                return end;
        }
    }

    void Accept(const std::u16string &name, uint64_t packed, uint64_t unpacked, const CItemSpan &span) {
        AddFoundItem(m_comm, m_result, name, packed, unpacked, span);
    }

    // Sends, in order, every progress value the positions first..last would have sent one
    // by one. The percentage never falls as the position grows, so only its steps matter.
    void ReportProgressUpTo(uint64_t first, uint64_t last) {
        if (m_extent.total == 0) return;
        uint64_t from = first;
        for (;;) {
            const uint8_t percent = Percent(from);
            m_comm.SetProgress(percent);
            if (Percent(last) == percent) return;
            uint64_t low = from + 1, high = last;  // the first position with a higher value
            while (low < high) {
                const uint64_t middle = low + (high - low) / 2;
                if (Percent(middle) > percent) high = middle;
                else low = middle + 1;
            }
            from = low;
        }
    }

    CFileEx &m_source;
    CCommunicator &m_comm;
    const bool m_fastScan;
    ScanResult &m_result;
    ScanExtent m_extent;
    CCandidateFinder *m_finder;
    uint64_t m_length = 0;
    CFileHead m_head;
    nsRAR50::CHead50 m_head50;
    CCandidateTest m_candidates;
    uint64_t m_cacheEnd = 0;
};

}  // namespace

void AddFoundItem(CCommunicator &comm, ScanResult &result, const std::u16string &name, uint64_t packed, uint64_t unpacked,
                  const CItemSpan &span) {
    const uint64_t number = ++result.itemCount;
    comm.Send(MSG_LOG, u"-");
    comm.SendTextFmt(MSG_LOG, kTextStartItem, {number});
    comm.SendText(MSG_LOG, kTextCollectDetails);
    comm.SendTextFmt(MSG_LOG, kTextItemName, {name});
    comm.SendTextFmt(MSG_LOG, kTextPackedSize, {packed});
    comm.SendTextFmt(MSG_LOG, kTextUnpackedSize, {unpacked});
    result.headers.push_back(span);
    comm.SendTextFmt(MSG_LOG, kTextFinishItem, {number});
    comm.Send(MSG_LOG, u"-");
}

bool ScanResult::Holds(ArchiveFormat format) const {
    return std::any_of(headers.begin(), headers.end(), [&](const CItemSpan &span) { return span.Format == format; });
}

uint8_t ScanPercent(uint64_t position, uint64_t length) {
    const double percent = static_cast<double>(position) * 100.0 / static_cast<double>(length);
    return percent >= 100.0 ? 100 : static_cast<uint8_t>(percent);
}

void ScanArchive(CFileEx &source, CCommunicator &comm, bool fastScan, ScanResult &result, ScanExtent extent,
                 ScanLookAhead lookAhead) {
    std::optional<CCandidateFinder::Setup> setup;
    if (lookAhead.mode == ScanLookAhead::Mode::Automatic) setup = CCandidateFinder::SetupFor(source.GetLength());
    if (lookAhead.mode == ScanLookAhead::Mode::Given) setup = lookAhead.setup;
    std::unique_ptr<CCandidateFinder> finder;
    if (setup) finder = std::make_unique<CCandidateFinder>(source.Platform(), source.Handle(), source.GetLength(), *setup);
    Scan(source, comm, fastScan, result, extent, finder.get()).Run();
}

}  // namespace zeko
