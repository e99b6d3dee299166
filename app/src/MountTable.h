// The mounted file systems as the kernel lists them: which are local disks that a search of
// the "local hard drives" walks, and which are pseudo file systems that no walk enters.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <set>
#include <sys/types.h>
#include <vector>

namespace zeko::app {

struct TMountEntry {
    dev_t Device;           // as the mount's files report it in st_dev
    QByteArray Root;        // the directory of the file system that is mounted
    QByteArray MountPoint;  // where it is mounted, as bytes of the file system's name
    QString FileSystemType;
    QString Source;  // the device or the server; "/dev/..." for a block device
};

// Reads the lines of /proc/self/mountinfo; lines that are not complete are left out.
std::vector<TMountEntry> ParseMountInfo(const QByteArray &text);
// This process's mount table; empty where the kernel offers none.
std::vector<TMountEntry> ReadMountTable();

// Mount points of file systems on local block devices, each once, in table order: no network
// share, no memory file system, no pseudo file system, no disc, no read-only image such as a
// snap; a bind mount of a part of a file system is left out, its whole is listed already.
QStringList LocalDiskMountPoints(const std::vector<TMountEntry> &table);

// The devices of the kernel's pseudo file systems (proc, sysfs, devtmpfs, cgroup, ...).
std::set<dev_t> PseudoFileSystemDevices(const std::vector<TMountEntry> &table);

}  // namespace zeko::app
