/*
 * Reads a possibly damaged source through two windows that share one buffer. It keeps a logical
 * position that Seek moves without any system call. Reads are positional through CReadPlatform, so
 * the descriptor's own offset stays put; operations handed to CFile first call PlaceSystemPointer.
 * A run is read in one call first, and only a failed or short run is read again piece by piece on
 * the sector grid, where an unreadable piece becomes zeros of its length. Open sets that grid from
 * the device's logical block size in sysfs.
 */
#include "FileEx.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

#include "Failure.h"

namespace zeko {
namespace {

class PosixReads final : public CReadPlatform {
public:
    ssize_t ReadAt(int fd, void *destination, size_t count, uint64_t offset) override {
        ssize_t got;
        do {
            // Retries only on EINTR; a short count, or -1 for any other error, goes back to the
            // caller.
            got = pread(fd, destination, count, static_cast<off_t>(offset));
        } while (got < 0 && errno == EINTR);
        return got;
    }
};

uint32_t ReadBlockSize(const std::string &path) {
    std::ifstream in(path);
    uint64_t size = 0;
    // A missing file, a non-number or a value above 32 bits gives 0, which callers take as
    // unknown.
    if (!(in >> size) || size > std::numeric_limits<uint32_t>::max()) return 0;
    return static_cast<uint32_t>(size);
}

}  // namespace

CReadPlatform &PosixReadPlatform() {
    static PosixReads platform;
    return platform;
}

uint32_t DeviceSectorSize(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return 0;
    // For a block device this is its own device number; for a regular file it is the device
    // holding it.
    const dev_t device = S_ISBLK(info.st_mode) ? info.st_rdev : info.st_dev;
    const std::string node =
        "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    // A partition has no queue of its own; its disk's lies one level up.
    if (const uint32_t size = ReadBlockSize(node + "/queue/logical_block_size")) return size;
    return ReadBlockSize(node + "/../queue/logical_block_size");
}

CFileEx::CFileEx(CReadPlatform &platform)
    : m_platform(platform), m_pCache(new uint8_t[2 * size_t{kWindowSize}]) {
    m_WindowA.data = m_pCache.get();
    m_WindowA.capacity = m_nWindowSize;
    m_WindowB.data = m_pCache.get() + m_nWindowSize;
    m_WindowB.capacity = m_nWindowSize;
}

bool CFileEx::Open(const std::u16string &path, OpenMode mode, CFileFailure *failure) {
    m_nPosition = 0;
    m_bEOF = false;
    // Windows left from a previous file are emptied so they cannot answer reads of this one.
    m_WindowA.valid = m_WindowB.valid = 0;
    m_WindowA.start = m_WindowB.start = 0;
    if (!CFile::Open(path, mode, failure)) return false;
    // When the size is unknown, the sector size held so far stays, at first 512.
    if (const uint32_t sectorSize = DeviceSectorSize(Handle())) m_nSectorSize = sectorSize;
    return true;
}

bool CFileEx::CopyFromWindow(const CReadWindow &window, uint8_t *&buffer, size_t &remaining) {
    if (!window.Covers(m_nPosition)) return false;
    const uint64_t offset = m_nPosition - window.start;
    // Copies at most to the end of the window's valid bytes. One call may therefore serve only
    // part of the request, and the loop then tries the other window or a fresh read.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(remaining, window.valid - offset));
    std::memcpy(buffer, window.data + offset, n);
    m_nPosition += n;
    buffer += n;
    remaining -= n;
    return true;
}

size_t CFileEx::ReadThroughWindows(void *buffer, size_t count) {
    if (count == 0) return 0;
    auto *out = static_cast<uint8_t *>(buffer);
    size_t remaining = count;
    while (remaining > 0) {
        if (CopyFromWindow(m_WindowA, out, remaining) || CopyFromWindow(m_WindowB, out, remaining)) continue;
        if (remaining > m_nWindowSize) {
            // Large requests bypass the windows and land in the caller's memory directly.
            const size_t whole = remaining - remaining % m_nWindowSize;
            const size_t got = ReadSectors(whole, out);
            m_nPosition += got;
            out += got;
            remaining -= got;
            // A short direct read means the source ended; the rest is not tried through a window.
            if (got < whole) break;
            continue;
        }
        // An empty fill means the source ends at the position.
        if (FillWindow().valid == 0) break;
    }
    // EOF is set only when fewer bytes than asked came back.
    m_bEOF = remaining > 0;
    return count - remaining;
}

std::span<const uint8_t> CFileEx::PeekWindow(size_t wanted) {
    const CReadWindow *window = WindowHolding(wanted);
    if (!window) window = &FillWindow();
    // The window covers the position, either because WindowHolding found it or because FillWindow
    // just started it there. After a fill that read nothing, the span is empty.
    const size_t offset = m_nPosition - window->start;
    return {window->data + offset, window->valid - offset};
}

CFileEx::CReadWindow &CFileEx::FillWindow() {
    CReadWindow *window;
    if (!m_WindowA.HoldsData()) {
        window = &m_WindowA;
    } else if (!m_WindowB.HoldsData()) {
        window = &m_WindowB;
    } else if (m_nPosition <= m_WindowA.start || m_nPosition <= m_WindowB.start) {
        window = m_nPosition > m_WindowB.start ? &m_WindowA : &m_WindowB;
    } else {
        window = m_WindowA.start < m_WindowB.start ? &m_WindowA : &m_WindowB;
    }
    window->start = m_nPosition;
    // valid is below capacity when the source ends inside the window.
    window->valid = static_cast<uint32_t>(ReadSectors(window->capacity, window->data));
    return *window;
}

size_t CFileEx::ReadSectors(size_t count, uint8_t *destination) {
    if (count == 0) return 0;
    // Positions beyond what off_t can hold read as nothing.
    if (m_nPosition > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return 0;
    // Healthy media deliver the whole run in one system read. Only where that fails, or
    // ends early, is the rest read sector by sector, so that a bad sector costs no more
    // than itself.
    const ssize_t got = m_platform.ReadAt(Handle(), destination, count, m_nPosition);
    // A zero result is end of file at the position and is returned without the sector retry.
    if (got == static_cast<ssize_t>(count) || got == 0) return static_cast<size_t>(got);
    const size_t whole = got > 0 ? static_cast<size_t>(got) : 0;
    // After a failed read (got < 0) whole is 0, so the entire run goes to the sector grid.
    return whole + ReadSectorGrid(count - whole, destination + whole, m_nPosition + whole);
}

size_t CFileEx::ReadSectorGrid(size_t count, uint8_t *destination, uint64_t position) {
    m_nSystemPointer = position;
    // The head reaches the next sector boundary. With 512-byte sectors, position 1000 and count
    // 2000: head = min(512 - 488, 2000) = 24, full = 1976 / 512 = 3, tail = 1976 % 512 = 440, and
    // 24 + 1536 + 440 = 2000.
    size_t head = position % m_nSectorSize;
    if (head != 0) head = std::min<size_t>(m_nSectorSize - head, count);
    const size_t full = (count - head) / m_nSectorSize;
    const size_t tail = (count - head) % m_nSectorSize;

    size_t total = 0;
    if (head > 0) {
        const Piece piece = ReadPiece(head, destination);
        // End of file inside the head delivers nothing at all.
        if (piece.reachedEnd) return 0;
        total = piece.delivered;
        destination += piece.delivered;
    }
    for (size_t i = 0; i < full; ++i) {
        const Piece piece = ReadPiece(m_nSectorSize, destination);
        // At end of file the bytes delivered so far are the result.
        if (piece.reachedEnd) return total;
        total += piece.delivered;
        destination += piece.delivered;
    }
    if (tail > 0) total += ReadPiece(tail, destination).delivered;
    return total;
}

CFileEx::Piece CFileEx::ReadPiece(size_t count, uint8_t *destination) {
    const ssize_t got = m_platform.ReadAt(Handle(), destination, count, m_nSystemPointer);
    if (got < 0) {
        // An unreadable region reads as zeros of the same length; nobody is told.
        std::memset(destination, 0, count);
        m_nSystemPointer += count;
        return {count, false};
    }
    m_nSystemPointer += static_cast<size_t>(got);
    // A short positive read delivers less and is not end of file; the next piece starts right
    // after the bytes it got.
    return {static_cast<size_t>(got), got == 0};
}

uint64_t CFileEx::Seek(int64_t offset, int origin) {
    uint64_t base;
    switch (origin) {
        case kSeekBegin: base = 0; break;
        case kSeekCurrent: base = m_nPosition; break;
        case kSeekEnd: base = GetLength(); break;
        default: throw CInvalidArgFailure();
    }
    // A negative offset wraps in unsigned arithmetic, so kSeekEnd with -10 lands 10 bytes before
    // the end. No range is checked, and a position past the end simply reads nothing.
    const uint64_t position = base + static_cast<uint64_t>(offset);
    // EOF is cleared only when the position really changes.
    if (position != m_nPosition) m_bEOF = false;
    m_nPosition = position;
    return m_nPosition;
}

void CFileEx::PlaceSystemPointer() { CFile::Seek(static_cast<int64_t>(m_nPosition), kSeekBegin); }

void CFileEx::Write(const void *buffer, size_t count) {
    PlaceSystemPointer();
    CFile::Write(buffer, count);
    // After writing, the logical position is taken from the system one, just past the bytes
    // written.
    m_nPosition = CFile::GetPosition();
    m_bEOF = false;
}

void CFileEx::Flush() {
    PlaceSystemPointer();
    CFile::Flush();
    m_nPosition = CFile::GetPosition();
    m_bEOF = false;
}

void CFileEx::SetLength(uint64_t length) {
    PlaceSystemPointer();
    CFile::SetLength(length);
    m_nPosition = 0;
}

size_t CFileEx::TransferTo(CFile &target, size_t count) {
    // Returns 0 when target is closed or the position lies beyond off_t.
    if (!target.IsOpen() || m_nPosition > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return 0;
    loff_t from = static_cast<loff_t>(m_nPosition);
    size_t moved = 0;
    while (moved < count) {
        // The kernel advances from for the source and target's own file offset for the target. A
        // return of 0 (end of source) or an error other than EINTR ends the loop with what moved
        // so far.
        const ssize_t n = copy_file_range(Handle(), &from, target.Handle(), nullptr, count - moved, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        moved += static_cast<size_t>(n);
    }
    // Only the logical position advances; the windows are left as they are.
    m_nPosition += moved;
    return moved;
}

void CFileEx::Abort() {
    CFile::Abort();
    m_bEOF = false;
}

void CFileEx::Close() {
    CFile::Close();
    m_bEOF = false;
}

// These three always throw CNotSupportedFailure.
void CFileEx::Duplicate() const { throw CNotSupportedFailure(); }
void CFileEx::LockRange(uint64_t, uint64_t) { throw CNotSupportedFailure(); }
void CFileEx::UnlockRange(uint64_t, uint64_t) { throw CNotSupportedFailure(); }

}  // namespace zeko
