/*
 * Builds the English system report as a list of lines, joined by the caller's separator in this
 * order: version, operating system, directories, memory, environment and mounted drives. Each
 * section is its own function that returns its lines under a heading. The facts come from uname,
 * stat, statvfs, /proc/meminfo, /sys/class/block and the process environment. Drive lines go
 * through TDriveQueries so that the removable and space checks can be replaced; SystemDriveQueries
 * wires in the real ones.
 */
#include "SystemInformation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>

#include "ProgramFormat.h"
#include "ZARNUtils.h"

// The POSIX process environment array, which EnvironmentInformation reads directly.
extern char **environ;

namespace zeko::app {
namespace {

QString VersionText(const FileFixedVersion &v) {
    return QStringLiteral("%1.%2.%3.%4").arg(v.major).arg(v.minor).arg(v.patch).arg(v.build);
}

QStringList VersionInformation() {
    FileFixedVersion version{};
    // When the build records no version, both lines end empty after their prompts.
    const QString text = GetFileFixedVersion(version) ? VersionText(version) : QString();
    return {QStringLiteral("Version Information:"), QStringLiteral("File Version: ") + text,
            QStringLiteral("Product Version: ") + text};
}

// The kernel's name and the first three numbers of its release ("6.8.0-45-generic").
QString OperatingSystem() {
    utsname names{};
    QString name;
    int numbers[3] = {0, 0, 0};
    // If uname fails, name stays empty and the numbers stay 0.
    if (uname(&names) == 0) {
        name = QString::fromLocal8Bit(names.sysname);
        const auto match = QRegularExpression(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"))
                               .match(QString::fromLocal8Bit(names.release));
        // A missing group captures an empty string, which toInt turns into 0, so release 6.8 gives
        // 6, 8 and 0.
        for (int i = 0; i < 3; ++i) numbers[i] = match.captured(i + 1).toInt();
    }
    // The minor number is zero-padded to two digits, so release 6.8.0-45-generic prints as 6.08.0.
    return QStringLiteral("Operating System: %1 %2.%3.%4")
        .arg(name)
        .arg(numbers[0])
        .arg(numbers[1], 2, 10, QLatin1Char('0'))
        .arg(numbers[2]);
}

QString DirectoryLine(const QString &prompt, const QString &directory) {
    struct stat status {};
    if (stat(QFile::encodeName(directory).constData(), &status) != 0) {
        // errno is read as an argument right after stat fails, before anything else can change it.
        return prompt + FormatText(QStringLiteral("Cannot get the required infomation. Error Code: %d."),
                                   {qint64{errno}});
    }
    return prompt + directory;
}

// Where the system's own files are, where its libraries are, and the temporary directory
// the repairs use.
QStringList DirectoryInformation() {
    return {DirectoryLine(QStringLiteral("Windows Directory: "), QStringLiteral("/usr")),
            DirectoryLine(QStringLiteral("System Directory: "), QStringLiteral("/usr/lib")),
            DirectoryLine(QStringLiteral("Temporary Directory: "), QDir::tempPath())};
}

// The kernel's memory figures in bytes, by name; absent when the kernel does not give them.
QHash<QString, qint64> MemoryFigures() {
    QHash<QString, qint64> figures;
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly)) return figures;
    static const QRegularExpression kLine(QStringLiteral("^(\\w+):\\s+(\\d+) kB$"));
    for (const QByteArray &line : file.readAll().split('\n')) {
        const auto match = kLine.match(QString::fromLatin1(line));
        // Only lines ending in kB are taken, and they are converted to bytes: MemTotal: 16384 kB
        // becomes 16777216.
        if (match.hasMatch()) figures.insert(match.captured(1), match.captured(2).toLongLong() * 1024);
    }
    return figures;
}

// Swap stands for the page file; the commit limit and what is left of it for the virtual
// memory, as both say how much more memory programs may claim.
QStringList MemoryInformation() {
    const QHash<QString, qint64> m = MemoryFigures();
    const qint64 total = m.value(QStringLiteral("MemTotal")), available = m.value(QStringLiteral("MemAvailable"));
    const qint64 commitLimit = m.value(QStringLiteral("CommitLimit"));
    const qint64 committed = m.value(QStringLiteral("Committed_AS"));
    // The share of physical memory that is not available, truncated: a total of 16000 kB with 4000
    // kB available gives 75. Without MemTotal it is 0.
    const qint64 load = total > 0 ? (total - available) * 100 / total : 0;
    const auto bytes = [](const char *prompt, qint64 count) {
        return FormatText(QLatin1String(prompt) + QStringLiteral(": %.0n bytes"), {count});
    };
    // Free virtual memory is the commit limit minus committed memory, clamped at 0 so that
    // over-commitment shows 0 rather than a negative count.
    return {QStringLiteral("Memory Status:"),
            FormatText(QStringLiteral("Memory in use: %u%%"), {load}),
            bytes("Total physical memory", total),
            bytes("Free physical memory", available),
            bytes("Total page file memory", m.value(QStringLiteral("SwapTotal"))),
            bytes("Free page file memory", m.value(QStringLiteral("SwapFree"))),
            bytes("Total virtual memory", commitLimit),
            bytes("Free virtual memory", std::max<qint64>(commitLimit - committed, 0))};
}

bool NameSuggestsSecret(const QString &name) {
    // Matches anywhere in the name regardless of case, so both DB_Password and KEYBOARD_LAYOUT
    // count as secret.
    static const QRegularExpression kSecret(QStringLiteral("PASS|SECRET|TOKEN|KEY|CREDENTIAL|AUTH"),
                                            QRegularExpression::CaseInsensitiveOption);
    return kSecret.match(name).hasMatch();
}

// The order of these values must match kTypeTexts in DriveInformation, which is indexed by them.
enum TDriveType { kUnknownDrive, kRemovableDrive, kFixedDrive, kRemoteDrive, kCdRomDrive, kRamDisk };

TDriveType DriveType(const TMountEntry &entry, const TDriveQueries &queries) {
    static const QSet<QString> kRemote = {
        QStringLiteral("nfs"),  QStringLiteral("nfs4"),      QStringLiteral("cifs"),       QStringLiteral("smb3"),
        QStringLiteral("smbfs"), QStringLiteral("ncpfs"),    QStringLiteral("afs"),        QStringLiteral("ceph"),
        QStringLiteral("9p"),   QStringLiteral("fuse.sshfs"), QStringLiteral("fuse.davfs"), QStringLiteral("glusterfs")};
    // The file system type decides first, so a remote or memory mount is never asked about
    // removability. Only mounts whose source is under /dev/ reach the removable query; others,
    // such as proc, are unknown.
    const QString &type = entry.FileSystemType;
    if (kRemote.contains(type)) return kRemoteDrive;
    if (type == QLatin1String("tmpfs") || type == QLatin1String("ramfs")) return kRamDisk;
    if (type == QLatin1String("iso9660") || type == QLatin1String("udf")) return kCdRomDrive;
    if (!entry.Source.startsWith(QLatin1String("/dev/"))) return kUnknownDrive;
    return queries.IsRemovable(entry) ? kRemovableDrive : kFixedDrive;
}

// The block device's own "removable" flag, or that of the disk a partition is on.
bool BlockDeviceIsRemovable(const TMountEntry &entry) {
    // Resolves links such as those under /dev/disk/by-uuid to the real device node. A source that
    // cannot be resolved counts as not removable.
    const QString device = QFileInfo(entry.Source).canonicalFilePath();
    if (device.isEmpty()) return false;
    QString sys = QStringLiteral("/sys/class/block/") + QFileInfo(device).fileName();
    // A partition has a partition file, and its parent directory in sysfs is the whole disk, which
    // holds the removable flag.
    if (QFileInfo::exists(sys + QStringLiteral("/partition"))) sys += QStringLiteral("/..");
    QFile flag(sys + QStringLiteral("/removable"));
    return flag.open(QIODevice::ReadOnly) && flag.read(1) == "1";
}

bool FileSystemSpace(const QString &mountPoint, qint64 &total, qint64 &free) {
    struct statvfs status {};
    if (statvfs(QFile::encodeName(mountPoint).constData(), &status) != 0) return false;
    total = static_cast<qint64>(status.f_blocks) * static_cast<qint64>(status.f_frsize);
    // f_bavail counts the blocks free to unprivileged users, so reserved blocks are not included
    // in free.
    free = static_cast<qint64>(status.f_bavail) * static_cast<qint64>(status.f_frsize);
    return true;
}

}  // namespace

TDriveQueries SystemDriveQueries() { return {BlockDeviceIsRemovable, FileSystemSpace}; }

QStringList DriveInformation(const std::vector<TMountEntry> &table, const TDriveQueries &queries) {
    static const char *const kTypeTexts[] = {"Unknown Drive Type", "Removable Drive", "Fixed Drive",
                                             "Remote Network Drive", "CD-ROM Drive", "RAM Disk"};
    QStringList lines{QStringLiteral("Drive Information:")};
    for (const TMountEntry &entry : table) {
        const QString root = QFile::decodeName(entry.MountPoint);
        const TDriveType type = DriveType(entry, queries);
        const QString typeText = QLatin1String(kTypeTexts[type]);
        // Only fixed drives get space figures; the others print their mount point and type alone.
        if (type != kFixedDrive) {
            lines << root + QStringLiteral(", ") + typeText;
            continue;
        }
        qint64 total = -1, free = -1;
        // A failed query reports both figures as -1, whatever Space wrote.
        if (!queries.Space(root, total, free)) total = free = -1;
        lines << FormatText(QStringLiteral("%s, %s, Total Disk Spaces: %.0n bytes, Free Disk Spaces: %.0n bytes."),
                            {root, typeText, total, free});
    }
    return lines;
}

QStringList EnvironmentInformation() {
    QStringList lines{QStringLiteral("Environment Information:")};
    for (char **entry = environ; entry && *entry; ++entry) {
        const QString line = QString::fromLocal8Bit(*entry);
        const qsizetype equals = line.indexOf(u'=');
        // Because of equals > 0, entries with an empty name or with no '=' are left unmasked.
        // DB_PASSWORD=abc prints as DB_PASSWORD=********, always eight stars whatever the value's
        // length.
        const bool masked = equals > 0 && NameSuggestsSecret(line.left(equals));
        lines << (masked ? line.left(equals + 1) + QString(8, u'*') : line);
    }
    return lines;
}

QStringList SystemInformation(const QString &separator) {
    QStringList lines = VersionInformation();
    lines << separator << OperatingSystem() << separator;
    lines << DirectoryInformation() << separator;
    lines << MemoryInformation() << separator;
    lines << EnvironmentInformation() << separator;
    // Reads the mount table anew each time the report is built.
    lines << DriveInformation(ReadMountTable(), SystemDriveQueries());
    lines << separator << QStringLiteral("End of System Information") << separator;
    return lines;
}

}  // namespace zeko::app
