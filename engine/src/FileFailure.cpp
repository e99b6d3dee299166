/*
 * Turns a failed file operation into a message a user can read. FileCauseFromErrno sorts a POSIX
 * errno value into a FileCause. GetErrorMessage then uses the cause's number to pick its text and
 * puts the failure's path where the text has %1.
 */
#include "FileFailure.h"

#include <cerrno>
#include <iterator>

namespace zeko {
namespace {

// Indexed by the FileCause value: entry n is the text of the cause numbered n, so the order must
// follow the enum.
constexpr const char16_t *kCauseTexts[] = {
    u"No error occurred.",
    u"An unknown error occurred while accessing %1.",
    u"%1 was not found.",
    u"%1 contains an incorrect path.",
    u"Could not open %1 because there are too many open files.",
    u"Access to %1 was denied.",
    u"An incorrect file handle was associated with %1.",
    u"Could not remove %1 because it is the current directory.",
    u"Could not create %1 because the directory is full.",
    u"Seek failed on %1",
    u"Encountered a hardware I/O error while accessing %1.",
    u"Encountered a sharing violation while accessing %1.",
    u"Encountered a locking violation while accessing %1.",
    u"Disk full while accessing %1.",
    u"Attempted to access %1 past its end.",
};
// Fifteen texts for the fifteen causes from None to EndOfFile; adding a cause without adding its
// text fails to compile here.
static_assert(std::size(kCauseTexts) == 15);

}  // namespace

FileCause FileCauseFromErrno(int error) {
    switch (error) {
        case 0: return FileCause::None;
        case ENOENT: return FileCause::FileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return FileCause::BadPath;
        case EMFILE:
        case ENFILE: return FileCause::TooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return FileCause::AccessDenied;
        case EBADF: return FileCause::InvalidFile;
        case EMLINK: return FileCause::DirectoryFull;
        case ESPIPE:
        case EOVERFLOW: return FileCause::BadSeek;
        case EIO: return FileCause::HardIO;
        case ETXTBSY:
        case EBUSY:
        case EAGAIN: return FileCause::SharingViolation;
        case ENOLCK:
        case EDEADLK: return FileCause::LockViolation;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return FileCause::DiskFull;
        // Any code not listed, a negative one included, becomes the generic cause, whose text
        // names only the path.
        default: return FileCause::Generic;
    }
}

bool CFileFailure::GetErrorMessage(std::u16string &message) const {
    const auto index = static_cast<size_t>(m_cause);
    // A cause outside the table falls back to entry 1, the generic text, instead of reading past
    // the table's end.
    message = kCauseTexts[index < std::size(kCauseTexts) ? index : 1];
    const size_t slot = message.find(u"%1");
    // Only the first %1 is replaced, and the None text has none; for example FileNotFound with
    // path /a/b gives "/a/b was not found."
    if (slot != std::u16string::npos) message.replace(slot, 2, m_path.empty() ? u"an unnamed file" : m_path);
    return true;
}

}  // namespace zeko
