#include "CandidateTest.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zeko {

using namespace nsRARDefs5;

namespace {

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

}  // namespace

size_t CCandidateTest::FindFirst(std::span<const uint8_t> bytes, size_t limit) {
    return FindPassing(bytes.data(), limit, [&](size_t at) { return Passes(bytes.subspan(at)); });
}

bool CCandidateTest::Passes(std::span<const uint8_t> bytes) {
    CMainHead main;
    const uint8_t type = bytes[kTypeOffset];
    if (type == kMainHeadType && MainHeadFixedPartPasses(bytes.data(), main)) return true;
    if (type == kFileHeadType && FileHeadFixedPartPasses(bytes.data(), m_head)) return true;
    if (type == kMarkHeadType && nsRAR50::IsSignature(bytes.data())) return true;
    // A RAR 5.0 header is read whole from the bytes where it fits in them; only one that
    // passes, or that runs past them, is left for the reader.
    return IsCandidateType50(bytes.data()) && nsRAR50::QuickTestPasses(bytes.data()) &&
           nsRAR50::ParseHead(bytes, m_head50) != HEAD_BAD;
}

}  // namespace zeko
