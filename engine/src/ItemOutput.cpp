/*
 * Writes decoded items below the output directory with POSIX calls relative to an open descriptor
 * of that directory. BeginItem turns the item's name into plain components, opens or creates each
 * directory with openat and mkdirat without following links, and creates the file with O_EXCL
 * under the first free name. Write fills the file, and EndItem sets its DOS modification time,
 * closes it and returns what was delivered. A name that cannot be used is replaced by a generated
 * fileN, counted in m_generated; outputs that share one repair keep that count in step through the
 * order guard.
 */
#include "ItemOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

#include "Communicator.h"
#include "EngineTexts.h"
#include "File.h"
#include "Utf.h"

namespace zeko {
namespace {

constexpr mode_t kFileMode = 0644;
constexpr mode_t kDirectoryMode = 0755;

// "name.txt", then "name (1).txt", "name (2).txt", ...
std::string DistinctName(const std::string &name, unsigned attempt) {
    if (attempt == 0) return name;
    const size_t dot = name.find_last_of('.');
    // With no dot, or a dot only at position 0, the number goes at the end: ".profile (1)";
    // otherwise it goes before the last extension: "a.tar.gz" gives "a.tar (1).gz".
    const size_t split = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, split) + " (" + std::to_string(attempt) + ")" + name.substr(split);
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Unpacks the DOS timestamp: seconds / 2 in bits 0-4, minutes in 5-10, hours in 11-15, day in
// 16-20, month in 21-24, years since 1980 from bit 25, read as local time; zero means no time.
void SetModificationTime(int fd, uint32_t dosTime) {
    if (dosTime == 0) return;
    std::tm time{};
    time.tm_sec = static_cast<int>(dosTime & 0x1F) * 2;
    time.tm_min = static_cast<int>((dosTime >> 5) & 0x3F);
    time.tm_hour = static_cast<int>((dosTime >> 11) & 0x1F);
    time.tm_mday = static_cast<int>((dosTime >> 16) & 0x1F);
    time.tm_mon = static_cast<int>((dosTime >> 21) & 0xF) - 1;
    // A year field of 44 gives tm_year 124, that is 2024.
    time.tm_year = static_cast<int>(dosTime >> 25) + 80;
    time.tm_isdst = -1;
    const time_t seconds = std::mktime(&time);
    if (seconds == static_cast<time_t>(-1)) return;
    // UTIME_OMIT leaves the access time as it is; only the modification time changes.
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    futimens(fd, times);
}

}  // namespace

std::string JoinComponents(const std::vector<std::string> &components, size_t count) {
    std::string path;
    // count must not exceed components.size(); a count of zero gives an empty path.
    for (size_t i = 0; i < count; ++i) path += (i ? "/" : "") + components[i];
    return path;
}

std::optional<std::vector<std::string>> ItemPathComponents(std::u16string_view name, size_t nameMax) {
    std::string path = Utf16ToUtf8(name);
    for (char &c : path) {
        // Backslashes count as separators too, so Windows-style names split the same way.
        if (c == '\\') c = '/';
    }
    // A leading drive such as "C:" is dropped, so "C:\a\b" becomes "/a/b", giving the components a
    // and b.
    if (path.size() >= 2 && path[1] == ':' && IsDriveLetter(path[0])) path.erase(0, 2);

    std::vector<std::string> components;
    size_t start = 0;
    // The <= lets the last piece be read; a leading, trailing or doubled '/' gives empty pieces,
    // which are skipped.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") continue;
        // Refusing a ".." instead of dropping it keeps the item from climbing out of the output
        // directory.
        if (component == ".." || component.size() > nameMax) return std::nullopt;
        components.push_back(component);
    }
    // A name made only of separators and dots leaves nothing to use.
    if (components.empty()) return std::nullopt;
    return components;
}

// Trailing '/' characters are stripped, keeping a lone "/", so the paths in messages do not double
// them.
CItemOutput::CItemOutput(std::u16string outputDir, CCommunicator &comm)
    : m_outputDir(std::move(outputDir)), m_comm(comm) {
    while (m_outputDir.size() > 1 && m_outputDir.back() == u'/') m_outputDir.pop_back();
}

// dup gives this output its own descriptor of the same directory, which its destructor closes. An
// unopened root stays -1 and is opened again on demand, and the generated-name count carries over.
CItemOutput::CItemOutput(const CItemOutput &shared, CCommunicator &comm)
    : m_outputDir(shared.m_outputDir),
      m_comm(comm),
      m_root(shared.m_root >= 0 ? dup(shared.m_root) : -1),
      m_generated(shared.m_generated) {}

CItemOutput::~CItemOutput() {
    // Finishes any open item first, so its file gets its time and is closed.
    EndItem();
    if (m_root >= 0) close(m_root);
}

std::optional<uint64_t> CItemOutput::FreeSpace() const {
    struct statvfs info {};
    if (m_root < 0 || fstatvfs(m_root, &info) != 0) return std::nullopt;
    // f_bavail counts the blocks an unprivileged user may still fill, in units of f_frsize.
    return uint64_t{info.f_bavail} * info.f_frsize;
}

void CItemOutput::KeepOrder() {
    // The guard runs at most once per setting, and the names it reports are added to this output's
    // count.
    if (!m_orderGuard) return;
    m_generated += m_orderGuard();
    m_orderGuard = nullptr;
}

bool CItemOutput::OpenRoot(bool report) {
    if (m_root >= 0) return true;
    // After a reported failure, later items fail without repeating the error.
    if (m_rootFailed) return false;
    // The output directory itself is the user's choice, links included.
    std::error_code ignored;
    std::filesystem::create_directories(NativePath(m_outputDir), ignored);
    m_root = open(NativePath(m_outputDir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // An unreported failure is not remembered, so the first item tries again and reports it.
    if (m_root < 0 && !report) return false;
    if (m_root < 0) {
        m_rootFailed = true;
        m_comm.SendTextFmt(MSG_ERROR, kTextCannotCreateDirectory, {m_outputDir});
        return false;
    }
    return true;
}

std::u16string CItemOutput::DisplayPath(const std::vector<std::string> &components, size_t count) const {
    return m_outputDir + u"/" + Utf8ToUtf16(JoinComponents(components, count));
}

// Walks down from the output directory, creating what is missing and following no link.
// Returns the descriptor of the last directory (the output directory's own for an item at
// its top, which stays open), or -1 after reporting the one that failed.
int CItemOutput::OpenDirectories(const std::vector<std::string> &dirs, size_t count) {
    int fd = m_root;
    // Stops at the first directory that fails; m_root is never closed here, only descriptors
    // opened by this loop.
    for (size_t i = 0; fd >= 0 && i < count; ++i) {
        int next = openat(fd, dirs[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Another delivery may make the same directory between our look and our making it.
        if (next < 0 && errno == ENOENT && (mkdirat(fd, dirs[i].c_str(), kDirectoryMode) == 0 || errno == EEXIST)) {
            next = openat(fd, dirs[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        // The previous directory is closed once the next one has been opened from it.
        if (fd != m_root) close(fd);
        fd = next;
        // Reports the path up to and including the component that failed.
        if (fd < 0) m_comm.SendTextFmt(MSG_ERROR, kTextCannotCreateDirectory, {DisplayPath(dirs, i + 1)});
    }
    return fd;
}

std::vector<std::string> CItemOutput::GeneratedName(std::u16string_view name) {
    KeepOrder();
    // KeepOrder comes first and the count goes up before formatting, so names start at file1 and
    // follow those generated for earlier items.
    const std::u16string generated = FormatText(u"file%lu", {++m_generated});
    m_comm.SendTextFmt(MSG_ERROR, kTextInvalidItemName, {name, generated});
    return {Utf16ToUtf8(generated)};
}

// Creates the item's file under a name nothing has yet, so that no file already there, the
// source archive and another run's results included, is ever replaced.
bool CItemOutput::OpenFileIn(int parent, const std::vector<std::string> &components) {
    // Only the parts before the file name are joined; directory serves the paths in messages.
    const std::string directory = JoinComponents(components, components.size() - 1);
    const auto relative = [&](const std::string &name) { return directory.empty() ? name : directory + "/" + name; };
    for (unsigned attempt = 0;; ++attempt) {
        const std::string name = DistinctName(components.back(), attempt);
        // O_EXCL makes the call fail with EEXIST instead of opening an existing file, and
        // O_NOFOLLOW refuses a link at the name.
        m_file = openat(parent, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
        if (m_file >= 0) {
            m_filePath = m_outputDir + u"/" + Utf8ToUtf16(relative(name));
            if (attempt > 0) {
                m_comm.SendTextFmt(MSG_LOG, kTextItemRenamed,
                                   {m_outputDir + u"/" + Utf8ToUtf16(relative(components.back())), m_filePath});
            }
            return true;
        }
        // Any error other than a name already taken ends the attempts with a report naming the
        // path tried.
        if (errno != EEXIST) {
            const CFileFailure failure = CFileFailure::FromErrno(errno, m_outputDir + u"/" + Utf8ToUtf16(relative(name)));
            m_comm.Send(MSG_ERROR, FormatExceptionText(failure, kTextCannotCreateFile).c_str());
            return false;
        }
        // The next names may be taken by items before this one.
        KeepOrder();
    }
}

void CItemOutput::BeginItem(std::u16string_view name, bool directory, uint32_t dosTime) {
    EndItem();
    m_dosTime = dosTime;
    m_written = 0;
    // Starts out failed, so every early return leaves the item incomplete.
    m_failed = true;
    if (!OpenRoot()) return;

    if (m_nameMax == 0) {
        const long nameMax = fpathconf(m_root, _PC_NAME_MAX);
        // 255 when the limit cannot be read.
        m_nameMax = nameMax > 0 ? static_cast<size_t>(nameMax) : 255;
    }
    auto components = ItemPathComponents(name, m_nameMax);
    if (!components) components = GeneratedName(name);

    // A directory item has all its components created; a file item has all but the last.
    const size_t directories = directory ? components->size() : components->size() - 1;
    int parent = OpenDirectories(*components, directories);
    if (parent < 0) {
        // When a file's directories cannot be made, the file goes straight into the output
        // directory under a generated name; a directory item stays failed.
        if (directory) return;
        components = GeneratedName(name);
        parent = m_root;
    }
    m_failed = directory ? false : !OpenFileIn(parent, *components);
    if (parent != m_root) close(parent);
}

void CItemOutput::Write(const uint8_t *data, size_t size) {
    // After a failure, further bytes are dropped and not counted.
    if (m_file < 0 || m_failed) return;
    for (size_t done = 0; done < size;) {
        const ssize_t put = write(m_file, data + done, size - done);
        // An interrupted write is tried again, and a partial write goes on from where it stopped.
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            ReportWriteFailure(errno);
            return;
        }
        done += static_cast<size_t>(put);
        m_written += static_cast<uint64_t>(put);
    }
}

ItemDelivery CItemOutput::EndItem() {
    if (m_file >= 0) {
        SetModificationTime(m_file, m_dosTime);
        // Some file systems report a failed write only when the file is closed.
        if (close(m_file) != 0 && errno != EINTR && !m_failed) ReportWriteFailure(errno);
        m_file = -1;
    }
    // The result stays the same until the next BeginItem, so repeated EndItem calls return the
    // same delivery.
    return {m_written, !m_failed};
}

void CItemOutput::ReportWriteFailure(int error) {
    m_failed = true;
    // m_filePath is the path of the file opened for this item.
    const CFileFailure failure = CFileFailure::FromErrno(error, m_filePath);
    m_comm.Send(MSG_ERROR, FormatExceptionText(failure, kTextGeneralError).c_str());
}

}  // namespace zeko
