// The per-user key/value store: one INI file in the XDG configuration directory, holding the
// key paths "Software/<name>/Misc" with their value names. A file that cannot be read or
// written gives the defaults; nothing ever shows an error.
#pragma once

#include <QString>
#include <memory>

class QSettings;

namespace zeko::app {

class SettingsStore {
public:
    // The user's store: $XDG_CONFIG_HOME/zeko/zeko.ini (~/.config when unset).
    SettingsStore();
    explicit SettingsStore(const QString &filePath);
    ~SettingsStore();

    QString ReadString(const QString &key, const QString &name, const QString &defaultValue) const;
    // Text that is not a decimal number reads as the default.
    int ReadInteger(const QString &key, const QString &name, int defaultValue) const;
    bool ReadBool(const QString &key, const QString &name, bool defaultValue) const;

    void WriteString(const QString &key, const QString &name, const QString &value);
    void WriteInteger(const QString &key, const QString &name, int value);
    void WriteBool(const QString &key, const QString &name, bool value);  // "1" or "0"
    void Remove(const QString &key, const QString &name);

    // Writes what changed to the file; false when it could not.
    bool Flush();

    static QString DefaultFilePath();

private:
    std::unique_ptr<QSettings> m_settings;
};

// "Software/" + name + "/Misc", the key of the values of one program name.
QString MiscKey(const QString &name);

}  // namespace zeko::app
