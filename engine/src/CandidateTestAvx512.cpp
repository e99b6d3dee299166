// Built with AVX-512 byte instructions enabled; called only where the processor has them.
// The same test as the narrower vectors', but each comparison yields its 64 bits at once
// and narrows the bits of the one before, so a vector costs a few instructions per test.
#include <immintrin.h>

#include "CandidateVector.h"

namespace zeko {

using namespace candidate_vector;

namespace {

// The hits among the 64 offsets from bytes on; Load reads 64 bytes from a place.
template <typename Load>
inline __mmask64 Hits(__mmask64 below, Load load) {
    const __m512i zero = _mm512_setzero_si512();
    const auto set1 = [](uint8_t c) { return _mm512_set1_epi8(static_cast<char>(c)); };
    const __m512i type = load(kTypeAt), b4 = load(4), b5 = load(5), b6 = load(6), b7 = load(7), b8 = load(8);
    const auto is = [&](__mmask64 of, __m512i value, uint8_t c) { return _mm512_mask_cmpeq_epi8_mask(of, value, set1(c)); };
    const auto atMost = [&](__mmask64 of, __m512i value, uint8_t most) {
        return _mm512_mask_cmple_epu8_mask(of, value, set1(most));
    };
    const auto nonNegative = [&](__mmask64 of, __m512i value) { return _mm512_mask_cmpge_epi8_mask(of, value, zero); };
    const auto used = [&](__mmask64 of, __m512i value) {
        return _mm512_mask_cmpeq_epi8_mask(of, _mm512_and_si512(value, set1(0xFE)), set1(2));
    };
    const __mmask64 more4 = _mm512_movepi8_mask(b4);
    // A main header of RAR 1.5-4.x: 13 bytes long, or longer with a comment and flags of the
    // first nine bits only.
    const __mmask64 mainSize = atMost(below, b4, 1) | is(is(below, b5, 13), b6, 0);
    __mmask64 hits = is(mainSize, type, kMainType);
    // A file header: it has data, a known host and one of the six methods.
    const __mmask64 file = is(more4, type, kFileType);
    hits |= atMost(atMost(file, load(kHostAt), 5), _mm512_sub_epi8(load(kMethodAt), set1(kFirstMethod)), 5);
    // A signature ("Rar!" and more).
    hits |= is(is(is(below, load(0), kSignatureFirst), load(3), kSignatureFourth), type, kMarkType);
    // A RAR 5.0 file or service type behind a size of one to three bytes, with a flags byte
    // of its own; a size of three bytes stays below the largest header only with a last
    // byte of at most 4.
    hits |= used(nonNegative(below, _mm512_or_si512(b4, b6)), b5);
    hits |= used(nonNegative(more4, _mm512_or_si512(b5, b7)), b6);
    hits |= used(nonNegative(atMost(_mm512_movepi8_mask(_mm512_and_si512(b4, b5)), b6, 4), b8), b7);
    return hits & below;
}

}  // namespace

size_t FindPassingAvx512(const uint8_t *bytes, size_t limit, CandidatePasses passes, void *context) {
    for (size_t i = 0; i < limit; i += 64) {
        __mmask64 hits;
        if (limit - i >= 64) {
            hits = Hits(~__mmask64{0}, [&](size_t at) { return _mm512_loadu_si512(bytes + i + at); });
        } else {
            // Only bytes that offsets below limit read are loaded; the rest count as zeros.
            const __mmask64 below = (__mmask64{1} << (limit - i)) - 1;
            hits = Hits(below, [&](size_t at) { return _mm512_maskz_loadu_epi8(below, bytes + i + at); });
        }
        for (uint64_t mask = hits; mask; mask &= mask - 1) {
            const size_t at = i + static_cast<size_t>(__builtin_ctzll(mask));
            if (passes(context, at)) return at;
        }
    }
    return limit;
}

}  // namespace zeko
