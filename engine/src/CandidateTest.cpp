#include "CandidateTest.h"

#include "CandidateVector.h"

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

#if defined(__SSE2__)
struct Sse2 {
    using Vec = __m128i;
    static constexpr size_t kWidth = 16;
    static Vec Load(const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
    static Vec Set1(uint8_t c) { return _mm_set1_epi8(static_cast<char>(c)); }
    static Vec Eq(Vec a, Vec b) { return _mm_cmpeq_epi8(a, b); }
    static Vec And(Vec a, Vec b) { return _mm_and_si128(a, b); }
    static Vec Or(Vec a, Vec b) { return _mm_or_si128(a, b); }
    static Vec AndNot(Vec a, Vec b) { return _mm_andnot_si128(a, b); }
    static Vec Negative(Vec a) { return _mm_cmplt_epi8(a, _mm_setzero_si128()); }
    static Vec Less(Vec a, Vec b) { return _mm_cmplt_epi8(a, b); }
    static Vec MinUnsigned(Vec a, Vec b) { return _mm_min_epu8(a, b); }
    static Vec Subtract(Vec a, Vec b) { return _mm_sub_epi8(a, b); }
    static uint64_t Mask(Vec a) { return static_cast<uint32_t>(_mm_movemask_epi8(a)); }
};

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool HasAvx512() {
    static const bool has = __builtin_cpu_supports("avx512bw");
    return has;
}
#endif

static_assert(candidate_vector::kMarkType == kMarkHeadType && candidate_vector::kMainType == kMainHeadType &&
              candidate_vector::kFileType == kFileHeadType && candidate_vector::kTypeAt == kTypeOffset);
static_assert(candidate_vector::kFirstMethod == 0x30 && candidate_vector::kMethodAt + 1 <= kSettledBytes);
static_assert(candidate_vector::kSignatureFirst == nsRAR50::kSignature[0] &&
              candidate_vector::kSignatureFourth == nsRAR50::kSignature[3]);

// The first index below limit at which a header of either format may start and passes,
// or limit. bytes must hold limit + kSettledBytes - 1 bytes.
size_t FindPassing(const uint8_t *bytes, size_t limit, CCandidateTest::Vectors vectors, CandidatePasses passes,
                   void *context) {
    size_t i = 0;
#if defined(__SSE2__)
    using enum CCandidateTest::Vectors;
    if (vectors == Widest && HasAvx512()) return FindPassingAvx512(bytes, limit, passes, context);
    if (vectors != None) {
        const size_t found = (vectors == Widest || vectors == Wide) && HasAvx2()
                                 ? FindPassingAvx2(bytes, limit, i, passes, context)
                                 : candidate_vector::FindPassing<Sse2>(bytes, limit, i, passes, context);
        if (found != limit) return found;
    }
#endif
    for (; i < limit; ++i) {
        if (IsCandidate(bytes + i) && passes(context, i)) return i;
    }
    return limit;
}

}  // namespace

size_t CCandidateTest::FindFirst(std::span<const uint8_t> bytes, size_t limit) {
    struct Context {
        CCandidateTest *test;
        std::span<const uint8_t> bytes;
    } context{this, bytes};
    const CandidatePasses passes = [](void *c, size_t at) {
        auto &[test, all] = *static_cast<Context *>(c);
        return test->Passes(all.subspan(at));
    };
    return FindPassing(bytes.data(), limit, m_vectors, passes, &context);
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
