/*
 * Tests the file failure messages and the mapping from errno to cause. Each cause gets a fixed
 * English sentence that names the path, and an empty path is described as an unnamed file. errno
 * values fold into the causes, and any value not listed becomes Generic.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "FileFailure.h"
#include "TestFiles.h"

using namespace zeko;
using test::U8;

TEST(FileFailure, MessagesNameThePath) {
    struct Case {
        FileCause cause;
        const char *message;
    };
    const Case cases[] = {
        {FileCause::None, "No error occurred."},
        {FileCause::Generic, "An unknown error occurred while accessing /d/a.rar."},
        {FileCause::FileNotFound, "/d/a.rar was not found."},
        {FileCause::BadPath, "/d/a.rar contains an incorrect path."},
        {FileCause::TooManyOpenFiles, "Could not open /d/a.rar because there are too many open files."},
        {FileCause::AccessDenied, "Access to /d/a.rar was denied."},
        {FileCause::InvalidFile, "An incorrect file handle was associated with /d/a.rar."},
        {FileCause::RemoveCurrentDir, "Could not remove /d/a.rar because it is the current directory."},
        {FileCause::DirectoryFull, "Could not create /d/a.rar because the directory is full."},
        {FileCause::BadSeek, "Seek failed on /d/a.rar"},
        {FileCause::HardIO, "Encountered a hardware I/O error while accessing /d/a.rar."},
        {FileCause::SharingViolation, "Encountered a sharing violation while accessing /d/a.rar."},
        {FileCause::LockViolation, "Encountered a locking violation while accessing /d/a.rar."},
        {FileCause::DiskFull, "Disk full while accessing /d/a.rar."},
        {FileCause::EndOfFile, "Attempted to access /d/a.rar past its end."},
    };
    for (const auto &c : cases) {
        std::u16string message;
        // The OS error is 0 here, so these messages come from the cause and path alone;
        // GetErrorMessage must return true for every cause, None included.
        EXPECT_TRUE(CFileFailure(c.cause, 0, u"/d/a.rar").GetErrorMessage(message));
        EXPECT_EQ(U8(message), c.message);
    }
    std::u16string unnamed;
    // An empty path is replaced in the sentence by a description rather than left blank.
    CFileFailure(FileCause::AccessDenied, EACCES, u"").GetErrorMessage(unnamed);
    EXPECT_EQ(U8(unnamed), "Access to an unnamed file was denied.");
}

TEST(FileFailure, CausesFromErrno) {
    // Several errno values share a cause: ENOTDIR and ENAMETOOLONG both mean BadPath, EAGAIN and
    // ETXTBSY a sharing violation, and ENOSPC and EDQUOT a full disk. EPIPE stands for a value
    // with no mapping, which becomes Generic.
    const std::pair<int, FileCause> cases[] = {
        {ENOENT, FileCause::FileNotFound},      {ENOTDIR, FileCause::BadPath},
        {ENAMETOOLONG, FileCause::BadPath},     {EMFILE, FileCause::TooManyOpenFiles},
        {EACCES, FileCause::AccessDenied},      {EROFS, FileCause::AccessDenied},
        {EISDIR, FileCause::AccessDenied},      {EBADF, FileCause::InvalidFile},
        {EIO, FileCause::HardIO},               {EAGAIN, FileCause::SharingViolation},
        {ETXTBSY, FileCause::SharingViolation}, {ENOLCK, FileCause::LockViolation},
        {ENOSPC, FileCause::DiskFull},          {EDQUOT, FileCause::DiskFull},
        {EPIPE, FileCause::Generic},
    };
    for (const auto &[error, cause] : cases) EXPECT_EQ(FileCauseFromErrno(error), cause) << "errno " << error;
    // FromErrno keeps the raw errno beside the derived cause, along with the path.
    const CFileFailure failure = CFileFailure::FromErrno(ENOENT, u"/x");
    EXPECT_EQ(failure.Cause(), FileCause::FileNotFound);
    EXPECT_EQ(failure.OsError(), ENOENT);
    EXPECT_EQ(U8(failure.Path()), "/x");
}
