/*
 * Finds the descriptor that the library holds on the same file as ours. It scans /proc/self/fd and
 * compares device and inode numbers, then reads that descriptor's offset with lseek. Our own
 * descriptor, the directory stream's descriptor and those in knownDescriptors are skipped.
 */
#include "LibraryReadPosition.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace zeko {

CLibraryReadPosition::CLibraryReadPosition(int ourDescriptor, const std::vector<int> &knownDescriptors) {
    struct stat ours {};
    if (ourDescriptor < 0 || fstat(ourDescriptor, &ours) != 0) return;
    DIR *table = opendir("/proc/self/fd");
    if (!table) return;
    int found = -1;
    bool ambiguous = false;
    while (const dirent *entry = readdir(table)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Entries that are not plain numbers, such as "." and "..", are skipped.
        if (end == entry->d_name || *end != '\0' || fd == ourDescriptor || fd == dirfd(table)) continue;
        if (std::find(knownDescriptors.begin(), knownDescriptors.end(), fd) != knownDescriptors.end()) continue;
        struct stat info {};
        if (fstat(static_cast<int>(fd), &info) != 0 || info.st_dev != ours.st_dev || info.st_ino != ours.st_ino) continue;
        // A second match marks the search ambiguous, which leaves the descriptor at -1 even if
        // more matches follow.
        ambiguous = found >= 0;
        found = static_cast<int>(fd);
    }
    closedir(table);
    if (!ambiguous) m_descriptor = found;
}

std::optional<uint64_t> CLibraryReadPosition::Current() const {
    if (m_descriptor < 0) return std::nullopt;
    // Seeking by 0 from SEEK_CUR reads the position without moving it.
    const off_t position = lseek(m_descriptor, 0, SEEK_CUR);
    if (position < 0) return std::nullopt;
    return static_cast<uint64_t>(position);
}

}  // namespace zeko
