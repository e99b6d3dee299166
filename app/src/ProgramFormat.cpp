/*
 * Fills the program's printf-like patterns from a list of variant values, taking one argument for
 * each placeholder in order.
 */
#include "ProgramFormat.h"

#include <QLocale>
#include <cmath>

namespace zeko::app {
namespace {

QString AsText(const FormatValue &value) {
    if (const auto *text = std::get_if<QString>(&value)) return *text;
    if (const auto *n = std::get_if<qint64>(&value)) return QString::number(*n);
    if (const auto *u = std::get_if<quint64>(&value)) return QString::number(*u);
    return QString::number(std::get<double>(value), 'f', 0);
}

double AsNumber(const FormatValue &value) {
    if (const auto *n = std::get_if<qint64>(&value)) return static_cast<double>(*n);
    if (const auto *u = std::get_if<quint64>(&value)) return static_cast<double>(*u);
    if (const auto *d = std::get_if<double>(&value)) return *d;
    // Text given to %.0n is read as a number; text that is no number gives 0.
    return std::get<QString>(value).toDouble();
}

}  // namespace

QString FormatText(const QString &pattern, std::initializer_list<FormatValue> args) {
    static const QString kPlaceholders[] = {QStringLiteral("%%"), QStringLiteral("%s"), QStringLiteral("%d"),
                                            QStringLiteral("%u"), QStringLiteral("%.0n")};
    QString out;
    auto next = args.begin();
    for (qsizetype i = 0; i < pattern.size();) {
        if (pattern[i] != u'%') {
            out += pattern[i++];
            continue;
        }
        const QString *match = nullptr;
        // The placeholders differ in their second character, so at most one of them can match at
        // i.
        for (const QString &candidate : kPlaceholders) {
            if (QStringView(pattern).mid(i).startsWith(candidate)) match = &candidate;
        }
        if (!match) {
            out += pattern[i++];
            continue;
        }
        i += match->size();
        if (*match == QLatin1String("%%")) {
            out += u'%';
            continue;
        }
        // When the arguments have run out, the placeholder is left out of the result.
        if (next == args.end()) continue;
        const FormatValue &value = *next++;
        // %.0n rounds first and lets QLocale add the group separators, so 1234567.6 becomes
        // 1,234,568 in an English locale. The other placeholders print the value plainly.
        out += *match == QLatin1String("%.0n") ? QLocale().toString(std::round(AsNumber(value)), 'f', 0) : AsText(value);
    }
    return out;
}

}  // namespace zeko::app
