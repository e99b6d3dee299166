// The candidate test on a whole vector of offsets at once, written once for any width of
// vector: V gives the vector type and its operations. Included by one file per instruction
// set; it names no library type, since the file that builds it for a wider instruction set
// must not lend its code to the rest of the program.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeko {

// Offers an offset that passed the vector test to the full test; true ends the search.
using CandidatePasses = bool (*)(void *context, size_t at);

namespace candidate_vector {

// The block types and the signature's bytes the vector test looks for; CandidateTest.cpp
// checks them against the readers' own constants.
constexpr uint8_t kMarkType = 0x72;
constexpr uint8_t kMainType = 0x73;
constexpr uint8_t kFileType = 0x74;
constexpr uint8_t kSignatureFirst = 0x52;   // 'R'
constexpr uint8_t kSignatureFourth = 0x21;  // '!'
constexpr size_t kTypeAt = 2;
constexpr size_t kHostAt = 15;
constexpr size_t kMethodAt = 25;
constexpr uint8_t kFirstMethod = 0x30;  // the six methods run from here

// Runs the vector test from index i while a whole vector fits below limit; returns the first
// index that passes, or limit with i where the vector test stopped. bytes must hold limit +
// kMethodAt bytes.
template <typename V>
inline size_t FindPassing(const uint8_t *bytes, size_t limit, size_t &i, CandidatePasses passes, void *context) {
    using Vec = typename V::Vec;
    const Vec mark = V::Set1(kMarkType), main = V::Set1(kMainType), file = V::Set1(kFileType);
    const Vec signatureFirst = V::Set1(kSignatureFirst), signatureFourth = V::Set1(kSignatureFourth);
    const Vec five = V::Set1(5), two = V::Set1(2), notOne = V::Set1(0xFE);
    const Vec zero = V::Set1(0), one = V::Set1(1), thirteen = V::Set1(13), methodBase = V::Set1(kFirstMethod);
    const auto used = [&](Vec type) { return V::Eq(V::And(type, notOne), two); };
    const auto load = [&](size_t at) { return V::Load(bytes + at); };
    const auto atMost = [&](Vec value, Vec most) { return V::Eq(V::MinUnsigned(value, most), value); };
    for (; i + V::kWidth <= limit; i += V::kWidth) {
        const Vec type = load(i + kTypeAt);
        const Vec b4 = load(i + 4), b5 = load(i + 5), b6 = load(i + 6), b7 = load(i + 7), b8 = load(i + 8);
        const Vec used5 = used(b5), used6 = used(b6), used7 = used(b7);
        const Vec isMain = V::Eq(type, main), isFile = V::Eq(type, file);
        // A main header of RAR 1.5-4.x: 13 bytes long, or longer with a comment and flags
        // of the first nine bits only.
        const Vec mainSize = V::Or(atMost(b4, one), V::And(V::Eq(b5, thirteen), V::Eq(b6, zero)));
        const Vec mainHead = V::And(isMain, mainSize);
        const Vec rar = V::And(V::Eq(load(i), signatureFirst), V::Eq(type, mark));
        // Most vectors hold no place that passes the tests above, no file header type with
        // data, and no RAR 5.0 type behind a size of one to three bytes with a flags byte of
        // its own; these need only the sign bits, since a byte of 0x80 and more continues a
        // size. Only where one of them stands are the other bytes looked at.
        const Vec rar5Signs = V::Or(V::AndNot(V::Or(b4, b6), used5),
                                    V::Or(V::And(b4, V::AndNot(V::Or(b5, b7), used6)),
                                          V::And(V::And(b4, b5), V::AndNot(V::Or(b6, b8), used7))));
        if (V::Mask(V::Or(V::Or(mainHead, rar), V::Or(V::And(isFile, b4), rar5Signs))) == 0) continue;
        Vec hits = mainHead;
        // A file header: it has data, a known host and one of the six methods.
        const Vec more4 = V::Negative(b4);
        const Vec knownHost = atMost(load(i + kHostAt), five);
        const Vec knownMethod = atMost(V::Subtract(load(i + kMethodAt), methodBase), five);
        hits = V::Or(hits, V::And(V::And(isFile, more4), V::And(knownHost, knownMethod)));
        // A signature ("Rar!" and more).
        hits = V::Or(hits, V::And(rar, V::Eq(load(i + 3), signatureFourth)));
        // A RAR 5.0 type behind a size of one to three bytes.
        const Vec more5 = V::Negative(b5), more6 = V::Negative(b6), more7 = V::Negative(b7);
        const Vec more8 = V::Negative(b8);
        hits = V::Or(hits, V::AndNot(V::Or(more4, more6), used5));
        hits = V::Or(hits, V::And(more4, V::AndNot(V::Or(more5, more7), used6)));
        const Vec smallLast = V::Less(b6, five);  // negative bytes count too, but more6 rules them out
        hits = V::Or(hits, V::And(V::And(more4, more5), V::AndNot(V::Or(more6, more8), V::And(smallLast, used7))));
        for (uint64_t mask = V::Mask(hits); mask; mask &= mask - 1) {
            const size_t at = i + static_cast<size_t>(__builtin_ctzll(mask));
            if (passes(context, at)) return at;
        }
    }
    return limit;
}

}  // namespace candidate_vector

// The vector test with 32-byte vectors, for processors that have them.
size_t FindPassingAvx2(const uint8_t *bytes, size_t limit, size_t &i, CandidatePasses passes, void *context);

// The vector test with 64-byte vectors, for processors with AVX-512's byte instructions: the
// first index below limit that passes, or limit. bytes must hold limit + kMethodAt bytes.
size_t FindPassingAvx512(const uint8_t *bytes, size_t limit, CandidatePasses passes, void *context);

}  // namespace zeko
