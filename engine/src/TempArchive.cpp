/*
 * Makes the private file the rebuilt archive is written to. It prefers an unnamed O_TMPFILE file,
 * which the kernel discards when its last descriptor closes, and falls back to an exclusively
 * created random name that Remove unlinks. ReaderPath gives a path the UnRAR library can open: the
 * /proc descriptor path for an unnamed file or a source read in place, else the real name. After
 * ReadInPlace, Length and ReaderDescriptor answer from the stored source values.
 */
#include "TempArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "FileServices.h"
#include "PathNames.h"
#include "Utf.h"

namespace zeko {
namespace {

constexpr mode_t kPrivateMode = 0600;

// Eight hex digits from the low 32 bits of one draw, four bits each; the generator is seeded once
// per thread.
std::u16string RandomSuffix() {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    uint64_t bits = generator();
    std::u16string suffix;
    for (int i = 0; i < 8; ++i, bits >>= 4) suffix.push_back(kHex[bits & 0xF]);
    return suffix;
}

// Kernels or file systems without unnamed files answer with one of these.
bool UnnamedFilesUnsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

std::u16string DescriptorPath(int fd) { return u"/proc/self/fd/" + Utf8ToUtf16(std::to_string(fd)); }

// The library must be able to open the unnamed file through the process's descriptor
// table; without /proc it cannot.
bool ReachableByPath(int fd) { return access(NativePath(DescriptorPath(fd)).c_str(), R_OK) == 0; }

}  // namespace

CTempArchive::~CTempArchive() { Remove(); }

bool CTempArchive::Create(const std::u16string &tempDir, CFileFailure &failure) {
    Remove();
    const std::u16string dir = tempDir.empty() ? GetSystemTempDir() : AddBackslash(tempDir);
    // O_TMPFILE is given the directory itself, not a file name.
    const int unnamed = open(NativePath(dir).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kPrivateMode);
    // An unnamed file the library cannot reach through /proc is useless, so it is closed and the
    // named fallback is tried.
    if (unnamed >= 0 && ReachableByPath(unnamed)) {
        m_file.Attach(unnamed, dir);
        m_readerPath = DescriptorPath(unnamed);
        return true;
    }
    if (unnamed >= 0) {
        close(unnamed);
    } else if (!UnnamedFilesUnsupported(errno)) {
        failure = CFileFailure::FromErrno(errno, dir);
        return false;
    }

    // O_EXCL with O_NOFOLLOW refuses any existing name or symlink, so only a collision (EEXIST)
    // earns another try; after 100 collisions the failure reports EEXIST for the directory.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::u16string path = dir + u"ZEKO" + RandomSuffix() + u".tmp";
        const int fd = open(NativePath(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateMode);
        if (fd >= 0) {
            m_file.Attach(fd, path);
            m_readerPath = m_namedPath = path;
            return true;
        }
        if (errno != EEXIST) {
            failure = CFileFailure::FromErrno(errno, path);
            return false;
        }
    }
    failure = CFileFailure::FromErrno(EEXIST, dir);
    return false;
}

void CTempArchive::Remove() {
    m_file.Abort();
    // Only a named file has anything to unlink. Resetting the in-place fields lets a later Create
    // or ReadInPlace start clean.
    if (!m_namedPath.empty()) unlink(NativePath(m_namedPath).c_str());
    m_namedPath.clear();
    m_readerPath.clear();
    m_inPlaceDescriptor = -1;
    m_inPlaceLength = 0;
}

// While m_file is open, the written file answers; otherwise the in-place values do, which are -1
// and 0 when unset.
int CTempArchive::ReaderDescriptor() const { return m_file.IsOpen() ? m_file.Handle() : m_inPlaceDescriptor; }

uint64_t CTempArchive::Length() const { return m_file.IsOpen() ? m_file.GetLength() : m_inPlaceLength; }

// A pipe or device is not read in place, because a regular file is required.
bool CTempArchive::CanReadInPlace(const CFile &source) {
    struct stat status {};
    return source.IsOpen() && fstat(source.Handle(), &status) == 0 && S_ISREG(status.st_mode) &&
           ReachableByPath(source.Handle());
}

void CTempArchive::ReadInPlace(const CFile &source, uint64_t length) {
    // The source's descriptor is only borrowed: Remove resets it to -1 without closing it.
    Remove();
    m_readerPath = DescriptorPath(source.Handle());
    m_inPlaceDescriptor = source.Handle();
    m_inPlaceLength = length;
}

}  // namespace zeko
