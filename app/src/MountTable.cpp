/*
 * Reads the kernel's mount list for this process and sorts its entries. ParseMountInfo turns each
 * complete line into a TMountEntry, and ReadMountTable feeds it the text of /proc/self/mountinfo.
 * LocalDiskMountPoints and PseudoFileSystemDevices then filter that same vector by type and
 * source. The first keeps block-device mounts of whole file systems; the second collects the
 * device numbers of pseudo file systems.
 */
#include "MountTable.h"

#include <QFile>
#include <QSet>
#include <sys/sysmacros.h>

namespace zeko::app {
namespace {

// "\040" and the like stand for blanks, tabs, new lines and backslashes in the table.
QByteArray Unescape(const QByteArray &field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto octal = [&](qsizetype at) { return field[at] >= '0' && field[at] <= '7'; };
        // A backslash is an escape only when three octal digits follow it and i + 3 still lies
        // inside the field; any other backslash is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            // The digits weigh 64, 8 and 1: "\040" gives 0*64 + 4*8 + 0 = 32.
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            // This skips the three digits; the loop's own increment then passes the last of them.
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool IsPseudoType(const QString &type) {
    static const QSet<QString> kTypes = {
        QStringLiteral("proc"),       QStringLiteral("sysfs"),       QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),     QStringLiteral("cgroup"),      QStringLiteral("cgroup2"),
        QStringLiteral("debugfs"),    QStringLiteral("tracefs"),     QStringLiteral("securityfs"),
        QStringLiteral("pstore"),     QStringLiteral("bpf"),         QStringLiteral("configfs"),
        QStringLiteral("fusectl"),    QStringLiteral("mqueue"),      QStringLiteral("hugetlbfs"),
        QStringLiteral("binfmt_misc"), QStringLiteral("efivarfs"),   QStringLiteral("autofs"),
        QStringLiteral("nsfs"),       QStringLiteral("selinuxfs"),   QStringLiteral("rpc_pipefs"),
    };
    return kTypes.contains(type);
}

// File systems on a block device that are no fixed disk: discs and read-only images.
bool IsDiscOrImageType(const QString &type) {
    static const QSet<QString> kTypes = {QStringLiteral("iso9660"), QStringLiteral("udf"),
                                         QStringLiteral("squashfs"), QStringLiteral("erofs")};
    return kTypes.contains(type);
}

}  // namespace

std::vector<TMountEntry> ParseMountInfo(const QByteArray &text) {
    std::vector<TMountEntry> table;
    for (const QByteArray &line : text.split('\n')) {
        // id parent major:minor root mount-point options [optional fields] - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        // Six fixed fields come before any optional ones, so "-" stands at index 6 or later, and
        // the type and the source must follow it. The empty piece after the final new line has no
        // "-" and is dropped here.
        if (dash < 6 || dash + 2 >= fields.size()) continue;
        const QList<QByteArray> numbers = fields[2].split(':');
        if (numbers.size() != 2) continue;
        bool majorOk = false, minorOk = false;
        // Both halves of major:minor must be unsigned numbers. makedev joins them into the value
        // that st_dev reports.
        const unsigned major = numbers[0].toUInt(&majorOk), minor = numbers[1].toUInt(&minorOk);
        if (!majorOk || !minorOk) continue;
        // The type is kept as it stands, while root, mount point and source are unescaped. Only
        // the source becomes text; the two paths stay bytes.
        table.push_back({makedev(major, minor), Unescape(fields[3]), Unescape(fields[4]),
                         QString::fromUtf8(fields[dash + 1]), QString::fromUtf8(Unescape(fields[dash + 2]))});
    }
    return table;
}

std::vector<TMountEntry> ReadMountTable() {
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return ParseMountInfo(file.readAll());
}

QStringList LocalDiskMountPoints(const std::vector<TMountEntry> &table) {
    QStringList points;
    for (const TMountEntry &entry : table) {
        // Sources outside /dev/, which network shares and memory file systems have, are passed
        // over, as are pseudo, disc and image types.
        if (!entry.Source.startsWith(QLatin1String("/dev/")) || IsPseudoType(entry.FileSystemType) ||
            IsDiscOrImageType(entry.FileSystemType)) {
            continue;
        }
        // Btrfs names its subvolumes as roots; they are whole file systems to the user.
        if (entry.Root != "/" && entry.FileSystemType != QLatin1String("btrfs")) continue;
        const QString point = QFile::decodeName(entry.MountPoint);
        // The raw bytes are decoded into a path first. A point mounted twice keeps its first place
        // in table order.
        if (!points.contains(point)) points << point;
    }
    return points;
}

std::set<dev_t> PseudoFileSystemDevices(const std::vector<TMountEntry> &table) {
    std::set<dev_t> devices;
    for (const TMountEntry &entry : table) {
        // Several pseudo mounts may share a device number; the set holds it once.
        if (IsPseudoType(entry.FileSystemType)) devices.insert(entry.Device);
    }
    return devices;
}

}  // namespace zeko::app
