/*
 * Keeps archive passwords through QtKeychain behind the PasswordVault interface, running each
 * keychain job to its end in a nested event loop. ProgramPasswordVault hands out the vault given
 * to SetProgramPasswordVault, or else the single system vault.
 */
#include "PasswordVault.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace zeko::app {
namespace {

// A secret store that does not answer must not hold up the program.
constexpr int kTimeoutMs = 5000;

void RunJob(QKeychain::Job &job) {
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    // Whichever comes first, the job's finished signal or the timeout, quits the loop.
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    // The job lives on the caller's stack, so it must not delete itself once finished.
    job.setAutoDelete(false);
    job.start();
    loop.exec();
}

class KeychainVault final : public PasswordVault {
public:
    QString Read(const QString &service, const QString &key) override {
        QKeychain::ReadPasswordJob job(service);
        job.setKey(key);
        RunJob(job);
        return job.error() == QKeychain::NoError ? job.textData() : QString();
    }

    void Write(const QString &service, const QString &key, const QString &password) override {
        if (password.isEmpty()) {
            QKeychain::DeletePasswordJob job(service);
            job.setKey(key);
            RunJob(job);
            return;
        }
        QKeychain::WritePasswordJob job(service);
        job.setKey(key);
        job.setTextData(password);
        RunJob(job);
    }
};

}  // namespace

PasswordVault &SystemPasswordVault() {
    static KeychainVault vault;
    return vault;
}

namespace {
PasswordVault *g_programVault = nullptr;
}

// A null pointer, the start state, falls back to the system vault. This file never deletes the
// vault it is given.
PasswordVault &ProgramPasswordVault() { return g_programVault ? *g_programVault : SystemPasswordVault(); }

void SetProgramPasswordVault(PasswordVault *vault) { g_programVault = vault; }

}  // namespace zeko::app
