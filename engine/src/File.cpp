/*
 * Wraps a POSIX descriptor as a CFile. Open chooses flags by mode and reports a refusal only
 * through the optional failure record. Every later operation throws a CFileFailure built from
 * errno and the stored path. Read and Write loop until the whole count is done and retry on EINTR;
 * Read comes back short only at end of file. Abort closes without raising, and the destructor,
 * Open and Attach all use it to drop any descriptor held before.
 */
#include "File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Utf.h"

namespace zeko {
namespace {

// A read lease is refused with EAGAIN exactly while some process has the file open for
// writing. Where leases are not permitted (not our file, unsupported file system) the
// check is skipped.
bool SomeoneWrites(int fd) {
    // Taking the lease and releasing it at once is only a probe: success means no process holds
    // the file open for writing right now. Any error other than EAGAIN, such as a refused lease,
    // counts as no writer.
    if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        fcntl(fd, F_SETLEASE, F_UNLCK);
        return false;
    }
    return errno == EAGAIN;
}

// Returns the descriptor, or -1 with error set to the errno value that explains the refusal. Every
// refusal after a successful open closes the descriptor first.
int OpenSource(const std::string &path, int &error) {
    // Non-blocking, so that a FIFO cannot stall the open; readers need blocking reads.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode)) {
        // Character devices, FIFOs and sockets are refused as EACCES.
        error = EACCES;
    } else if (SomeoneWrites(fd)) {
        error = EAGAIN;
    } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        error = errno;
    } else {
        return fd;
    }
    close(fd);
    return -1;
}

}  // namespace

std::string NativePath(std::u16string_view path) { return Utf16ToUtf8(path); }

CFile::~CFile() { Abort(); }

bool CFile::Open(const std::u16string &path, OpenMode mode, CFileFailure *failure) {
    Abort();
    const std::string native = NativePath(path);
    int error = 0;
    int fd;
    if (mode == OpenMode::ReadDenyWrite) {
        fd = OpenSource(native, error);
    } else {
        // Mode 0600 limits a newly created file to its owner. O_NOFOLLOW makes the open fail when
        // the last path component is a symlink.
        fd = open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0) error = errno;
    }
    if (fd < 0) {
        // failure may be null; then only the false return tells the caller.
        if (failure) *failure = CFileFailure::FromErrno(error, path);
        return false;
    }
    m_hFile = fd;
    m_strFileName = path;
    return true;
}

void CFile::Attach(int fd, std::u16string path) {
    Abort();
    m_hFile = fd;
    m_strFileName = std::move(path);
}

void CFile::ThrowFailure(int error) const { throw CFileFailure::FromErrno(error, m_strFileName); }

size_t CFile::Read(void *buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t got = read(m_hFile, static_cast<char *>(buffer) + done, count - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            ThrowFailure(errno);
        }
        // A zero read is end of file, so the count returned can be below count.
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

void CFile::Write(const void *buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t put = write(m_hFile, static_cast<const char *>(buffer) + done, count - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            ThrowFailure(errno);
        }
        done += static_cast<size_t>(put);
    }
}

uint64_t CFile::Seek(int64_t offset, int origin) {
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // origin indexes kWhence, so it is checked against the three SeekOrigin values before the
    // lookup.
    if (origin < kSeekBegin || origin > kSeekEnd) ThrowFailure(EINVAL);
    const off_t position = lseek(m_hFile, offset, kWhence[origin]);
    if (position < 0) ThrowFailure(errno);
    return static_cast<uint64_t>(position);
}

uint64_t CFile::GetPosition() const {
    const off_t position = lseek(m_hFile, 0, SEEK_CUR);
    if (position < 0) ThrowFailure(errno);
    return static_cast<uint64_t>(position);
}

uint64_t CFile::GetLength() const {
    // Seeking to the end also measures block devices, whose st_size is 0.
    const off_t current = lseek(m_hFile, 0, SEEK_CUR);
    const off_t end = lseek(m_hFile, 0, SEEK_END);
    if (current < 0 || end < 0) ThrowFailure(errno);
    // Puts back the position that measuring moved; the result of this seek is not checked.
    lseek(m_hFile, current, SEEK_SET);
    return static_cast<uint64_t>(end);
}

void CFile::SetLength(uint64_t length) {
    if (ftruncate(m_hFile, static_cast<off_t>(length)) != 0) ThrowFailure(errno);
}

void CFile::Flush() {
    // EINVAL means the descriptor does not support syncing, which is not treated as a failure.
    if (fsync(m_hFile) != 0 && errno != EINVAL) ThrowFailure(errno);
}

void CFile::Close() {
    if (m_hFile < 0) return;
    const int fd = m_hFile;
    // The descriptor is forgotten before close, so a close that throws does not leave it for Abort
    // to close again. EINTR from close is not raised.
    m_hFile = -1;
    if (close(fd) != 0 && errno != EINTR) ThrowFailure(errno);
}

// The base class moves nothing, which leaves the whole count to Read and Write.
size_t CFile::TransferTo(CFile &, size_t) { return 0; }

void CFile::Abort() {
    if (m_hFile >= 0) close(m_hFile);
    m_hFile = -1;
}

}  // namespace zeko
