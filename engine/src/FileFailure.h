// What went wrong with a file operation: a cause, the system's error code and the path.
#pragma once

#include <cstdint>
#include <string>

#include "Failure.h"

namespace zeko {

enum class FileCause : int {
    None = 0,
    Generic = 1,
    FileNotFound = 2,
    BadPath = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidFile = 6,
    RemoveCurrentDir = 7,
    DirectoryFull = 8,
    BadSeek = 9,
    HardIO = 10,
    SharingViolation = 11,
    LockViolation = 12,
    DiskFull = 13,
    EndOfFile = 14,
};

FileCause FileCauseFromErrno(int error);

class CFileFailure : public CEngineFailure {
public:
    CFileFailure() = default;
    CFileFailure(FileCause cause, int osError, std::u16string path)
        : m_cause(cause), m_osError(osError), m_path(std::move(path)) {}

    static CFileFailure FromErrno(int error, std::u16string path) {
        return {FileCauseFromErrno(error), error, std::move(path)};
    }

    FileCause Cause() const { return m_cause; }
    int OsError() const { return m_osError; }
    const std::u16string &Path() const { return m_path; }

    // The cause's text with the path in it, or "an unnamed file" when there is no path.
    bool GetErrorMessage(std::u16string &message) const override;

private:
    FileCause m_cause = FileCause::None;
    int m_osError = 0;
    std::u16string m_path;
};

}  // namespace zeko
