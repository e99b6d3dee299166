// Helpers of the program's tests.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <map>
#include <optional>
#include <ostream>

// Readable values in failure messages.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace zeko::app::test {

// Sets environment variables for the length of a scope, restoring them afterwards.
class EnvironmentGuard {
public:
    void Set(const char *name, const QByteArray &value) {
        Remember(name);
        qputenv(name, value);
    }
    void Unset(const char *name) {
        Remember(name);
        qunsetenv(name);
    }
    ~EnvironmentGuard() {
        for (const auto &[name, value] : m_saved) value ? qputenv(name.c_str(), *value) : qunsetenv(name.c_str());
    }

private:
    void Remember(const char *name) {
        if (!m_saved.count(name)) {
            m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
        }
    }
    std::map<std::string, std::optional<QByteArray>> m_saved;
};

// Only this locale variable speaks for the user.
inline void UseLocale(EnvironmentGuard &env, const QByteArray &locale) {
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) env.Unset(name);
    env.Set("LANG", locale);
}

inline void WriteText(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}


}  // namespace zeko::app::test
