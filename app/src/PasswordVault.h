// Where the archive password is remembered: the desktop's secret store, never the settings
// file. Without a secret store the password is simply not remembered.
#pragma once

#include <QString>

namespace zeko::app {

class PasswordVault {
public:
    virtual ~PasswordVault() = default;
    // Empty when nothing is stored or no secret store answers.
    virtual QString Read(const QString &service, const QString &key) = 0;
    // An empty password removes the stored one.
    virtual void Write(const QString &service, const QString &key, const QString &password) = 0;
};

// The desktop's secret store, through QtKeychain.
PasswordVault &SystemPasswordVault();

// The vault the program uses: the system's, unless a test installed another.
PasswordVault &ProgramPasswordVault();
void SetProgramPasswordVault(PasswordVault *vault);

}  // namespace zeko::app
