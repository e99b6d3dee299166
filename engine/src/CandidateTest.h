// Where a header of either format may start: the first tests of the readers, applied to
// many offsets at once. An offset that fails them fails the readers too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "RAR50Defs.h"
#include "RARDefs5.h"

namespace zeko {

// Where the type byte lies in a RAR 1.5-4.x block header.
constexpr size_t kTypeOffset = 2;

// With this many bytes readable, no reader can end short in its fixed part, so an offset
// whose type byte names no header the readers look for, or whose fixed part fails the
// readers' first tests, fails them all.
constexpr size_t kSettledBytes = nsRARDefs5::kFileHeadFixedSize;
static_assert(kSettledBytes >= nsRAR50::kQuickTestBytes);

class CCandidateTest {
public:
    // The vectors the test runs on: the widest the processor has, at most 32 bytes, 16
    // bytes, or none.
    enum class Vectors { Widest, Wide, Narrow, None };
    explicit CCandidateTest(Vectors vectors = Vectors::Widest) : m_vectors(vectors) {}

    // The first offset below limit at which a header may start, or limit. bytes must hold
    // limit + kSettledBytes - 1 bytes; a RAR 5.0 header is read whole from them where it
    // fits, and passes where it runs past their end.
    size_t FindFirst(std::span<const uint8_t> bytes, size_t limit);

    // The same test at one offset; bytes run from it to the end of what is readable.
    bool Passes(std::span<const uint8_t> bytes);

private:
    Vectors m_vectors;
    nsRARDefs5::CFileHead m_head;
    nsRAR50::CHead50 m_head50;
};

}  // namespace zeko
