/*
 * Searches directory trees for regular files by name masks, size, attributes and dates. Execute
 * copies the criteria into a Walk, runs it on a worker QThread and spins a local event loop until
 * the end is reported. The walk hands each entered directory and each match to OnDirChange and
 * OnFound as calls queued to this object's thread. m_cancelled is the flag both threads read; once
 * it is set, the walk stops at its next check and no further match is shown. The end event calls
 * OnCancel or OnFinished, then OnEnd, and quits the loop, after which Execute waits for the
 * thread.
 */
#include "FileSearch.h"

#include <QEventLoop>
#include <QFile>
#include <QMetaObject>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "MountTable.h"

namespace zeko::app {
namespace {

// Birth time is asked for on top of the basic stats; statx marks it in stx_mask only when the file
// system has it.
constexpr unsigned kStatxFields = STATX_BASIC_STATS | STATX_BTIME;

QByteArray JoinPath(const QByteArray &directory, const QByteArray &name) {
    // No slash is doubled when the directory is "/" or already ends in one.
    return directory.endsWith('/') ? directory + name : directory + '/' + name;
}

QDateTime ToDateTime(const struct statx_timestamp &time) {
    // Milliseconds: tv_sec 2 and tv_nsec 500000000 give 2500.
    return QDateTime::fromMSecsSinceEpoch(time.tv_sec * 1000 + time.tv_nsec / 1000000);
}

// A directory open for reading, closed when the object goes.
class OpenDirectory {
public:
    OpenDirectory(const QByteArray &path, bool followLink) {
        // Without followLink, O_NOFOLLOW makes open fail when the last component is a symbolic
        // link.
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
        const int fd = open(path.constData(), flags);
        // If fdopendir fails, the descriptor is closed here. get() is then null, and fd() may be
        // called only when it is not.
        if (fd >= 0 && !(m_dir = fdopendir(fd))) close(fd);
    }
    ~OpenDirectory() {
        if (m_dir) closedir(m_dir);
    }
    OpenDirectory(const OpenDirectory &) = delete;
    OpenDirectory &operator=(const OpenDirectory &) = delete;

    DIR *get() const { return m_dir; }
    int fd() const { return dirfd(m_dir); }

private:
    DIR *m_dir = nullptr;
};

}  // namespace

// One run of a search on the worker, with its own copy of the criteria.
class TFileSearch::Walk {
public:
    // The criteria are copied here, so the worker does not read the TFileSearch fields afterwards;
    // m_search is kept only for the cancel flag and for posting.
    explicit Walk(TFileSearch &search)
        : m_search(search),
          m_directories(search.Directories.split(u';', Qt::SkipEmptyParts)),
          m_recurse(search.Recurse),
          m_stayOnFileSystem(search.StayOnFileSystem),
          m_minSize(search.MinSize),
          m_maxSize(search.MaxSize),
          m_attributes(search.Attributes),
          m_dateChecks(search.DateChecks),
          m_createdAfter(search.CreatedAfter),
          m_accessedAfter(search.AccessedAfter),
          m_modifiedAfter(search.ModifiedAfter) {
        for (const QString &mask : search.FileMasks.split(u';', Qt::SkipEmptyParts)) {
            // Each mask is trimmed and matched as a case-insensitive wildcard over the whole name:
            // "*.TXT; *.log" gives two masks, and "a.txt" matches the first. With no masks, no
            // file ever matches.
            m_masks.emplace_back(QRegularExpression::wildcardToRegularExpression(mask.trimmed()),
                                 QRegularExpression::CaseInsensitiveOption);
        }
    }

    // Walks every start directory, or until a cancel.
    void Run() {
        // Directories on the devices of pseudo file systems listed in the mount table are skipped
        // below.
        m_pseudoDevices = PseudoFileSystemDevices(ReadMountTable());
        for (const QString &start : m_directories) {
            if (Cancelled()) break;
            WalkTree(QFile::encodeName(start));
        }
    }

private:
    bool Cancelled() const { return m_search.m_cancelled.load(std::memory_order_relaxed); }

    // Runs on the search's own thread, after everything posted before.
    void Post(std::function<void()> event) {
        QMetaObject::invokeMethod(&m_search, std::move(event), Qt::QueuedConnection);
    }

    void WalkTree(const QByteArray &start) {
        struct stat startInfo {};
        // stat follows links, so a start that is a link to a directory is walked. A start that is
        // missing or not a directory is skipped silently.
        if (stat(start.constData(), &startInfo) != 0 || !S_ISDIR(startInfo.st_mode)) return;
        std::set<std::pair<dev_t, ino_t>> entered;  // a bind mount can show a directory inside itself
        std::vector<QByteArray> pending{start};
        // Depth first, with an explicit stack instead of recursion.
        while (!pending.empty() && !Cancelled()) {
            const QByteArray directory = std::move(pending.back());
            pending.pop_back();
            // The start may be a link the user named; below it, links to directories are not followed.
            const OpenDirectory opened(directory, directory == start);
            struct stat info {};
            if (!opened.get() || fstat(opened.fd(), &info) != 0) continue;  // unreadable: silently
            // Skipped here: pseudo file systems, another device when StayOnFileSystem is set, and
            // any directory whose device and inode were already entered, which ends any loop.
            if (m_pseudoDevices.count(info.st_dev) || (m_stayOnFileSystem && info.st_dev != startInfo.st_dev) ||
                !entered.insert({info.st_dev, info.st_ino}).second) {
                continue;
            }
            const QString shown = QFile::decodeName(directory);
            // Captures a pointer to the search and a copy of the name, because the lambda runs
            // later on the other thread.
            Post([search = &m_search, shown] {
                if (search->OnDirChange) search->OnDirChange(shown);
            });
            std::vector<QByteArray> subdirectories = ReadDirectory(opened, directory, shown);
            // Popped from the back, so the first name is walked first.
            std::sort(subdirectories.begin(), subdirectories.end(), std::greater<>());
            // For "b", "c", "a" the stack receives "c", "b", "a", and "a" pops first.
            for (QByteArray &subdirectory : subdirectories) pending.push_back(std::move(subdirectory));
        }
    }

    // Reports the directory's matching files; returns its subdirectories.
    std::vector<QByteArray> ReadDirectory(const OpenDirectory &opened, const QByteArray &directory, const QString &shown) {
        std::vector<QByteArray> subdirectories;
        while (const dirent *entry = readdir(opened.get())) {
            if (Cancelled()) break;
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..") continue;
            // Directories are never filtered by name; with Recurse off they are simply not kept.
            if (entry->d_type == DT_DIR) {
                if (m_recurse) subdirectories.push_back(JoinPath(directory, name));
                continue;
            }
            const QString shownName = QFile::decodeName(name);
            // When the type is known, checking the name first saves the statx call. An unknown
            // type must be statted first, because it may be a directory to walk.
            if (entry->d_type != DT_UNKNOWN && !NameMatches(shownName)) continue;
            struct statx info {};
            // With AT_SYMLINK_NOFOLLOW, a link to a directory is seen as a link and is never
            // walked. AT_NO_AUTOMOUNT keeps the lookup from mounting an automount point.
            if (statx(opened.fd(), name.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kStatxFields, &info) != 0) {
                continue;
            }
            if (S_ISDIR(info.stx_mode)) {
                if (m_recurse) subdirectories.push_back(JoinPath(directory, name));
                continue;
            }
            // A link to a file is found like the file.
            if (S_ISLNK(info.stx_mode) && statx(opened.fd(), name.constData(), AT_NO_AUTOMOUNT, kStatxFields, &info) != 0) {
                continue;
            }
            // A link to a directory fails S_ISREG here, as do devices, sockets and pipes.
            if (!S_ISREG(info.stx_mode) || !NameMatches(shownName)) continue;
            TFoundFile found{shown, shownName, faArchive, info.stx_size, ToDateTime(info.stx_ctime),
                             ToDateTime(info.stx_atime), ToDateTime(info.stx_mtime)};
            if (info.stx_mask & STATX_BTIME) found.Created = ToDateTime(info.stx_btime);
            // Names starting with a dot count as hidden; every found file starts with faArchive.
            if (name.startsWith('.')) found.Attributes |= faHidden;
            // Read-only means not writable with the effective ids of this process.
            if (faccessat(opened.fd(), name.constData(), W_OK, AT_EACCESS) != 0) found.Attributes |= faReadOnly;
            if (!Matches(found)) continue;
            Post([search = &m_search, found] {
                // After a stop nothing more appears, even what the walk found before it saw the stop.
                if (!search->m_cancelled.load(std::memory_order_relaxed) && search->OnFound) search->OnFound(found);
            });
        }
        return subdirectories;
    }

    bool NameMatches(const QString &name) const {
        return std::any_of(m_masks.begin(), m_masks.end(),
                           [&name](const QRegularExpression &mask) { return mask.match(name).hasMatch(); });
    }

    bool Matches(const TFoundFile &file) const {
        // A size bound of 0 means no bound.
        if ((m_minSize && file.Size < m_minSize) || (m_maxSize && file.Size > m_maxSize)) return false;
        // faAnyFile turns the attribute test off.
        if (!(m_attributes & faAnyFile)) {
            const int required = m_attributes & (faReadOnly | faHidden | faSystem | faArchive);
            if ((file.Attributes & required) != required) return false;
            // Hidden and system files are found only when asked for.
            if (file.Attributes & ~required & (faHidden | faSystem)) return false;
        }
        // Each date check is on only when its dc bit is set, and each bound is inclusive.
        return (!(m_dateChecks & dcCreatedAfter) || file.Created >= m_createdAfter) &&
               (!(m_dateChecks & dcAccessedAfter) || file.LastAccessed >= m_accessedAfter) &&
               (!(m_dateChecks & dcModifiedAfter) || file.LastModified >= m_modifiedAfter);
    }

    TFileSearch &m_search;
    const QStringList m_directories;
    std::vector<QRegularExpression> m_masks;
    const bool m_recurse, m_stayOnFileSystem;
    const quint64 m_minSize, m_maxSize;
    const int m_attributes, m_dateChecks;
    const QDateTime m_createdAfter, m_accessedAfter, m_modifiedAfter;
    std::set<dev_t> m_pseudoDevices;
};

TFileSearch::TFileSearch(QObject *parent) : QObject(parent) {}

TFileSearch::~TFileSearch() {
    // The worker holds references to this object, so it is stopped and waited for before the
    // members go.
    Cancel();
    if (m_worker) m_worker->wait();
}

void TFileSearch::Execute() {
    // Reset, so a cancel from an earlier run does not end this one.
    m_cancelled.store(false, std::memory_order_relaxed);
    QEventLoop loop;
    auto walk = std::make_shared<Walk>(*this);
    // The walk is shared with the lambda. The loop is captured by reference and lives on, because
    // Execute waits for the thread before it returns.
    m_worker.reset(QThread::create([this, walk, &loop] {
        walk->Run();
        // Posted after every event of the walk, so the end comes last. A stop counts until the
        // end is reported: the user has seen nothing found after it.
        QMetaObject::invokeMethod(
            this,
            [this, &loop] {
                // Chosen when the end event runs, so a cancel that came after the walk finished
                // still reports OnCancel.
                const auto &end = m_cancelled.load(std::memory_order_relaxed) ? OnCancel : OnFinished;
                if (end) end();
                if (OnEnd) OnEnd();
                loop.quit();
            },
            Qt::QueuedConnection);
    }));
    m_worker->start();
    // Runs until the end event quits it; OnDirChange and OnFound run inside this loop.
    loop.exec();
    m_worker->wait();
}

QString FoundFilePath(const TFoundFile &file) {
    // Joins with a single slash, as JoinPath does, so a file in "/" gives "/name".
    return file.Directory.endsWith(u'/') ? file.Directory + file.Name : file.Directory + u'/' + file.Name;
}

}  // namespace zeko::app
