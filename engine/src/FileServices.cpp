#include "FileServices.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>

#include "PathNames.h"
#include "Utf.h"

namespace zeko {
namespace {

std::u16string RandomSuffix() {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    uint64_t bits = generator();
    std::u16string suffix;
    for (int i = 0; i < 8; ++i, bits >>= 4) suffix.push_back(kHex[bits & 0xF]);
    return suffix;
}

}  // namespace

uint64_t CopyData(std::span<uint8_t> buffer, CFile &source, CFile &target, uint64_t count) {
    if (buffer.empty()) return 0;
    const uint64_t chunk = buffer.size();
    uint64_t total = 0;
    for (uint64_t left = count; left > 0;) {
        const size_t want = static_cast<size_t>(std::min(left, chunk));
        size_t got = source.TransferTo(target, want);
        if (got < want) {
            const size_t read = source.Read(buffer.data(), want - got);
            target.Write(buffer.data(), read);
            got += read;
        }
        total += got;
        left -= want;
        if (got < want) break;
    }
    return total;
}

std::u16string GetSystemTempDir() {
    const char *dir = std::getenv("TMPDIR");
    return AddBackslash(dir && *dir ? Utf8ToUtf16(dir) : u"/tmp");
}

std::u16string MakeTempFileName(const std::u16string &tempDir) {
    const std::u16string dir = tempDir.empty() ? GetSystemTempDir() : AddBackslash(tempDir);
    std::u16string path;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = dir + u"ZEKO" + RandomSuffix() + u".tmp";
        const int fd = open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            break;
        }
        if (errno != EEXIST) break;
    }
    return path;
}

}  // namespace zeko
