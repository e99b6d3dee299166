// The settings every repair program of the framework shares, kept between runs.
#pragma once

#include <QString>

namespace zeko::app {

class SettingsStore;

class TZARNSetting {
public:
    // programPath names the program file; the settings key is derived from it.
    explicit TZARNSetting(SettingsStore &store, const QString &programPath);
    virtual ~TZARNSetting() = default;

    virtual QString GetDefaultOpenDirectory() const = 0;
    virtual void SaveSetting();
    virtual void LoadSetting();

    const QString &RegAppName() const { return FRegAppName; }

    QString OpenDirectory;
    int OpenFilterIndex = 1;
    int SaveFilterIndex = 1;
    bool OpenFixed = false;
    QString TempDir;
    int BufSize = 512;
    bool AutoUpdate = true;
    QString Language;

protected:
    SettingsStore &Store() const { return m_store; }
    const QString &ProgramPath() const { return m_programPath; }

private:
    SettingsStore &m_store;
    QString m_programPath;
    QString FRegAppName;
};

// The system's directory for temporary files, with a trailing delimiter.
QString SystemTempDirectory();

}  // namespace zeko::app
