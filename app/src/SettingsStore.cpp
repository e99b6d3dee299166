/*
 * Wraps one INI-format QSettings. Each key and value name is joined into a single "key/name" path.
 * Every value is kept as text: integers in decimal, bools as "1" or "0". Reads fall back to the
 * caller's default when the path is absent or its text is not a number. Writes reach the file on
 * Flush.
 */
#include "SettingsStore.h"

#include <QSettings>
#include <QStandardPaths>

namespace zeko::app {
namespace {

QString Path(const QString &key, const QString &name) { return key + u'/' + name; }

}  // namespace

// MiscKey("ZEKO") gives "Software/ZEKO/Misc".
QString MiscKey(const QString &name) { return QStringLiteral("Software/") + name + QStringLiteral("/Misc"); }

QString SettingsStore::DefaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/zeko/zeko.ini");
}

SettingsStore::SettingsStore() : SettingsStore(DefaultFilePath()) {}

SettingsStore::SettingsStore(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::ReadString(const QString &key, const QString &name, const QString &defaultValue) const {
    const QVariant value = m_settings->value(Path(key, name));
    // Only a missing path gives the default; a stored empty text comes back as "".
    return value.isValid() ? value.toString() : defaultValue;
}

int SettingsStore::ReadInteger(const QString &key, const QString &name, int defaultValue) const {
    const QVariant value = m_settings->value(Path(key, name));
    if (!value.isValid()) return defaultValue;
    bool ok = false;
    // Surrounding spaces are trimmed, so " 12 " reads as 12, while "abc", "1.5" or "0x10" fail
    // base-10 parsing and give the default.
    const int number = value.toString().trimmed().toInt(&ok, 10);
    return ok ? number : defaultValue;
}

bool SettingsStore::ReadBool(const QString &key, const QString &name, bool defaultValue) const {
    // Any nonzero number reads as true, so "2" is true and "0" false; non-numeric text takes the
    // default.
    return ReadInteger(key, name, defaultValue ? 1 : 0) != 0;
}

void SettingsStore::WriteString(const QString &key, const QString &name, const QString &value) {
    m_settings->setValue(Path(key, name), value);
}

void SettingsStore::WriteInteger(const QString &key, const QString &name, int value) {
    // Stored as decimal text so that ReadInteger's parse reads it back.
    m_settings->setValue(Path(key, name), QString::number(value));
}

void SettingsStore::WriteBool(const QString &key, const QString &name, bool value) {
    m_settings->setValue(Path(key, name), value ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsStore::Remove(const QString &key, const QString &name) { m_settings->remove(Path(key, name)); }

bool SettingsStore::Flush() {
    m_settings->sync();
    // sync writes pending changes first, so status() reflects that attempt.
    return m_settings->status() == QSettings::NoError;
}

}  // namespace zeko::app
