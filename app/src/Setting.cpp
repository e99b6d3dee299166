/*
 * Loads and saves the repair program's settings on top of the framework's. Each method runs the
 * base class first, then handles the six repair switches under a key built from the program's own
 * file name. The password alone goes through the vault under RegAppName. SaveSetting flushes the
 * store once, after every value is written.
 */
#include "Setting.h"

#include <QFileInfo>

#include "PasswordVault.h"
#include "SettingsStore.h"
#include "ZARNUtils.h"

namespace zeko::app {
namespace {

const QString kPasswordKey = QStringLiteral("Password");

}  // namespace

TSetting::TSetting(SettingsStore &store, PasswordVault &vault, const QString &programPath)
    : TZARNSetting(store, programPath), m_vault(vault) {}

// QFileInfo::absolutePath drops the file name, so "/opt/zeko/zeko" gives "/opt/zeko/".
QString TSetting::GetDefaultOpenDirectory() const { return QFileInfo(ProgramPath()).absolutePath() + u'/'; }

// The product's values lie under the program's own name, "64" included.
QString TSetting::ProductKey() const { return MiscKey(StripFileExt(QFileInfo(ProgramPath()).fileName()).toUpper()); }

void TSetting::LoadSetting() {
    TZARNSetting::LoadSetting();
    const QString key = ProductKey();
    OpenFixed = Store().ReadBool(key, QStringLiteral("OpenFixed"), true);
    FastRecovery = Store().ReadBool(key, QStringLiteral("FastRecovery"), false);
    RecreateMainHead = Store().ReadBool(key, QStringLiteral("RecreateMainHead"), true);
    RepairVolume = Store().ReadBool(key, QStringLiteral("RepairVolume"), false);
    RepairSolid = Store().ReadBool(key, QStringLiteral("RepairSolid"), false);
    Encrypted = Store().ReadBool(key, QStringLiteral("Encrypted"), false);
    // The password is read from the vault under RegAppName, not from the store under the product
    // key.
    Password = m_vault.Read(RegAppName(), kPasswordKey);
}

void TSetting::SaveSetting() {
    TZARNSetting::SaveSetting();
    const QString key = ProductKey();
    Store().WriteBool(key, QStringLiteral("OpenFixed"), OpenFixed);
    Store().WriteBool(key, QStringLiteral("FastRecovery"), FastRecovery);
    Store().WriteBool(key, QStringLiteral("RecreateMainHead"), RecreateMainHead);
    Store().WriteBool(key, QStringLiteral("RepairVolume"), RepairVolume);
    Store().WriteBool(key, QStringLiteral("RepairSolid"), RepairSolid);
    Store().WriteBool(key, QStringLiteral("Encrypted"), Encrypted);
    Store().Remove(key, kPasswordKey);  // a password in the clear from anywhere else goes
    m_vault.Write(RegAppName(), kPasswordKey, Password);
    // One sync for all the writes above; the success flag it returns is not used here.
    Store().Flush();
}

}  // namespace zeko::app
