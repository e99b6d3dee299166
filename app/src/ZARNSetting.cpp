/*
 * Reads and writes the shared settings through a SettingsStore, all eight under one key derived
 * from the upper-cased program base name. LoadSetting calls the pure virtual
 * GetDefaultOpenDirectory, so it must run on a fully built derived object and never from this
 * constructor.
 */
#include "ZARNSetting.h"

#include <QDir>

#include "AppLang.h"
#include "SettingsStore.h"
#include "ZARNUtils.h"

namespace zeko::app {

// QDir::tempPath returns no trailing separator, so "/tmp" becomes "/tmp/".
QString SystemTempDirectory() { return QDir::tempPath() + u'/'; }

TZARNSetting::TZARNSetting(SettingsStore &store, const QString &programPath)
    : m_store(store), m_programPath(programPath), FRegAppName(GetAppBaseName(programPath).toUpper()) {}

// A value missing from the store falls back to the same default as the header's field initialiser.
// For example, BufSize becomes 512 and AutoUpdate becomes true.
void TZARNSetting::LoadSetting() {
    const QString key = MiscKey(FRegAppName);
    OpenDirectory = m_store.ReadString(key, QStringLiteral("OpenDirectory"), GetDefaultOpenDirectory());
    OpenFilterIndex = m_store.ReadInteger(key, QStringLiteral("OpenFilterIndex"), 1);
    SaveFilterIndex = m_store.ReadInteger(key, QStringLiteral("SaveFilterIndex"), 1);
    OpenFixed = m_store.ReadBool(key, QStringLiteral("OpenFixed"), false);
    TempDir = m_store.ReadString(key, QStringLiteral("TempDir"), SystemTempDirectory());
    BufSize = m_store.ReadInteger(key, QStringLiteral("BufSize"), 512);
    AutoUpdate = m_store.ReadBool(key, QStringLiteral("AutoUpdate"), true);
    Language = m_store.ReadString(key, QStringLiteral("Language"), GetUserDefaultLangStr());
}

// Writes the same eight names under the same key that LoadSetting reads, so a save followed by a
// load returns equal values.
void TZARNSetting::SaveSetting() {
    const QString key = MiscKey(FRegAppName);
    m_store.WriteString(key, QStringLiteral("OpenDirectory"), OpenDirectory);
    m_store.WriteInteger(key, QStringLiteral("OpenFilterIndex"), OpenFilterIndex);
    m_store.WriteInteger(key, QStringLiteral("SaveFilterIndex"), SaveFilterIndex);
    m_store.WriteBool(key, QStringLiteral("OpenFixed"), OpenFixed);
    m_store.WriteString(key, QStringLiteral("TempDir"), TempDir);
    m_store.WriteInteger(key, QStringLiteral("BufSize"), BufSize);
    m_store.WriteBool(key, QStringLiteral("AutoUpdate"), AutoUpdate);
    m_store.WriteString(key, QStringLiteral("Language"), Language);
}

}  // namespace zeko::app
