/*
 * TSetting reads and writes its values through a SettingsStore backed by an ini file, and keeps
 * the password in a PasswordVault instead. The tests cover first-run defaults taken from the
 * locale, TMPDIR and the program's folder; a round trip that leaves the password out of the file;
 * values of the wrong kind; and a program name ending in 64, whose values are split between two
 * keys. Each test has its own temporary folder and environment guard, so neither files nor
 * variables carry over to the next test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "AppTestSupport.h"
#include "PasswordVault.h"
#include "Setting.h"
#include "SettingsStore.h"

using namespace zeko::app;

namespace {

// Passwords live in a map under "service/key"; a key never written reads as empty, and writing an
// empty password erases the entry, which the round-trip test checks.
class MemoryVault : public PasswordVault {
public:
    QString Read(const QString &service, const QString &key) override { return stored[service + u'/' + key]; }
    void Write(const QString &service, const QString &key, const QString &password) override {
        if (password.isEmpty()) {
            stored.erase(service + u'/' + key);
        } else {
            stored[service + u'/' + key] = password;
        }
    }
    std::map<QString, QString> stored;
};

// The temporary folder and the environment guard are per test, so every store starts empty and
// every variable set here is restored.
class Settings : public ::testing::Test {
protected:
    QString IniPath() const { return dir.filePath(QStringLiteral("zeko.ini")); }
    QString FileText() const {
        QFile file(IniPath());
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    QTemporaryDir dir;
    MemoryVault vault;
    test::EnvironmentGuard env;
    const QString program = QStringLiteral("/opt/quorvane/zeko");
};

}  // namespace

TEST_F(Settings, FirstRunDefaults) {
    // The locale decides the default language: de_AT gives DEU, and "C" further down gives ENU.
    test::UseLocale(env, "de_AT.UTF-8");
    const QString systemTemp = dir.filePath(QStringLiteral("system-tmp"));
    QDir().mkpath(systemTemp);
    // TMPDIR points at a folder made here, so the default TempDir can be predicted: that folder
    // with a trailing slash.
    env.Set("TMPDIR", systemTemp.toLocal8Bit());
    SettingsStore store(IniPath());
    TSetting setting(store, vault, program);
    setting.LoadSetting();
    // The default open folder is the program's own folder, with a trailing slash.
    EXPECT_EQ(setting.OpenDirectory, QStringLiteral("/opt/quorvane/"));
    EXPECT_EQ(setting.OpenFilterIndex, 1);
    EXPECT_EQ(setting.SaveFilterIndex, 1);
    // TSetting has its own OpenFixed, which hides the base member: the product's defaults to true,
    // the base's to false.
    EXPECT_TRUE(setting.OpenFixed) << "the product's default";
    EXPECT_FALSE(setting.TZARNSetting::OpenFixed) << "the framework's default";
    EXPECT_FALSE(setting.FastRecovery);
    EXPECT_TRUE(setting.RecreateMainHead);
    EXPECT_FALSE(setting.RepairVolume);
    EXPECT_FALSE(setting.RepairSolid);
    EXPECT_FALSE(setting.Encrypted);
    EXPECT_TRUE(setting.Password.isEmpty());
    EXPECT_EQ(setting.TempDir, systemTemp + u'/') << "the system's directory for temporary files";
    EXPECT_EQ(setting.BufSize, 512);
    EXPECT_TRUE(setting.AutoUpdate);
    EXPECT_EQ(setting.Language, QStringLiteral("DEU"));

    test::UseLocale(env, "C");
    setting.LoadSetting();
    EXPECT_EQ(setting.Language, QStringLiteral("ENU"));
}

TEST_F(Settings, ValuesComeBackAndThePasswordStaysOutOfTheFile) {
    {
        SettingsStore store(IniPath());
        TSetting setting(store, vault, program);
        setting.LoadSetting();
        setting.OpenDirectory = QStringLiteral("/data/archives/");
        setting.OpenFilterIndex = 2;
        setting.TempDir = QStringLiteral("/var/tmp/zeko/");
        setting.BufSize = 4096;
        setting.AutoUpdate = false;
        setting.Language = QStringLiteral("JPN");
        setting.OpenFixed = false;
        setting.FastRecovery = true;
        // Encryption is off but a password is typed; the value comes back below, so it is kept in
        // the vault, not in the file.
        setting.Encrypted = false;
        setting.Password = QStringLiteral("s3cret-typed-while-unchecked");
        setting.SaveSetting();
    }
    EXPECT_FALSE(FileText().contains(QStringLiteral("s3cret"))) << FileText().toStdString();
    EXPECT_FALSE(FileText().contains(QStringLiteral("Password")));
    // Booleans are written as 1 and 0.
    EXPECT_TRUE(FileText().contains(QStringLiteral("FastRecovery=1")));
    EXPECT_TRUE(FileText().contains(QStringLiteral("OpenFixed=0")));

    SettingsStore store(IniPath());
    TSetting again(store, vault, program);
    again.LoadSetting();
    EXPECT_EQ(again.OpenDirectory, QStringLiteral("/data/archives/"));
    EXPECT_EQ(again.OpenFilterIndex, 2);
    EXPECT_EQ(again.TempDir, QStringLiteral("/var/tmp/zeko/"));
    EXPECT_EQ(again.BufSize, 4096);
    EXPECT_FALSE(again.AutoUpdate);
    EXPECT_EQ(again.Language, QStringLiteral("JPN"));
    EXPECT_FALSE(again.OpenFixed) << "a stored 0 wins over the product's default";
    EXPECT_TRUE(again.FastRecovery);
    EXPECT_EQ(again.Password, QStringLiteral("s3cret-typed-while-unchecked"));
    // Saving an empty password erases the vault entry instead of storing an empty one.
    again.Password.clear();
    again.SaveSetting();
    EXPECT_TRUE(vault.stored.empty()) << "an empty password is removed from the secret store";
}

TEST_F(Settings, ValuesOfTheWrongKindReadAsDefaults) {
    // BufSize "lots" is not a number and falls back to 512, and AutoUpdate "maybe" to true;
    // OpenFilterIndex 3 is kept, OpenFixed 7 reads as true, and " 1 " is read despite its spaces.
    test::WriteText(IniPath(), "[Software]\nZEKO\\Misc\\BufSize=lots\nZEKO\\Misc\\OpenFilterIndex=3\n"
                               "ZEKO\\Misc\\AutoUpdate=maybe\nZEKO\\Misc\\OpenFixed=7\nZEKO\\Misc\\FastRecovery= 1 \n");
    SettingsStore store(IniPath());
    TSetting setting(store, vault, program);
    setting.LoadSetting();
    EXPECT_EQ(setting.BufSize, 512);
    EXPECT_EQ(setting.OpenFilterIndex, 3);
    EXPECT_TRUE(setting.AutoUpdate);
    EXPECT_TRUE(setting.TZARNSetting::OpenFixed) << "any number but 0 is true";
    EXPECT_TRUE(setting.FastRecovery);
}

// With a program name ending in 64, RegAppName drops the "64": BufSize is stored under ZEKO, while
// FastRecovery goes only under ZEKO64.
TEST_F(Settings, AProgramNameEndingIn64KeepsTheFrameworkValuesWithoutIt) {
    SettingsStore store(IniPath());
    TSetting setting(store, vault, QStringLiteral("/opt/quorvane/zeko64"));
    setting.LoadSetting();
    EXPECT_EQ(setting.RegAppName(), QStringLiteral("ZEKO"));
    setting.BufSize = 1024;
    setting.FastRecovery = true;
    setting.SaveSetting();
    EXPECT_EQ(store.ReadInteger(MiscKey(QStringLiteral("ZEKO")), QStringLiteral("BufSize"), 0), 1024);
    EXPECT_TRUE(store.ReadBool(MiscKey(QStringLiteral("ZEKO64")), QStringLiteral("FastRecovery"), false));
    EXPECT_FALSE(store.ReadBool(MiscKey(QStringLiteral("ZEKO")), QStringLiteral("FastRecovery"), false));
}

TEST_F(Settings, AStoreThatCannotBeWrittenGivesDefaultsQuietly) {
    // "blocker" is a file, so blocker/zeko.ini can never be created; loading gives the defaults,
    // saving raises nothing, and Flush reports false.
    test::WriteText(dir.filePath(QStringLiteral("blocker")), "x");
    SettingsStore store(dir.filePath(QStringLiteral("blocker/zeko.ini")));
    TSetting setting(store, vault, program);
    setting.LoadSetting();
    EXPECT_EQ(setting.BufSize, 512);
    setting.BufSize = 99;
    setting.SaveSetting();
    EXPECT_FALSE(store.Flush());
}
