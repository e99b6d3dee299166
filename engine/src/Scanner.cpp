#include "Scanner.h"

#include <algorithm>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Communicator.h"
#include "EngineTexts.h"
#include "FileEx.h"

namespace zeko {

using namespace nsRARDefs5;

namespace {

// Where the type byte lies in a block header.
constexpr size_t kTypeOffset = 2;

// With this many bytes readable, neither reader can end short in its fixed part, so an
// offset whose type byte names neither a main nor a file header, or whose fixed part fails
// the reader's first tests, fails both readers.
constexpr size_t kSettledBytes = kFileHeadFixedSize;

bool IsCandidateType(uint8_t type) { return type == kMainHeadType || type == kFileHeadType; }

// The first index below limit whose byte is a main or file header type, or limit.
size_t FindCandidateType(const uint8_t *bytes, size_t limit) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i main = _mm_set1_epi8(static_cast<char>(kMainHeadType));
    const __m128i file = _mm_set1_epi8(static_cast<char>(kFileHeadType));
    for (; i + 16 <= limit; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, main), _mm_cmpeq_epi8(chunk, file)));
        if (hits) return i + __builtin_ctz(static_cast<unsigned>(hits));
    }
#endif
    for (; i < limit; ++i) {
        if (IsCandidateType(bytes[i])) return i;
    }
    return limit;
}

class Scan {
public:
    Scan(CFileEx &source, CCommunicator &comm, bool fastScan, ScanResult &result)
        : m_source(source), m_comm(comm), m_fastScan(fastScan), m_result(result) {}

    void Run() {
        m_source.Seek(0, kSeekBegin);
        m_length = m_source.GetLength();
        while (!m_comm.QueryAbort()) {
            const uint64_t start = m_source.GetPosition();
            if (SkipSettledOffsets(start)) continue;
            if (!ExamineOffset(start)) break;
        }
        m_comm.SetProgress(100);
    }

private:
    // Steps over the offsets from start on that no header can begin at, reporting the
    // progress each of them would have reported. Returns whether it moved.
    bool SkipSettledOffsets(uint64_t start) {
        const std::span<const uint8_t> bytes = m_source.PeekWindow(kSettledBytes);
        if (bytes.size() < kSettledBytes) return false;
        const size_t limit = bytes.size() - kSettledBytes + 1;
        size_t settled = 0;
        for (;;) {
            settled += FindCandidateType(bytes.data() + settled + kTypeOffset, limit - settled);
            if (settled == limit || FixedPartPasses(bytes.data() + settled)) break;
            ++settled;  // the reader would reject this one at its first tests
        }
        if (settled == 0) return false;
        ReportProgressUpTo(start + 1, start + settled);
        m_source.Seek(static_cast<int64_t>(start + settled), kSeekBegin);
        return true;
    }

    bool FixedPartPasses(const uint8_t *bytes) {
        CMainHead main;
        return bytes[kTypeOffset] == kMainHeadType ? MainHeadFixedPartPasses(bytes, main)
                                                   : FileHeadFixedPartPasses(bytes, m_head);
    }

    // One candidate offset: the readers, the header kept or accepted, the next start.
    // Returns false when the source has ended.
    bool ExamineOffset(uint64_t start) {
        // Where a whole fixed part is readable, the type byte already rules one reader out.
        const std::span<const uint8_t> bytes = m_source.PeekWindow(kSettledBytes);
        const bool settled = bytes.size() >= kSettledBytes;
        CMainHead main;
        HeadResult mainResult = HEAD_BAD;
        HeadResult fileResult = HEAD_BAD;
        if (!settled || bytes[kTypeOffset] == kMainHeadType) {
            mainResult = ReadMainHead(m_source, main);
            m_source.Seek(static_cast<int64_t>(start), kSeekBegin);
        }
        if (!settled || bytes[kTypeOffset] == kFileHeadType) fileResult = ReadFileHead(m_head, m_source);
        if (mainResult == HEAD_SHORT && fileResult == HEAD_SHORT) return false;
        m_source.Seek(static_cast<int64_t>(start + 1), kSeekBegin);

        if (mainResult == HEAD_OK && m_result.headers.empty() && !m_result.mainHead) {
            m_result.mainHead = std::make_unique<CMainHead>(main);
        }
        if (fileResult == HEAD_OK) {
            Accept();
            m_source.Seek(static_cast<int64_t>(start + m_head.HeadSize + m_head.FullPackSize), kSeekBegin);
        }
        if (!m_fastScan || m_source.GetPosition() <= start) m_source.Seek(static_cast<int64_t>(start + 1), kSeekBegin);
        if (m_length != 0) m_comm.SetProgress(ScanPercent(m_source.GetPosition(), m_length));
        return true;
    }

    void Accept() {
        const uint64_t number = ++m_result.itemCount;
        m_comm.Send(MSG_LOG, u"-");
        m_comm.SendTextFmt(MSG_LOG, kTextStartItem, {number});
        m_comm.SendText(MSG_LOG, kTextCollectDetails);
        m_comm.SendTextFmt(MSG_LOG, kTextItemName, {m_head.DisplayName()});
        m_comm.SendTextFmt(MSG_LOG, kTextPackedSize, {m_head.FullPackSize});
        m_comm.SendTextFmt(MSG_LOG, kTextUnpackedSize, {m_head.FullUnpSize});
        m_result.headers.push_back({m_head.HeadPos, m_head.FullPackSize, m_head.HeadSize});
        m_comm.SendTextFmt(MSG_LOG, kTextFinishItem, {number});
        m_comm.Send(MSG_LOG, u"-");
    }

    // Sends, in order, every progress value the positions first..last would have sent one
    // by one. The percentage never falls as the position grows, so only its steps matter.
    void ReportProgressUpTo(uint64_t first, uint64_t last) {
        if (m_length == 0) return;
        uint64_t from = first;
        for (;;) {
            const uint8_t percent = ScanPercent(from, m_length);
            m_comm.SetProgress(percent);
            if (ScanPercent(last, m_length) == percent) return;
            uint64_t low = from + 1, high = last;  // the first position with a higher value
            while (low < high) {
                const uint64_t middle = low + (high - low) / 2;
                if (ScanPercent(middle, m_length) > percent) high = middle;
                else low = middle + 1;
            }
            from = low;
        }
    }

    CFileEx &m_source;
    CCommunicator &m_comm;
    const bool m_fastScan;
    ScanResult &m_result;
    uint64_t m_length = 0;
    CFileHead m_head;
};

}  // namespace

uint8_t ScanPercent(uint64_t position, uint64_t length) {
    const double percent = static_cast<double>(position) * 100.0 / static_cast<double>(length);
    return percent >= 100.0 ? 100 : static_cast<uint8_t>(percent);
}

void ScanArchive(CFileEx &source, CCommunicator &comm, bool fastScan, ScanResult &result) {
    Scan(source, comm, fastScan, result).Run();
}

}  // namespace zeko
