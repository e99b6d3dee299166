/*
 * Checks the language files against the built-in text tables. The English file must match every
 * definition and hold no unknown key. Every other language file must mirror its keys and their
 * order, its placeholders, its tags and its accelerators. Loading a file, a partial file, a
 * missing one or none must leave each text translated or back at its English default.
 * LanguageFileProblems makes the per-file comparison and is itself tested on broken copies of the
 * German file. LoadAll refills all three tables from one reader, so each test sees the texts left
 * by its latest call.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <set>

#include "AppTestSupport.h"
#include "IniFile.h"
#include "SpecStrings.h"
#include "StandardResStrings.h"
#include "TextTable.h"
#include "ZARNStrings.h"

using namespace zeko::app;

namespace {

// The language directory is fixed at build time.
const QString kLanguageDir = QStringLiteral(ZEKO_LANGUAGE_DIR);

// The ZARN and Spec definitions in one list, so the English file is checked against both tables.
std::vector<TextDefinition> AllDefinitions() {
    std::vector<TextDefinition> all(ZarnTextDefinitions().begin(), ZarnTextDefinitions().end());
    all.insert(all.end(), SpecTextDefinitions().begin(), SpecTextDefinitions().end());
    return all;
}

void LoadAll(const IniFile *reader) {
    LoadZARNStrings(reader);
    LoadStandardResStrings(reader, StandardTexts(), EnglishStandardTexts());
    LoadSpecStrings(reader);
}

QStringList Placeholders(const QString &text) {
    // Matches %.0n, %s, %d, %u, %% and any tag in angle brackets; the matches stay in order, so
    // swapping two placeholders also counts as a difference.
    static const QRegularExpression pattern(QStringLiteral("%(\\.0n|[sdu%])|<[^>]*>"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();) found << it.next().captured();
    return found;
}

// Counts single ampersands after removing doubled ones: "s&tarten" gives 1 and "A && B" gives 0.
int Accelerators(QString text) { return static_cast<int>(text.remove(QStringLiteral("&&")).count(u'&')); }

}  // namespace

TEST(TextTables, TheEnglishFileAndTheBuiltInTextsAgree) {
    const IniFile english(kLanguageDir + QStringLiteral("/ZEKO_ENU.ini"));
    std::set<std::pair<QString, QString>> defined;
    for (const auto &d : AllDefinitions()) {
        const QString section = QString::fromLatin1(d.section), key = QString::fromLatin1(d.key);
        // Pairs are kept in lower case, so a file key that differs only in case still counts as
        // defined.
        defined.emplace(section.toLower(), key.toLower());
        EXPECT_EQ(english.ReadString(section, key, QStringLiteral("<missing>")), QString::fromUtf8(d.english))
            << d.section << "/" << d.key;
    }
    // StandardResStrings has no definitions, so it is skipped here and compared as a whole below.
    for (const auto &[section, key] : english.Keys()) {
        if (section == QLatin1String("StandardResStrings")) continue;
        EXPECT_TRUE(defined.count({section.toLower(), key.toLower()})) << "unknown key " << section.toStdString() << "/"
                                                                       << key.toStdString();
    }
    EXPECT_EQ(english.ReadSection(QStringLiteral("StandardResStrings")), EnglishStandardTexts());
    // Counts distinct lower-cased section/key pairs, so two definitions differing only in case
    // would make this fail.
    EXPECT_EQ(defined.size(), 173u + 15u);
}

namespace {

// What a language file does wrong against the English one: keys or their order, empty
// values, placeholders, tags and accelerators.
QStringList LanguageFileProblems(const IniFile &english, const IniFile &language) {
    QStringList problems;
    // A difference in keys or their order stops the check at once, because the value comparisons
    // below walk the English keys.
    if (language.Keys() != english.Keys()) return {QStringLiteral("keys or their order differ")};
    for (const auto &[section, key] : english.Keys()) {
        const QString ours = english.ReadString(section, key, {});
        const QString theirs = language.ReadString(section, key, {});
        // Empty values are flagged in every section, the standard texts included; placeholders and
        // accelerators are only compared outside that section.
        if (theirs.isEmpty()) problems << key + QStringLiteral(": empty");
        if (section == QLatin1String("StandardResStrings")) continue;
        if (Placeholders(theirs) != Placeholders(ours)) problems << key + QStringLiteral(": placeholders or tags");
        if (Accelerators(theirs) != Accelerators(ours)) problems << key + QStringLiteral(": accelerators");
    }
    return problems;
}

}  // namespace

TEST(TextTables, EveryLanguageFileHasTheEnglishKeysAndPlaceholders) {
    const IniFile english(kLanguageDir + QStringLiteral("/ZEKO_ENU.ini"));
    // The pattern matches ZEKO_ENU.ini as well, which compares the English file with itself and
    // must give no problem.
    const QStringList files = QDir(kLanguageDir).entryList({QStringLiteral("ZEKO_*.ini")});
    EXPECT_EQ(files.size(), 95) << "one file for every language of the table";
    for (const QString &name : files) {
        EXPECT_EQ(LanguageFileProblems(english, IniFile(kLanguageDir + u'/' + name)), QStringList()) << name.toStdString();
    }
}

TEST(TextTables, ABrokenLanguageFileIsCaught) {
    const IniFile english(kLanguageDir + QStringLiteral("/ZEKO_ENU.ini"));
    QFile file(kLanguageDir + QStringLiteral("/ZEKO_DEU.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString german = QString::fromUtf8(file.readAll());
    struct Case {
        const char *what;
        QString from, to;
        const char *problem;
    };
    const Case cases[] = {
        {"a lost placeholder", QStringLiteral("%u%% abgeschlossen"), QStringLiteral("%u abgeschlossen"),
         "SGaugePercentCompleted: placeholders or tags"},
        {"a lost accelerator", QStringLiteral("Reparatur s&tarten"), QStringLiteral("Reparatur starten"),
         "SStartRepairCaption: accelerators"},
        {"a lost key", QStringLiteral("SRepairLogPrompt=Reparaturprotokoll:\n"), QString(), "keys or their order differ"},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        QString broken = german;
        // Guards against changes to the German file: if the text to break were gone, the case
        // would quietly test an unbroken file.
        ASSERT_TRUE(broken.contains(c.from)) << c.what;
        broken.replace(c.from, c.to);
        // Each case overwrites the same copy, starting again from the intact German text.
        QFile copy(dir.filePath(QStringLiteral("ZEKO_DEU.ini")));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
        copy.write(broken.toUtf8());
        copy.close();
        EXPECT_TRUE(LanguageFileProblems(english, IniFile(copy.fileName())).contains(QLatin1String(c.problem))) << c.what;
    }
}

TEST(TextTables, MissingFilesSectionsAndKeysGiveTheEnglishDefaults) {
    QTemporaryDir dir;
    // A fresh temporary directory is empty, so this reader has no file behind it.
    const IniFile none(dir.filePath(QStringLiteral("missing.ini")));
    LoadAll(&none);
    EXPECT_EQ(ZarnStr(SRepairTabCaption), QStringLiteral("&Repair"));
    EXPECT_EQ(ZarnStr(SSearchCompleted), QStringLiteral("Search is completed. %d file(s) found."));
    EXPECT_EQ(SpecStr(SRepairStage), QStringLiteral("Stage %u of 3 : "));
    EXPECT_EQ(CopyrightNotice(), ZarnStr(SCopyrightNotice1) + ZarnStr(SCopyrightNotice2) + ZarnStr(SCopyrightNotice3));
    EXPECT_TRUE(CopyrightNotice().startsWith(QStringLiteral("Warning: ")));
    EXPECT_EQ(StandardTexts(), EnglishStandardTexts());

    // Only one key is present, so every other text in all three tables must come back at its
    // English default.
    const IniFile oneKey = IniFile::FromText(QStringLiteral("[MainForm]\nSRepairTabCaption=\"&Reparieren\"\n"));
    LoadAll(&oneKey);
    EXPECT_EQ(ZarnStr(SRepairTabCaption), QStringLiteral("&Reparieren")) << "quotes around the value are dropped";
    EXPECT_EQ(ZarnStr(SBatchRepairTabCaption), QStringLiteral("&Batch Repair"));
    EXPECT_EQ(SpecStr(SFastRecovery), QStringLiteral("&Fast scan and recovery"));
}

TEST(TextTables, SwitchingLanguagesReplacesEveryText) {
    const IniFile german(kLanguageDir + QStringLiteral("/ZEKO_DEU.ini"));
    LoadAll(&german);
    EXPECT_NE(ZarnStr(SSearchCompleted), QStringLiteral("Search is completed. %d file(s) found."));
    EXPECT_NE(SpecStr(SIsArchiveEncrypted), QString::fromUtf8(SpecTextDefinitions()[SIsArchiveEncrypted].english));
    EXPECT_NE(StandardTexts(), EnglishStandardTexts());

    // One ZARN key and an empty StandardResStrings section: texts this reader lacks go back to
    // English instead of keeping the German ones just loaded.
    const IniFile partial = IniFile::FromText(QStringLiteral("[MainForm]\nSRepairTabCaption=&R\n[StandardResStrings]\n"));
    LoadAll(&partial);
    EXPECT_EQ(ZarnStr(SSearchCompleted), QStringLiteral("Search is completed. %d file(s) found."));
    EXPECT_EQ(StandardTexts(), EnglishStandardTexts()) << "an empty section brings the English texts back";
    EXPECT_EQ(StandardText(QStringLiteral("ButtonYesToAll")), QStringLiteral("Yes to &All"));

    // A null reader changes nothing, so the "&R" from the partial file stays.
    LoadAll(nullptr);
    EXPECT_EQ(ZarnStr(SRepairTabCaption), QStringLiteral("&R")) << "no reader, nothing loaded";
}
