#include "Scanner.h"

#include <algorithm>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Communicator.h"
#include "EngineTexts.h"
#include "FileEx.h"
#include "RAR50Defs.h"

namespace zeko {

using namespace nsRARDefs5;

namespace {

// Where the type byte lies in a RAR 1.5-4.x block header.
constexpr size_t kTypeOffset = 2;

// With this many bytes readable, no reader can end short in its fixed part, so an offset
// whose type byte names no header the readers look for, or whose fixed part fails the
// readers' first tests, fails them all.
constexpr size_t kSettledBytes = kFileHeadFixedSize;
static_assert(kSettledBytes >= nsRAR50::kQuickTestBytes);

bool IsCandidateType(uint8_t type) { return type == kMainHeadType || type == kFileHeadType; }

// A RAR 5.0 file or service header's type (2 or 3) follows its CRC and a size of one to
// three bytes, and the flags after the type take one byte. A size of three bytes stays
// below the largest header the reader takes only with a last byte of at most 4. Main and
// encryption headers are looked for behind a signature, whose third byte is a block type
// of the other format.
bool IsCandidateType50(const uint8_t *bytes) {
    const auto used = [](const uint8_t *type) { return (type[0] & 0xFE) == 2 && type[1] < 0x80; };
    if (bytes[4] < 0x80) return used(bytes + 5);
    if (bytes[5] < 0x80) return used(bytes + 6);
    return bytes[6] <= 4 && used(bytes + 7);
}

bool IsCandidate(const uint8_t *bytes) {
    return IsCandidateType(bytes[kTypeOffset]) || bytes[kTypeOffset] == kMarkHeadType || IsCandidateType50(bytes);
}

// The first index below limit at which a header of either format may start and passes,
// or limit. bytes must hold limit + kSettledBytes - 1 bytes.
template <typename Passes>
size_t FindPassing(const uint8_t *bytes, size_t limit, Passes passes) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i mark = _mm_set1_epi8(static_cast<char>(kMarkHeadType));
    const __m128i main = _mm_set1_epi8(static_cast<char>(kMainHeadType));
    const __m128i signatureR = _mm_set1_epi8(static_cast<char>(nsRAR50::kSignature[0]));
    const __m128i signatureBang = _mm_set1_epi8(static_cast<char>(nsRAR50::kSignature[3]));
    const __m128i file = _mm_set1_epi8(static_cast<char>(kFileHeadType));
    const __m128i zero = _mm_setzero_si128();
    const __m128i five = _mm_set1_epi8(5);
    const __m128i two = _mm_set1_epi8(2);
    const __m128i notOne = _mm_set1_epi8(static_cast<char>(0xFE));
    const auto used = [&](__m128i type) { return _mm_cmpeq_epi8(_mm_and_si128(type, notOne), two); };
    const auto load = [&](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at)); };
    for (; i + 16 <= limit; i += 16) {
        // A main or file header of RAR 1.5-4.x, or a signature ("Rar!" and more).
        const __m128i type = load(i + kTypeOffset);
        __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(type, main), _mm_cmpeq_epi8(type, file));
        const __m128i rar = _mm_and_si128(_mm_cmpeq_epi8(load(i), signatureR), _mm_cmpeq_epi8(type, mark));
        hits = _mm_or_si128(hits, _mm_and_si128(rar, _mm_cmpeq_epi8(load(i + 3), signatureBang)));
        // Most chunks hold no RAR 5.0 type in any of the three places a type may stand; the
        // sizes in front of a type are looked at only where one does.
        const __m128i b5 = load(i + 5), b6 = load(i + 6), b7 = load(i + 7);
        const __m128i used5 = used(b5), used6 = used(b6), used7 = used(b7);
        if (_mm_movemask_epi8(_mm_or_si128(hits, _mm_or_si128(used5, _mm_or_si128(used6, used7)))) == 0) continue;
        // Bytes of 0x80 and more compare below zero: they continue a size.
        const __m128i more4 = _mm_cmplt_epi8(load(i + 4), zero);
        const __m128i more5 = _mm_cmplt_epi8(b5, zero);
        const __m128i more6 = _mm_cmplt_epi8(b6, zero);
        const __m128i more7 = _mm_cmplt_epi8(b7, zero);
        const __m128i more8 = _mm_cmplt_epi8(load(i + 8), zero);
        hits = _mm_or_si128(hits, _mm_andnot_si128(_mm_or_si128(more4, more6), used5));
        hits = _mm_or_si128(hits, _mm_and_si128(more4, _mm_andnot_si128(_mm_or_si128(more5, more7), used6)));
        const __m128i smallLast = _mm_cmplt_epi8(b6, five);  // negative bytes count too, but more6 rules them out
        hits = _mm_or_si128(hits, _mm_and_si128(_mm_and_si128(more4, more5),
                                                _mm_andnot_si128(_mm_or_si128(more6, more8), _mm_and_si128(smallLast, used7))));
        for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask; mask &= mask - 1) {
            const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
            if (passes(at)) return at;
        }
    }
#endif
    for (; i < limit; ++i) {
        if (IsCandidate(bytes + i) && passes(i)) return i;
    }
    return limit;
}

class Scan {
public:
    Scan(CFileEx &source, CCommunicator &comm, bool fastScan, ScanResult &result, ScanExtent extent)
        : m_source(source), m_comm(comm), m_fastScan(fastScan), m_result(result), m_extent(extent) {}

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
        const std::span<const uint8_t> bytes = m_source.PeekWindow(kSettledBytes);
        if (bytes.size() < kSettledBytes) return false;
        const size_t limit = bytes.size() - kSettledBytes + 1;
        // Offsets that fail the readers' first tests are settled too.
        const size_t settled =
            FindPassing(bytes.data(), limit, [&](size_t at) { return FixedPartPasses(bytes.subspan(at)); });
        if (settled == 0) return false;
        ReportProgressUpTo(start + 1, start + settled);
        m_source.Seek(static_cast<int64_t>(start + settled), kSeekBegin);
        return true;
    }

    // bytes runs from the offset to the end of the read window.
    bool FixedPartPasses(std::span<const uint8_t> bytes) {
        CMainHead main;
        const uint8_t type = bytes[kTypeOffset];
        if (type == kMainHeadType && MainHeadFixedPartPasses(bytes.data(), main)) return true;
        if (type == kFileHeadType && FileHeadFixedPartPasses(bytes.data(), m_head)) return true;
        if (type == kMarkHeadType && nsRAR50::IsSignature(bytes.data())) return true;
        // A RAR 5.0 header is read whole from the window where it fits in it; only one that
        // passes, or that runs past the window, is left for the reader.
        return IsCandidateType50(bytes.data()) && nsRAR50::QuickTestPasses(bytes.data()) &&
               nsRAR50::ParseHead(bytes, m_head50) != HEAD_BAD;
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
    uint64_t m_length = 0;
    CFileHead m_head;
    nsRAR50::CHead50 m_head50;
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

void ScanArchive(CFileEx &source, CCommunicator &comm, bool fastScan, ScanResult &result, ScanExtent extent) {
    Scan(source, comm, fastScan, result, extent).Run();
}

}  // namespace zeko
