// Built with AVX2 enabled; called only where the processor has it.
#include <immintrin.h>

#include "CandidateVector.h"

namespace zeko {
namespace {

// Gives FindPassing the 32-byte AVX2 vector type and its operations. Each comparison sets a byte
// to all ones where it holds and to zero where it does not.
struct Avx2 {
    using Vec = __m256i;
    static constexpr size_t kWidth = 32;
    static Vec Load(const uint8_t *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
    static Vec Set1(uint8_t c) { return _mm256_set1_epi8(static_cast<char>(c)); }
    static Vec Eq(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }
    static Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
    static Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
    static Vec AndNot(Vec a, Vec b) { return _mm256_andnot_si256(a, b); }
    // A byte of 0x80 and above is below zero as a signed byte.
    static Vec Negative(Vec a) { return _mm256_cmpgt_epi8(_mm256_setzero_si256(), a); }
    // The comparison is signed, so a byte of 0xFF counts as less than 5.
    static Vec Less(Vec a, Vec b) { return _mm256_cmpgt_epi8(b, a); }
    static Vec MinUnsigned(Vec a, Vec b) { return _mm256_min_epu8(a, b); }
    static Vec Subtract(Vec a, Vec b) { return _mm256_sub_epi8(a, b); }
    // Casting through uint32_t keeps bit 31 of the movemask from spreading into the upper half of
    // the 64-bit mask that FindPassing scans.
    static uint64_t Mask(Vec a) { return static_cast<uint32_t>(_mm256_movemask_epi8(a)); }
};

}  // namespace

size_t FindPassingAvx2(const uint8_t *bytes, size_t limit, size_t &i, CandidatePasses passes, void *context) {
    return candidate_vector::FindPassing<Avx2>(bytes, limit, i, passes, context);
}

}  // namespace zeko
