// Formatting of the program's texts: %s (text), %d and %u (whole numbers), %.0n (a number
// with the locale's thousands separators and no decimals) and %%. A placeholder without an
// argument gives nothing; anything else after a % stays as it is.
#pragma once

#include <QString>
#include <initializer_list>
#include <variant>

namespace zeko::app {

using FormatValue = std::variant<QString, qint64, quint64, double>;

QString FormatText(const QString &pattern, std::initializer_list<FormatValue> args);

}  // namespace zeko::app
