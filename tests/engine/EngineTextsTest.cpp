/*
 * Tests the built-in table of localized engine texts and how it is looked up and formatted. The
 * table must hold every text for each of 95 languages, and each translation must keep the English
 * placeholders and line breaks. Lookup in the current language (the global g_wLangID) falls back
 * from the exact language to its neutral entry, then to English, then to any stored language.
 * FormatExceptionText fills a text's pattern with a failure's message.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "EngineTexts.h"
#include "FileFailure.h"
#include "TextFormat.h"
#include "TestFiles.h"

using namespace zeko;
using test::U8;

namespace {

constexpr uint16_t kLanguages[] = {
    7, 10, 12, 16, 22, 60, 1025, 1026, 1027, 1028, 1029, 1030, 1032, 1033, 1035, 1037, 1038, 1039, 1041, 1042,
    1043, 1044, 1045, 1048, 1049, 1050, 1051, 1052, 1053, 1054, 1055, 1056, 1057, 1058, 1059, 1060, 1061, 1062,
    1063, 1064, 1065, 1066, 1067, 1068, 1069, 1071, 1076, 1077, 1078, 1079, 1081, 1082, 1086, 1087, 1088, 1089,
    1090, 1091, 1092, 1093, 1094, 1095, 1096, 1097, 1098, 1099, 1100, 1101, 1102, 1103, 1104, 1106, 1107, 1108,
    1110, 1115, 1118, 1121, 1122, 1123, 1124, 1125, 1128, 1130, 1132, 1134, 1136, 1152, 1153, 1155, 1159, 1169,
    2052, 3098, 5146};
// 95 languages times the 28 ids of kTextIds gives the 2660 entries the table must hold.
static_assert(std::size(kLanguages) == 95);

constexpr uint16_t kTextIds[] = {7, 9, 10, 11, 12, 13, 14, 15, 28, 29, 30, 31, 32, 33, 35, 36, 37, 38, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49};

// The placeholders of a text in order; a % that starts none counts as itself.
std::vector<std::string> Placeholders(const std::u16string &text) {
    const std::string utf8 = U8(text);
    std::vector<std::string> found;
    // Each search starts after the previous match, so the second % of "%%" is never taken as a new
    // start.
    for (size_t at = utf8.find('%'); at != std::string::npos; at = utf8.find('%', at)) {
        std::string match = "%";
        // The patterns share no prefix, so at most one matches; with none, the lone "%" is kept so
        // that stray percent signs are still compared.
        for (const char *p : {"%I64u", "%lu", "%s", "%%"}) {
            if (utf8.compare(at, std::strlen(p), p) == 0) match = p;
        }
        found.push_back(match);
        // For example "%I64u-th file" yields one "%I64u" and resumes at "-th".
        at += match.size();
    }
    return found;
}

size_t LineBreaks(const std::u16string &text) {
    size_t count = 0;
    // The search skips both characters of each "\r\n", so "\r\n\r\n" counts 2.
    for (size_t at = text.find(u"\r\n"); at != std::u16string::npos; at = text.find(u"\r\n", at + 2)) ++count;
    return count;
}

// Sets the lookup language for one scope. On destruction it restores English, not the earlier
// value, so the tests assume English outside a guard.
class LanguageGuard {
public:
    explicit LanguageGuard(uint16_t lang) { g_wLangID = lang; }
    ~LanguageGuard() { g_wLangID = kLangEnglish; }
};

class NoMessageFailure : public CEngineFailure {
public:
    // With no message, FormatExceptionText uses "No error message is available."
    bool GetErrorMessage(std::u16string &) const override { return false; }
};

class LongMessageFailure : public CEngineFailure {
public:
    bool GetErrorMessage(std::u16string &message) const override {
        // 5000 characters, longer than the 4095 the formatted text keeps.
        message = std::u16string(5000, u'm');
        return true;
    }
};

}  // namespace

TEST(EngineTexts, EnglishTextsAreExact) {
    std::u16string text;
    ASSERT_TRUE(LoadTextInLanguage(kTextShareViolation, kLangEnglish, text));
    EXPECT_EQ(U8(text),
              "Error 10: Share violation when opening the source file '%s'.\r\nPlease close any other applications "
              "accessing the file and try again.\r\nIf this still cannot work, then please make a copy of the source "
              "file, then repair the copy instead.");
    ASSERT_TRUE(LoadTextInLanguage(kTextItemPasswordMissing, kLangEnglish, text));
    EXPECT_EQ(U8(text), "Error 8: Password of the %I64u-th file in the archive is missing.");
    ASSERT_TRUE(LoadTextInLanguage(kTextNotRecoverable, kLangEnglish, text));
    EXPECT_EQ(U8(text), "Not recoverable");
}

TEST(EngineTexts, EveryLanguageHasEveryTextWithTheEnglishPlaceholders) {
    for (const uint16_t lang : kLanguages) {
        size_t sameAsEnglish = 0;
        for (const uint16_t id : kTextIds) {
            std::u16string english, text;
            ASSERT_TRUE(LoadTextInLanguage(id, kLangEnglish, english));
            ASSERT_TRUE(LoadTextInLanguage(id, lang, text)) << "language " << lang << " lacks text " << id;
            EXPECT_FALSE(text.empty());
            // A translation that drops or reorders a placeholder would make formatting take the
            // wrong argument.
            EXPECT_EQ(Placeholders(text), Placeholders(english)) << "language " << lang << ", text " << id << ": " << U8(text);
            EXPECT_EQ(LineBreaks(text), LineBreaks(english)) << "language " << lang << ", text " << id;
            if (text == english) ++sameAsEnglish;
        }
        if (lang != kLangEnglish) {
            // Up to three of the 28 texts may match English, such as words that need no
            // translation.
            EXPECT_LT(sameAsEnglish, 4u) << "language " << lang << " looks untranslated";
        }
    }
}

TEST(EngineTexts, OnlyTheKnownLanguagesAndIdsAreStored) {
    const std::set<uint16_t> languages(std::begin(kLanguages), std::end(kLanguages));
    const std::set<uint16_t> ids(std::begin(kTextIds), std::end(kTextIds));
    for (const auto &entry : BuiltInEngineTexts()) {
        EXPECT_TRUE(languages.count(entry.langId)) << "unexpected language " << entry.langId;
        EXPECT_TRUE(ids.count(entry.id)) << "unexpected text " << entry.id;
    }
    // Every entry passed both sets; the count then leaves no room for a missing pair.
    EXPECT_EQ(BuiltInEngineTexts().size(), languages.size() * ids.size());
}

TEST(EngineTexts, LookupFallsBackToNeutralThenEnglish) {
    struct Case {
        uint16_t requested;
        uint16_t servedBy;
    };
    const Case cases[] = {
        {1031, 7},        // German (Germany) from the neutral German entry
        {2055, 7},        // German (Switzerland) too
        {3082, 10},       // Spanish (modern sort)
        {1036, 12},       // French (France)
        {2070, 22},       // Portuguese (Portugal)
        {2108, 60},       // Irish (Ireland)
        {1049, 1049},     // stored under its own identifier
        {2049, 1033},     // Arabic (Iraq): only 1025 is stored, and no neutral Arabic
        {1142, 1033},     // a language without texts
        {0x0409, 1033},
    };
    for (const auto &c : cases) {
        // A new guard each iteration, so each case starts from English again.
        LanguageGuard language(c.requested);
        std::u16string expected;
        // The expected text is loaded directly from the language that should serve the request.
        ASSERT_TRUE(LoadTextInLanguage(kTextFullyRecoverable, c.servedBy, expected));
        EXPECT_EQ(LoadEngineText(kTextFullyRecoverable), expected) << "language " << c.requested;
    }
}

TEST(EngineTexts, LookupRulesOnASmallTable) {
    // Language 7 is the neutral entry for 1031 and 2055, 1049 holds only text 38, and the empty
    // text under 1031 tests that an empty string counts as missing.
    const EngineTextEntry table[] = {
        {7, 36, u"neutral"},
        {1031, 36, u"exact"},
        {1031, 37, u""},
        {1033, 36, u"english"},
        {1033, 37, u"english 37"},
        {1049, 38, u"only russian"},
    };
    LanguageGuard language(1031);
    EXPECT_EQ(U8(LoadEngineText(36, table)), "exact");
    // The neutral entry 7 lacks text 37, so the lookup reaches English.
    EXPECT_EQ(U8(LoadEngineText(37, table)), "english 37") << "an empty text counts as missing";
    EXPECT_EQ(U8(LoadEngineText(38, table)), "only russian") << "any stored language before nothing";
    // No language stores 39, so the result is empty rather than a failure.
    EXPECT_EQ(U8(LoadEngineText(39, table)), "");
    std::u16string text;
    EXPECT_TRUE(LoadTextInLanguage(36, 2055, text, table));
    EXPECT_EQ(U8(text), "neutral");
    // LoadTextInLanguage tries only the exact and the neutral entry, never English; here both lack
    // a non-empty text 37.
    EXPECT_FALSE(LoadTextInLanguage(37, 1031, text, table));
}

TEST(EngineTexts, FormatExceptionText) {
    EXPECT_EQ(U8(FormatExceptionText(NoMessageFailure(), kTextCannotOpenSource)),
              "Error 1: Cannot open the file to be repaired. No error message is available.");

    const std::u16string longText = FormatExceptionText(LongMessageFailure(), kTextGeneralError);
    // The failure's message is cut to 4095 characters after the pattern's text.
    EXPECT_EQ(longText, u"Error 2: General error. " + std::u16string(4095, u'm'));

    const CFileFailure missing(FileCause::FileNotFound, 2, u"/data/a.rar");
    // A file failure gives its own message, built from the cause and the path.
    EXPECT_EQ(U8(FormatExceptionText(missing, kTextCannotCreateFile)), "Error 4: Cannot create file. /data/a.rar was not found.");

    LanguageGuard german(1031);
    std::u16string pattern;
    ASSERT_TRUE(LoadTextInLanguage(kTextGeneralError, 7, pattern));
    // Under German (1031) the pattern comes from the neutral entry 7, and the failure's message is
    // its only argument.
    EXPECT_EQ(FormatExceptionText(missing, kTextGeneralError), FormatText(pattern, {u"/data/a.rar was not found."}));
}
