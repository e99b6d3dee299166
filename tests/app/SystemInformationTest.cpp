// The parts of the information block that depend on the system, fed from tables: the drive
// lines of a mount table, the masked environment and the character set of the saved file.
#include <gtest/gtest.h>

#include <QLocale>
#include <QProcessEnvironment>

#include "AppTestSupport.h"
#include "LogFile.h"
#include "SystemInformation.h"

using namespace zeko::app;

namespace {

// The locale of a test, put back afterwards.
class DefaultLocale {
public:
    // Sets the process-wide default locale for as long as the guard lives; the destructor puts the
    // earlier one back even when an expectation fails.
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_saved); }

private:
    // Default-constructed before the constructor body runs, so it holds the default locale from
    // before the test changed it.
    QLocale m_saved;
};

TEST(SystemInformation, DriveLinesForEachKindOfMount) {
    // English grouping gives the commas in 512,110,190,592 expected below.
    const DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    // Each line follows the mountinfo layout: the file system type and source come after the lone
    // dash, and \040 in a mount point is an escaped space that the output shows as "/media/usb
    // disk".
    const QByteArray mountInfo =
        "22 1 259:2 / / rw shared:1 - ext4 /dev/nvme0n1p2 rw\n"
        "23 22 0:21 / /proc rw shared:12 - proc proc rw\n"
        "27 22 0:25 / /run rw shared:5 - tmpfs tmpfs rw\n"
        "28 22 0:26 / /mnt/ram rw - ramfs none rw\n"
        "29 22 8:17 / /media/usb\\040disk rw shared:30 - exfat /dev/sdb1 rw\n"
        "31 22 11:0 / /media/cdrom ro shared:32 - iso9660 /dev/sr0 ro\n"
        "32 22 0:45 / /mnt/share rw shared:33 - nfs4 server:/export rw\n"
        "33 22 0:46 / /mnt/win rw shared:34 - cifs //host/share rw\n"
        "34 22 0:47 / /mnt/dvd ro - udf /dev/sr1 ro\n"
        "35 22 8:1 / /data rw - xfs /dev/sda1 rw\n";
    TDriveQueries queries;
    // Only /dev/sdb1 counts as removable, so the exfat mount is the one Removable Drive line; the
    // other kinds follow from the file system type.
    queries.IsRemovable = [](const TMountEntry &entry) { return entry.Source == QLatin1String("/dev/sdb1"); };
    // Every mount reports the same sizes except /data, whose query fails; a failed query shows -1
    // for both sizes rather than dropping the line.
    queries.Space = [](const QString &mountPoint, qint64 &total, qint64 &free) {
        if (mountPoint == QLatin1String("/data")) return false;
        total = 512110190592;
        free = 123456789;
        return true;
    };
    // After the heading the lines keep the table's order; only Fixed Drive lines carry sizes, and
    // proc falls to Unknown Drive Type.
    EXPECT_EQ(DriveInformation(ParseMountInfo(mountInfo), queries),
              (QStringList{
                  QStringLiteral("Drive Information:"),
                  QStringLiteral("/, Fixed Drive, Total Disk Spaces: 512,110,190,592 bytes, Free Disk Spaces: "
                                 "123,456,789 bytes."),
                  QStringLiteral("/proc, Unknown Drive Type"),
                  QStringLiteral("/run, RAM Disk"),
                  QStringLiteral("/mnt/ram, RAM Disk"),
                  QStringLiteral("/media/usb disk, Removable Drive"),
                  QStringLiteral("/media/cdrom, CD-ROM Drive"),
                  QStringLiteral("/mnt/share, Remote Network Drive"),
                  QStringLiteral("/mnt/win, Remote Network Drive"),
                  QStringLiteral("/mnt/dvd, CD-ROM Drive"),
                  QStringLiteral("/data, Fixed Drive, Total Disk Spaces: -1 bytes, Free Disk Spaces: -1 bytes."),
              }));
}

TEST(SystemInformation, SecretLookingVariablesAreMaskedAndTheOrderKept) {
    // Restores the environment when the test ends, so the ZEKO_T_ variables set below don't reach
    // other tests.
    zeko::app::test::EnvironmentGuard env;
    // Names containing password, secret, token, key, credentials or auth in any letter case are
    // masked; EDITOR and a variable with an empty value are shown unchanged.
    const struct {
        const char *name, *value;
        bool masked;
    } cases[] = {
        {"ZEKO_T_DB_PASSWORD", "hunter2", true},   {"ZEKO_T_client_secret", "s3", true},
        {"ZEKO_T_GH_TOKEN", "ghp_x", true},        {"ZEKO_T_SSH_KEY_FILE", "/k", true},
        {"ZEKO_T_CREDENTIALS", "c", true},         {"ZEKO_T_Auth_Header", "Bearer b", true},
        {"ZEKO_T_EDITOR", "vi", false},            {"ZEKO_T_EMPTY", "", false},
    };
    for (const auto &c : cases) env.Set(c.name, c.value);
    const QStringList lines = EnvironmentInformation();
    EXPECT_EQ(lines.first(), QStringLiteral("Environment Information:"));
    for (const auto &c : cases) {
        // A masked value is always eight stars whatever its length, and each name must appear
        // exactly once.
        const QString shown = QLatin1String(c.name) + u'=' + (c.masked ? QStringLiteral("********") : QLatin1String(c.value));
        EXPECT_EQ(lines.count(shown), 1) << c.name;
    }
    // One heading plus one line per variable of the live environment, so no variable is dropped or
    // repeated.
    EXPECT_EQ(lines.size(), qsizetype(1) + qsizetype(QProcessEnvironment::systemEnvironment().keys().size()));
}

TEST(LogFile, LinesEndInCrLfInTheCharacterSetWithItsReplacement) {
    // The empty middle line checks that a blank line still gets its own line ending.
    const QStringList lines{QStringLiteral("Größe €"), QString(), QStringLiteral("end")};
    const struct {
        const char *charset;
        QByteArray expected;
    } cases[] = {
        {"UTF-8", "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC\r\n\r\nend\r\n"},
        {"ISO-8859-1", "Gr\xF6\xDF" "e \x1A\r\n\r\nend\r\n"},
        {"windows-1252", "Gr\xF6\xDF" "e \x80\r\n\r\nend\r\n"},
        {"ANSI_X3.4-1968", "Gr\x1A\x1A" "e \x1A\r\n\r\nend\r\n"},
    };
    // Every line, the last included, ends in CR LF; characters the set cannot hold become a
    // replacement byte instead of failing the encode, as the ISO-8859-1 and ASCII rows show.
    for (const auto &c : cases) EXPECT_EQ(EncodeLogLines(lines, c.charset), c.expected) << c.charset;
    // No lines give no bytes at all, not even a line ending.
    EXPECT_EQ(EncodeLogLines({}, "UTF-8"), QByteArray());
}

}  // namespace
