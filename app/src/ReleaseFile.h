// The local file a new release is downloaded into: a fresh name that nobody could have
// prepared (no link planted in advance), in the user's download directory, readable by the
// owner alone until it is verified.
#pragma once

#include <QFile>
#include <QUrl>

namespace zeko::app {

// The user's download directory, else the cache directory.
QString ReleaseDirectory();

// Creates the file exclusively with the extension of the release's name (letters and digits
// only), opens it for writing through the descriptor that created it, and gives its path;
// false with the system's text in error.
bool CreateReleaseFile(const QUrl &release, QFile &file, QString &path, QString &error);

// 64 hexadecimal digits.
bool IsSha256Text(const QString &text);

}  // namespace zeko::app
