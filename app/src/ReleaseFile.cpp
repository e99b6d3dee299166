/*
 * Places a downloaded release. ReleaseDirectory picks the folder. CreateReleaseFile makes a
 * uniquely named file there with the release's own extension and opens it through the creating
 * descriptor. IsSha256Text checks the form of a digest text.
 */
#include "ReleaseFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <unistd.h>

namespace zeko::app {
namespace {

QString ReleaseExtension(const QUrl &release) {
    const QString suffix = QFileInfo(release.path()).suffix();
    static const QRegularExpression kPlain(QStringLiteral("^[A-Za-z0-9]{1,16}$"));
    // Only the last suffix of the URL's path counts, and only when it has 1 to 16 letters or
    // digits: a path ending in setup.tar.gz gives ".gz", anything else gives no extension.
    return kPlain.match(suffix).hasMatch() ? u'.' + suffix : QString();
}

}  // namespace

QString ReleaseDirectory() {
    QString directory = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (directory.isEmpty()) directory = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return directory;
}

bool CreateReleaseFile(const QUrl &release, QFile &file, QString &path, QString &error) {
    const QString directory = ReleaseDirectory();
    if (directory.isEmpty() || !QDir().mkpath(directory)) {
        error = QString::fromLocal8Bit(std::strerror(ENOENT));
        return false;
    }
    const QString extension = ReleaseExtension(release);
    QByteArray name = QFile::encodeName(QDir(directory).filePath(QStringLiteral("zeko-update-XXXXXX") + extension));
    // mkstemps creates the file with O_EXCL and mode 0600.
    const int fd = mkstemps(name.data(), static_cast<int>(QFile::encodeName(extension).size()));
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    path = QFile::decodeName(name);
    // If the QFile cannot take the descriptor, the descriptor is closed here and the new empty
    // file is removed.
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        error = file.errorString();
        ::close(fd);
        QFile::remove(path);
        return false;
    }
    return true;
}

bool IsSha256Text(const QString &text) {
    static const QRegularExpression kHex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    return kHex.match(text).hasMatch();
}

}  // namespace zeko::app
