/*
 * Encodes log lines with an ICU converter for the locale's character set and writes the bytes in
 * one atomic save.
 */
#include "LogFile.h"

#include <QSaveFile>
#include <langinfo.h>
#include <memory>
#include <unicode/ucnv.h>

namespace zeko::app {

// Follows the LC_CTYPE locale the process has set.
QByteArray LocaleCharset() { return QByteArray(nl_langinfo(CODESET)); }

QByteArray EncodeLogLines(const QStringList &lines, const QByteArray &charset) {
    // An empty list gives no bytes; otherwise every line, the last included, ends in CR LF:
    // {"a","b"} becomes "a\r\nb\r\n".
    const QString text = lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    UErrorCode status = U_ZERO_ERROR;
    // The converter's default callback writes the set's replacement character. A set ICU
    // does not know is taken for today's usual one.
    const std::unique_ptr<UConverter, void (*)(UConverter *)> converter(ucnv_open(charset.constData(), &status),
                                                                        ucnv_close);
    if (U_FAILURE(status)) return text.toUtf8();
    const auto *source = reinterpret_cast<const UChar *>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    // Sized by ICU's worst case for this many UTF-16 units, so one call converts everything; the
    // surplus is cut off afterwards.
    QByteArray out(UCNV_GET_MAX_BYTES_FOR_STRING(length, ucnv_getMaxCharSize(converter.get())), Qt::Uninitialized);
    const int32_t written = ucnv_fromUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()), source,
                                            length, &status);
    // A failed conversion writes the whole text as UTF-8 instead.
    if (U_FAILURE(status)) return text.toUtf8();
    out.truncate(written);
    return out;
}

bool WriteLogFile(const QString &path, const QStringList &lines, QString &error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(EncodeLogLines(lines, LocaleCharset())) < 0 || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace zeko::app
