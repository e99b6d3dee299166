/*
 * Checks the program's language table and the lookups built on it. It covers the table's order and
 * names, the link prefixes, and the default language chosen from locale variables. It also covers
 * the per-language ini and help file paths with their English fallback, URL localization with the
 * tracking parameter, and the right-to-left flag. Each test that changes locale variables holds an
 * EnvironmentGuard, so they are restored when it ends. The file test also resets the resource root
 * and the program settings it installs.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "AppLang.h"
#include "AppTestSupport.h"
#include "LanguageCodes.h"
#include "SettingsStore.h"

using namespace zeko::app;

TEST(AppLang, TheTableHasEveryCandidateInOrderWithNames) {
    test::EnvironmentGuard env;
    // UseLocale clears LANGUAGE, LC_ALL and LC_MESSAGES and sets LANG, so the localized names
    // below come out in English.
    test::UseLocale(env, "en_US.UTF-8");
    const TLangInfoArray table = InitLangInfoArray();
    // The table has 95 rows and matches LanguageCodes row by row in the same order, both in ID and
    // in code.
    ASSERT_EQ(table.size(), 95u);
    const auto codes = zeko::LanguageCodes();
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].LangID, codes[i].langId);
        EXPECT_EQ(table[i].LangStr, QString::fromLatin1(codes[i].code));
        EXPECT_FALSE(table[i].NativeLangName.isEmpty()) << codes[i].code;
        // The localized name alone carries no parenthesis. The "Native(English)" form exists only
        // in LanguageItemText, as the German row shows below.
        EXPECT_FALSE(table[i].LocalizedLangName.contains(u'(')) << codes[i].code;
    }
    EXPECT_EQ(table[0].LangStr, QStringLiteral("ENU"));
    EXPECT_EQ(table[5].LangStr, QStringLiteral("PIG"));

    // Looks a row up by its language ID instead of its index.
    const auto row = [&](quint16 id) { return *std::find_if(table.begin(), table.end(), [&](auto &r) { return r.LangID == id; }); };
    EXPECT_EQ(LanguageItemText(row(7)), QStringLiteral("Deutsch(German)"));
    // The English row shows just its name, with no parenthesised part.
    EXPECT_EQ(LanguageItemText(row(1033)), QStringLiteral("English"));
    EXPECT_EQ(row(7).EngLangName, QStringLiteral("German"));
    EXPECT_EQ(row(1041).NativeLangName, QStringLiteral("日本語"));
    // Two Chinese variants must not share a native name, or the language list could not tell them
    // apart.
    EXPECT_NE(row(2052).NativeLangName, row(1028).NativeLangName) << "the two Chinese rows are told apart";

    test::UseLocale(env, "de_DE.UTF-8");
    // GetLocalizedLangName follows the locale current at the call. After switching to German, ID
    // 12 is named in German.
    EXPECT_EQ(GetLocalizedLangName(12), QStringLiteral("Französisch")) << "names in the user's language";
}

TEST(AppLang, LinkPrefixes) {
    // Most prefixes are the first path segment of the localized site. Three IDs get none, and some
    // differ from the table's code, such as Hebrew (1037) with "/iw".
    const std::pair<quint16, const char *> cases[] = {
        {1033, ""}, {1090, ""}, {1152, ""}, {1037, "/iw"}, {1044, "/no"}, {1124, "/tl"},
        {1028, "/zh-TW"}, {2052, "/zh-CN"}, {7, "/de"}, {3082, "/es"}, {22, "/pt"}, {60, "/ga"}, {1041, "/ja"},
    };
    for (const auto &[id, prefix] : cases) EXPECT_EQ(GetURLStr(id), QString::fromLatin1(prefix)) << id;
}

TEST(AppLang, TheUsersDefaultLanguage) {
    test::EnvironmentGuard env;
    struct Case {
        const char *locale;
        const char *code;
    };
    // The region decides where the table has regional rows, as with pt_BR to PIG and zh_TW to CHT.
    // The encoding suffix is optional, as fr_CA shows. C, POSIX and an unknown locale fall back to
    // ENU.
    const Case cases[] = {
        {"en_GB.UTF-8", "ENU"}, {"pt_BR.UTF-8", "PIG"}, {"de_CH.UTF-8", "DEU"}, {"fr_CA", "FRA"},
        {"ja_JP.UTF-8", "JPN"}, {"zh_TW.UTF-8", "CHT"}, {"es_MX.UTF-8", "ESN"}, {"C", "ENU"},
        {"POSIX", "ENU"},       {"xx_YY", "ENU"},
    };
    for (const auto &c : cases) {
        test::UseLocale(env, c.locale);
        EXPECT_EQ(GetUserDefaultLangStr(), QString::fromLatin1(c.code)) << c.locale;
    }
    test::UseLocale(env, "fr_FR.UTF-8");
    // LANGUAGE is read before LANG, and its first entry, "de", decides.
    env.Set("LANGUAGE", "de:en");
    EXPECT_EQ(GetUserDefaultLangStr(), QStringLiteral("DEU")) << "LANGUAGE comes first";
}

TEST(AppLang, FilesResourcesAndLinksFollowTheCurrentLanguage) {
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("Lang"));
    QDir(root.path()).mkpath(QStringLiteral("Help"));
    const QString base = AppBaseName();
    // Only German files exist, so the French lookups below must fall back.
    test::WriteText(root.filePath(QStringLiteral("Lang/") + base + QStringLiteral("_DEU.ini")), "[MainForm]\n");
    test::WriteText(root.filePath(QStringLiteral("Help/") + base + QStringLiteral("_DEU.html")), "<html></html>");
    SetResourceRoot(root.path());

    TAppLang lang;
    TLangInfo german{7, QStringLiteral("DEU"), QStringLiteral("/de"), {}, {}, {}};
    TLangInfo french{12, QStringLiteral("FRA"), QStringLiteral("/fr"), {}, {}, {}};
    lang.SetCurLangInfo(german);
    EXPECT_EQ(lang.GetLangIniFileName(), root.path() + QStringLiteral("/Lang/") + base + QStringLiteral("_DEU.ini"));
    EXPECT_EQ(lang.GetHelpFileName(), root.path() + QStringLiteral("/Help/") + base + QStringLiteral("_DEU.html"));
    lang.SetCurLangInfo(french);
    // For a language without its own files, the English names are returned. They are returned even
    // though no English files were created here.
    EXPECT_EQ(lang.GetLangIniFileName(), root.path() + QStringLiteral("/Lang/") + base + QStringLiteral("_ENU.ini"));
    EXPECT_EQ(lang.GetHelpFileName(), root.path() + QStringLiteral("/Help/") + base + QStringLiteral("_ENU.html"));
    // With the root cleared, CreateResStream serves the program's own resources.
    SetResourceRoot({});

    const auto skin = lang.CreateResStream(QStringLiteral("BUTTON_SKIN"));
    ASSERT_TRUE(skin) << "the English resource serves every language";
    EXPECT_TRUE(skin->readAll().contains("headerButton"));
    EXPECT_FALSE(lang.CreateResStream(QStringLiteral("NO_SUCH_RESOURCE")));

    SettingsStore store(root.filePath(QStringLiteral("settings.ini")));
    // LocalizeURL and AddTrackingCode read the installed settings store. It is detached again at
    // the end so no later test sees a store in a removed directory.
    SetProgramSettings(&store);
    lang.SetCurLangInfo(german);
    // The language prefix goes right after the host on the program's site. Other hosts are left
    // alone. A language with an empty prefix leaves the URL unchanged.
    EXPECT_EQ(lang.LocalizeURL(QStringLiteral("https://www.quorvane.example/rar-repair/")),
              QStringLiteral("https://www.quorvane.example/de/rar-repair/"));
    EXPECT_EQ(lang.LocalizeURL(QStringLiteral("https://elsewhere.example/x")), QStringLiteral("https://elsewhere.example/x"));
    lang.SetCurLangInfo({1033, QStringLiteral("ENU"), {}, {}, {}, {}});
    EXPECT_EQ(lang.LocalizeURL(QStringLiteral("https://www.quorvane.example/support/")),
              QStringLiteral("https://www.quorvane.example/support/"));

    // Without a TrackingCode setting, the URL is unchanged. With "partner7", it gains
    // "?utm_source=partner7".
    EXPECT_EQ(AddTrackingCode(QStringLiteral("https://www.quorvane.example/")), QStringLiteral("https://www.quorvane.example/"));
    store.WriteString(MiscKey(AppBaseName()), QStringLiteral("TrackingCode"), QStringLiteral("partner7"));
    EXPECT_EQ(AddTrackingCode(QStringLiteral("https://www.quorvane.example/")),
              QStringLiteral("https://www.quorvane.example/?utm_source=partner7"));
    // A Homepage setting makes its host localizable in the same way.
    store.WriteString(MiscKey(AppBaseName()), QStringLiteral("Homepage"), QStringLiteral("https://zeko.example"));
    lang.SetCurLangInfo(german);
    EXPECT_EQ(lang.LocalizeURL(QStringLiteral("https://zeko.example/contact/")), QStringLiteral("https://zeko.example/de/contact/"));
    SetProgramSettings(nullptr);
}

TEST(AppLang, RightToLeftLanguagesAsICUKnowsThem) {
    struct Case {
        const char *code;
        bool rightToLeft;
    };
    // Covers five right-to-left languages and four left-to-right ones from different scripts.
    for (const Case c : {Case{"ARA", true}, Case{"HEB", true}, Case{"FAR", true}, Case{"URD", true}, Case{"DIV", true},
                         Case{"ENU", false}, Case{"DEU", false}, Case{"JPN", false}, Case{"HIN", false}}) {
        const auto row = std::find_if(LangInfoArray().begin(), LangInfoArray().end(),
                                      [&](const TLangInfo &info) { return info.LangStr == QLatin1String(c.code); });
        // Stops this test if a code is missing from the table, before the iterator is
        // dereferenced.
        ASSERT_NE(row, LangInfoArray().end()) << c.code;
        EXPECT_EQ(IsRightToLeft(row->LangID), c.rightToLeft) << c.code;
    }
}
