/*
 * Copies bytes between two files chunk by chunk, and finds the directory for temporary files.
 */
#include "FileServices.h"

#include <algorithm>
#include <cstdlib>

#include "PathNames.h"
#include "Utf.h"

namespace zeko {

uint64_t CopyData(std::span<uint8_t> buffer, CFile &source, CFile &target, uint64_t count) {
    // An empty buffer would make each chunk zero bytes, so left would never shrink and the loop
    // would never end.
    if (buffer.empty()) return 0;
    const uint64_t chunk = buffer.size();
    uint64_t total = 0;
    for (uint64_t left = count; left > 0;) {
        const size_t want = static_cast<size_t>(std::min(left, chunk));
        size_t got = source.TransferTo(target, want);
        if (got < want) {
            // TransferTo moves what it can without the buffer, and the rest of the chunk goes
            // through the buffer: with a 65536-byte chunk where 40000 bytes were transferred,
            // 25536 are read here.
            const size_t read = source.Read(buffer.data(), want - got);
            target.Write(buffer.data(), read);
            got += read;
        }
        total += got;
        left -= want;
        // A short chunk means the source ran out, so the loop stops and total counts only the
        // bytes copied.
        if (got < want) break;
    }
    return total;
}

std::u16string GetSystemTempDir() {
    const char *dir = std::getenv("TMPDIR");
    return AddBackslash(dir && *dir ? Utf8ToUtf16(dir) : u"/tmp");
}

}  // namespace zeko
