// libFuzzer's own mutations, then the header CRCs made right again, so that a mutated field
// reaches the code behind the readers' CRC checks instead of stopping at them. Linked into
// the header, scanner and repair targets.
//
// Every RAR 1.5-4.x marker and RAR 5.0 signature in the input starts a walk along the chain
// of blocks behind it, each header getting the CRC its reader checks: RAR 1.5-4.x the low
// 16 bits of the CRC-32 from byte 2 to HEAD_SIZE (a main header: of its fixed 13 bytes),
// RAR 5.0 the CRC-32 of the size field and the header. A header target (ZEKO_FUZZ_OFFSET_HEAD
// 15 or 50) also gets the header at the offset its first two bytes choose fixed. One
// mutation in eight keeps its CRCs as they are, so the paths of a bad CRC stay reachable.
// ZEKO_FUZZ_CRC_FIX=0 in the environment turns the fixing off, for comparisons.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include <zlib.h>

#include "LittleEndian.h"
#include "RAR50Defs.h"
#include "RARDefs5.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

namespace {

using namespace zeko;
namespace r15 = zeko::nsRARDefs5;
namespace r50 = zeko::nsRAR50;

constexpr uint8_t kMarker15[] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr size_t kLongestChain = 4096;  // blocks one walk fixes at most

// Gives the RAR 1.5-4.x header at the start of bytes its CRC; the size of the header and
// of the data behind it, or 0 when no header fits there.
uint64_t FixHeader15(std::span<uint8_t> bytes) {
    if (bytes.size() < 7) return 0;
    const uint8_t type = bytes[2];
    const uint16_t flags = Le16(&bytes[3]);
    const size_t headSize = Le16(&bytes[5]);
    if (headSize < 7 || headSize > bytes.size()) return 0;
    const size_t covered = type == r15::kMainHeadType ? std::min(headSize, r15::kMainHeadSize) : headSize;
    const uint16_t crc = r15::HeaderCrc(bytes.subspan(2, covered - 2));
    bytes[0] = static_cast<uint8_t>(crc);
    bytes[1] = static_cast<uint8_t>(crc >> 8);
    uint64_t data = 0;
    if ((type == r15::kFileHeadType || (flags & r15::kFileHeadHasData)) && headSize >= 11) data = Le32(&bytes[7]);
    if (type == r15::kFileHeadType && (flags & r15::kFileHeadLarge) && headSize >= 36) data |= uint64_t{Le32(&bytes[32])} << 32;
    return headSize + data;
}

// The same for a RAR 5.0 header.
uint64_t FixHeader50(std::span<uint8_t> bytes) {
    if (bytes.size() < 5) return 0;
    uint64_t size = 0;
    const size_t length = r50::ReadVint(bytes.subspan(4, std::min<size_t>(3, bytes.size() - 4)), size);
    if (length == 0 || size == 0 || size > bytes.size() - 4 - length) return 0;
    const size_t headSize = 4 + length + static_cast<size_t>(size);
    PutLe32(bytes.data(), static_cast<uint32_t>(crc32(0L, &bytes[4], static_cast<uInt>(headSize - 4))));
    // Type, flags, the extra area's size, then the data size where the flags say so.
    const std::span<const uint8_t> fields = bytes.subspan(4 + length, headSize - 4 - length);
    uint64_t type = 0, headFlags = 0, value = 0;
    size_t at = r50::ReadVint(fields, type);
    if (at == 0) return headSize;
    const size_t used = r50::ReadVint(fields.subspan(at), headFlags);
    if (used == 0) return headSize;
    at += used;
    if (headFlags & r50::kHeadExtra) {
        const size_t extra = r50::ReadVint(fields.subspan(at), value);
        if (extra == 0) return headSize;
        at += extra;
    }
    if ((headFlags & r50::kHeadData) && r50::ReadVint(fields.subspan(at), value) != 0) return headSize + value;
    return headSize;
}

template <typename Fix>
void WalkChain(std::span<uint8_t> bytes, size_t at, Fix fix) {
    for (size_t blocks = 0; blocks < kLongestChain && at < bytes.size(); ++blocks) {
        const uint64_t step = fix(bytes.subspan(at));
        if (step == 0 || step > bytes.size() - at) return;
        at += static_cast<size_t>(step);
    }
}

void FixCrcs(std::span<uint8_t> bytes) {
    for (size_t at = 0; at + sizeof kMarker15 <= bytes.size(); ++at) {
        if (bytes[at] != 0x52 || std::memcmp(&bytes[at], kMarker15, 6) != 0) continue;
        if (bytes[at + 6] == 0x00) WalkChain(bytes, at + sizeof kMarker15, FixHeader15);
        else if (at + r50::kSignature.size() <= bytes.size() && r50::IsSignature(&bytes[at]))
            WalkChain(bytes, at + r50::kSignature.size(), FixHeader50);
    }
#ifdef ZEKO_FUZZ_OFFSET_HEAD
    // The header targets' layout: two bytes of offset, then the source.
    if (bytes.size() < 2) return;
    const std::span<uint8_t> source = bytes.subspan(2);
    const size_t offset = (bytes[0] | bytes[1] << 8) % (source.size() + 1);
#if ZEKO_FUZZ_OFFSET_HEAD == 15
    FixHeader15(source.subspan(offset));
#else
    FixHeader50(source.subspan(offset));
#endif
#endif
}

bool FixingWanted() {
    static const bool wanted = [] {
        const char *setting = std::getenv("ZEKO_FUZZ_CRC_FIX");
        return !setting || std::strcmp(setting, "0") != 0;
    }();
    return wanted;
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t maxSize, unsigned int seed) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (FixingWanted() && seed % 8 != 0) FixCrcs({data, size});
    return size;
}
