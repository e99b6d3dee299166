// The file search behind the search window: walks start directories on a worker thread and
// reports what it enters and finds through events that run on the thread of the object, in
// the order they happened. Execute returns when the walk has ended and its end events ran, and
// keeps the caller's window responsive meanwhile; Cancel stops the walk at the next file, and
// nothing found is reported after it.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace zeko::app {

// Attributes of a found file, in the Linux meaning of the search's attribute names.
enum TFileAttribute : int {
    faReadOnly = 1 << 0,  // the user may not write the file
    faHidden = 1 << 1,    // the name starts with "."
    faSystem = 1 << 2,    // never set on Linux
    faArchive = 1 << 3,   // set on every regular file
    faAnyFile = 1 << 4,   // as a criterion: every file, hidden ones included
};

// Which file times a search checks.
enum TDateCheck : int { dcCreatedAfter = 1 << 0, dcAccessedAfter = 1 << 1, dcModifiedAfter = 1 << 2 };

struct TFoundFile {
    QString Directory;  // as walked, without a trailing "/" unless it is the root
    QString Name;
    int Attributes = 0;
    quint64 Size = 0;
    // Created is the birth time where the file system records it, else the status change.
    QDateTime Created, LastAccessed, LastModified;
};

class TFileSearch : public QObject {
public:
    explicit TFileSearch(QObject *parent = nullptr);
    ~TFileSearch() override;

    // The criteria; read when Execute starts.
    QString FileMasks;    // several separated by ";"; letter case does not matter
    QString Directories;  // several separated by ";"
    bool Recurse = true;
    bool StayOnFileSystem = false;  // no walk leaves the file system of its start directory
    quint64 MinSize = 0, MaxSize = 0;  // bytes; 0 is no bound
    int Attributes = faAnyFile;        // TFileAttribute flags
    int DateChecks = 0;                // TDateCheck flags
    QDateTime CreatedAfter, AccessedAfter, ModifiedAfter;

    std::function<void(const QString &directory)> OnDirChange;
    std::function<void(const TFoundFile &file)> OnFound;
    std::function<void()> OnFinished, OnCancel, OnEnd;

    void Execute();
    void Cancel() { m_cancelled.store(true, std::memory_order_relaxed); }

private:
    class Walk;

    std::atomic<bool> m_cancelled{false};
    std::unique_ptr<QThread> m_worker;
};

// The full path of a found file.
QString FoundFilePath(const TFoundFile &file);

}  // namespace zeko::app
