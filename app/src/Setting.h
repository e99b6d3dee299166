// The RAR repair program's settings: the framework's and the repair options.
#pragma once

#include "ZARNSetting.h"

namespace zeko::app {

class PasswordVault;

class TSetting : public TZARNSetting {
public:
    TSetting(SettingsStore &store, PasswordVault &vault, const QString &programPath);

    QString GetDefaultOpenDirectory() const override;
    void SaveSetting() override;
    void LoadSetting() override;

    // The product's own choice to open the result; it hides the framework's.
    bool OpenFixed = true;
    bool FastRecovery = false;
    bool RecreateMainHead = true;
    bool RepairVolume = false;
    bool RepairSolid = false;
    bool Encrypted = false;
    QString Password;  // kept in the secret store, never in the settings file

private:
    QString ProductKey() const;

    PasswordVault &m_vault;
};

}  // namespace zeko::app
