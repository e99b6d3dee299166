// A saved repair log: text lines in the user's character set, as other programs of the
// system read them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zeko::app {

// The character set of the user's locale, as the C library names it ("UTF-8").
QByteArray LocaleCharset();

// The lines, each ended by CR LF, in the character set without a byte-order mark; a
// character that set cannot hold becomes its replacement character.
QByteArray EncodeLogLines(const QStringList &lines, const QByteArray &charset);

// Writes the file in the locale's character set, in one piece: on failure false with the system's text in error, and no
// file of the user's replaced or left half-written.
bool WriteLogFile(const QString &path, const QStringList &lines, QString &error);

}  // namespace zeko::app
