// The mount table as the search reads it: which mounts are local disks and which are pseudo
// file systems that no walk enters.
#include <gtest/gtest.h>

#include <sys/sysmacros.h>

#include "AppTestSupport.h"
#include "MountTable.h"

using namespace zeko::app;

namespace {

// One line of /proc/self/mountinfo for each kind of mount a desktop has.
const QByteArray kMountInfo =
    "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
    "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
    "24 22 0:22 / /sys rw,nosuid shared:2 - sysfs sysfs rw\n"
    "25 22 0:5 / /dev rw,nosuid shared:8 - devtmpfs udev rw,size=8000k\n"
    "26 24 0:26 / /sys/fs/cgroup rw shared:9 - cgroup2 cgroup2 rw\n"
    "27 22 0:25 / /run rw,nosuid shared:5 - tmpfs tmpfs rw\n"
    "28 22 259:1 / /boot/efi rw shared:29 - vfat /dev/nvme0n1p1 rw\n"
    "29 22 8:17 / /media/usb\\040disk rw shared:30 - exfat /dev/sdb1 rw\n"
    "30 22 7:3 / /snap/core/1 ro shared:31 - squashfs /dev/loop3 ro\n"
    "31 22 11:0 / /media/cdrom ro shared:32 - iso9660 /dev/sr0 ro\n"
    "32 22 0:45 / /mnt/share rw shared:33 - nfs4 server:/export rw\n"
    "33 22 259:2 /home/user/projects /srv/projects rw shared:1 - ext4 /dev/nvme0n1p2 rw\n"
    "34 22 0:31 /@home /home rw shared:34 - btrfs /dev/sda2 rw\n"
    "35 22 0:31 /@home /home rw shared:35 - btrfs /dev/sda2 rw\n"
    "36 22 0:50 / /media/fuse rw - fuse.sshfs user@host: rw\n"
    "a line that is cut\n";

}  // namespace

// Sixteen mountinfo lines go in: fields are split on spaces, the escaped space is decoded, and
// each kind of mount is sorted into local disk, pseudo file system or neither.
TEST(MountTable, LocalDisksAndPseudoFileSystems) {
    const std::vector<TMountEntry> table = ParseMountInfo(kMountInfo);
    // The last line has too few fields to be an entry, so 16 lines give 15 entries.
    ASSERT_EQ(table.size(), 15u) << "the cut line is left out";
    // Entry 7 is the USB line; mountinfo writes a space in a path as octal \040, which comes back
    // as a real space.
    EXPECT_EQ(table[7].MountPoint, QByteArray("/media/usb disk"));
    // The third field "259:2" is major:minor, turned into a dev_t through makedev.
    EXPECT_EQ(table[0].Device, makedev(259, 2));
    // Kept: ext4 /, vfat /boot/efi, exfat /media/usb disk, and btrfs /home once, although it is
    // listed twice. Left out: proc, sysfs, devtmpfs, cgroup2, tmpfs, squashfs, iso9660, nfs4,
    // fuse.sshfs, and /srv/projects, whose root field /home/user/projects marks a bind mount of a
    // folder.
    EXPECT_EQ(LocalDiskMountPoints(table),
              (QStringList{"/", "/boot/efi", "/media/usb disk", "/home"}))
        << "no pseudo, memory, image, disc, network or FUSE mount, no bind mount of a folder, each once";
    // Only proc (0:21), sysfs (0:22), devtmpfs (0:5) and cgroup2 (0:26) count as pseudo; tmpfs
    // 0:25, nfs4 0:45 and fuse 0:50 are neither local nor in this set.
    EXPECT_EQ(PseudoFileSystemDevices(table), (std::set<dev_t>{makedev(0, 21), makedev(0, 22), makedev(0, 5), makedev(0, 26)}));
}

// Reads the running system's table and expects /proc to be mounted there as proc.
TEST(MountTable, ThisSystemsTableIsRead) {
    const std::vector<TMountEntry> table = ReadMountTable();
    ASSERT_FALSE(table.empty());
    EXPECT_TRUE(std::any_of(table.begin(), table.end(), [](const TMountEntry &entry) {
        return entry.FileSystemType == QLatin1String("proc") && entry.MountPoint == "/proc";
    }));
}
