/*
 * Checks FormatText on UTF-16 patterns: each case passes a pattern and an argument list, then
 * compares the result with the expected text, mostly after converting it through U8.
 */
#include <gtest/gtest.h>

#include "TextFormat.h"
#include "TestFiles.h"

using zeko::FormatText;
using zeko::test::U8;

TEST(FormatText, Placeholders) {
    // The largest uint64_t value must print with all twenty digits.
    EXPECT_EQ(U8(FormatText(u"%I64u bytes", {uint64_t{18446744073709551615ull}})), "18446744073709551615 bytes");
    EXPECT_EQ(U8(FormatText(u"%I64u", {uint64_t{0}})), "0");
    EXPECT_EQ(U8(FormatText(u"file%lu", {uint32_t{7}})), "file7");
    // %-.8f gives eight decimals, so 37.5 becomes 37.50000000, and %% yields one percent sign.
    EXPECT_EQ(U8(FormatText(u"%-.8f%%", {37.5})), "37.50000000%");
    EXPECT_EQ(U8(FormatText(u"%-.8f%%", {100.0})), "100.00000000%");
    EXPECT_EQ(U8(FormatText(u"%-.8f%%", {0.0})), "0.00000000%");
    EXPECT_EQ(U8(FormatText(u"%-.8f", {1.0 / 3.0})), "0.33333333");
    EXPECT_EQ(U8(FormatText(u"'%s' to '%s'", {u"a b", u"c"})), "'a b' to 'c'");
    EXPECT_EQ(U8(FormatText(u"100%% done", {})), "100% done");
}

TEST(FormatText, UnknownConversionsAndMissingArgumentsAreHarmless) {
    // Neither %d nor a trailing lone % counts as a conversion here, so both stay as written.
    EXPECT_EQ(U8(FormatText(u"%d and %", {uint64_t{5}})), "%d and %");
    // Placeholders without arguments disappear.
    EXPECT_EQ(U8(FormatText(u"a%sb%I64uc", {})), "abc");
    EXPECT_EQ(U8(FormatText(u"%s", {static_cast<const char16_t *>(nullptr)})), "");
}

TEST(FormatText, HasNoLengthLimit) {
    const std::u16string longText(100000, u'x');
    const std::u16string out = FormatText(u"<%s>", {longText});
    ASSERT_EQ(out.size(), longText.size() + 2);
    EXPECT_EQ(out.substr(1, longText.size()), longText);
}

TEST(FormatText, KeepsUtf16Intact) {
    // Characters outside ASCII, including one that needs a surrogate pair, must pass through
    // unchanged.
    const std::u16string name = u"\u00fc\u0435\U0001F600";
    EXPECT_EQ(FormatText(u"File Name: %s", {name}), u"File Name: " + name);
}
