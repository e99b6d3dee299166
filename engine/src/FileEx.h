// The reader of a damaged source. Unreadable sectors come back as zero bytes and reading
// goes on behind them. The scanner reads a few dozen bytes at every offset, so reads are
// served from two 64 KiB windows and seeks only move the logical position.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "File.h"

namespace zeko {

// Where CFileEx's reads reach the system; tests put unreadable sectors here.
class CReadPlatform {
public:
    virtual ~CReadPlatform() = default;
    // pread semantics: bytes read, 0 at the end of the file, -1 on failure.
    virtual ssize_t ReadAt(int fd, void *destination, size_t count, uint64_t offset) = 0;
};

CReadPlatform &PosixReadPlatform();

class CFileEx final : public CFile {
public:
    static constexpr uint32_t kWindowSize = 65536;
    static constexpr uint32_t kDefaultSectorSize = 512;

    explicit CFileEx(CReadPlatform &platform = PosixReadPlatform());

    bool Open(const std::u16string &path, OpenMode mode, CFileFailure *failure) override;
    size_t Read(void *buffer, size_t count) override {
        // The scanner's small reads nearly always lie inside one window.
        if (const CReadWindow *window = count ? WindowHolding(count) : nullptr) {
            std::memcpy(buffer, window->data + (m_nPosition - window->start), count);
            m_nPosition += count;
            m_bEOF = false;
            return count;
        }
        return ReadThroughWindows(buffer, count);
    }
    uint64_t Seek(int64_t offset, int origin) override;
    uint64_t GetPosition() const override { return m_nPosition; }
    void Write(const void *buffer, size_t count) override;
    void Flush() override;
    void SetLength(uint64_t length) override;
    void Abort() override;
    void Close() override;
    // Copies in the kernel and stops at the first failure, so that unreadable sectors are
    // left to Read, which turns them into zeros.
    size_t TransferTo(CFile &target, size_t count) override;

    bool IsEOF() const { return m_bEOF; }

    // The bytes from the position on as the windows hold them (what Read would deliver), at
    // least wanted of them unless the source ends first. Reads a window when none covers the
    // position far enough; the position does not move.
    std::span<const uint8_t> PeekWindow(size_t wanted);
    uint32_t SectorSize() const { return m_nSectorSize; }
    CReadPlatform &Platform() const { return m_platform; }

    [[noreturn]] void Duplicate() const;
    [[noreturn]] void LockRange(uint64_t position, uint64_t count);
    [[noreturn]] void UnlockRange(uint64_t position, uint64_t count);

private:
    struct CReadWindow {
        uint8_t *data = nullptr;
        uint32_t capacity = 0;
        uint64_t start = 0;
        uint32_t valid = 0;

        bool HoldsData() const { return data && capacity && valid; }
        bool Covers(uint64_t position) const {
            return HoldsData() && start <= position && position - start < valid;
        }
    };

    struct Piece {
        size_t delivered;
        bool reachedEnd;  // the system read succeeded with 0 bytes
    };

    // The window that holds count bytes from the position on, if any.
    const CReadWindow *WindowHolding(size_t count) const {
        for (const CReadWindow *window : {&m_WindowA, &m_WindowB}) {
            if (window->Covers(m_nPosition) && m_nPosition - window->start + count <= window->valid) return window;
        }
        return nullptr;
    }
    size_t ReadThroughWindows(void *buffer, size_t count);
    bool CopyFromWindow(const CReadWindow &window, uint8_t *&buffer, size_t &remaining);
    CReadWindow &FillWindow();
    size_t ReadSectors(size_t count, uint8_t *destination);
    size_t ReadSectorGrid(size_t count, uint8_t *destination, uint64_t position);
    Piece ReadPiece(size_t count, uint8_t *destination);
    // Brings the system position back to the logical one after a pass-through operation.
    void PlaceSystemPointer();

    CReadPlatform &m_platform;
    bool m_bEOF = false;
    std::unique_ptr<uint8_t[]> m_pCache;
    uint32_t m_nWindowSize = kWindowSize;
    CReadWindow m_WindowA;
    CReadWindow m_WindowB;
    uint64_t m_nPosition = 0;
    uint32_t m_nSectorSize = kDefaultSectorSize;
    uint64_t m_nSystemPointer = 0;  // a working value of ReadSectors only
};

// The logical block size of the device holding the open file; 0 when unknown.
uint32_t DeviceSectorSize(int fd);

}  // namespace zeko
