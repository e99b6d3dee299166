// A file opened by path on POSIX descriptors. Every failure is raised as a CFileFailure;
// only Open reports it through a record instead, so that callers can choose their text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "FileFailure.h"

namespace zeko {

enum class OpenMode {
    // Read only; fails with a sharing violation while another process has the file open for
    // writing. Only regular files and block devices are accepted.
    ReadDenyWrite,
    // Write only, created when missing, truncated when present; never through a symlink.
    WriteTruncate,
};

enum SeekOrigin : int { kSeekBegin = 0, kSeekCurrent = 1, kSeekEnd = 2 };

class CFile {
public:
    CFile() = default;
    CFile(const CFile &) = delete;
    CFile &operator=(const CFile &) = delete;
    virtual ~CFile();

    virtual bool Open(const std::u16string &path, OpenMode mode, CFileFailure *failure);
    // Takes over a descriptor opened elsewhere; path names it in failure texts.
    void Attach(int fd, std::u16string path);
    virtual size_t Read(void *buffer, size_t count);
    virtual void Write(const void *buffer, size_t count);
    virtual uint64_t Seek(int64_t offset, int origin);
    virtual uint64_t GetPosition() const;
    virtual uint64_t GetLength() const;
    virtual void SetLength(uint64_t length);
    virtual void Flush();
    virtual void Close();
    // Closes without raising anything.
    virtual void Abort();
    // Moves up to count bytes from this file's position to target's inside the system, when
    // both can; returns how many moved. What is left is for Read and Write.
    virtual size_t TransferTo(CFile &target, size_t count);

    bool IsOpen() const { return m_hFile >= 0; }
    const std::u16string &GetFilePath() const { return m_strFileName; }

protected:
    [[noreturn]] void ThrowFailure(int error) const;

public:
    int Handle() const { return m_hFile; }

private:
    int m_hFile = -1;
    std::u16string m_strFileName;
};

// File system paths are UTF-8 on this platform.
std::string NativePath(std::u16string_view path);

}  // namespace zeko
