/*
 * Tests how an item's stored name becomes relative path components, returned as UTF-8 strings.
 * Both slash kinds separate parts, and roots, drive prefixes, empty parts and "." parts drop away.
 * Any ".." part, or a name left with no parts at all, yields nothing.
 */
#include <gtest/gtest.h>

#include "ItemOutput.h"
#include "TestFiles.h"

using namespace zeko;

TEST(ItemPathComponents, NamesBecomePlainComponentsOrNothing) {
    using Parts = std::vector<std::string>;
    const std::pair<const char16_t *, std::optional<Parts>> cases[] = {
        {u"a.txt", Parts{"a.txt"}},
        {u"dir/sub/a.txt", Parts{"dir", "sub", "a.txt"}},
        {u"dir\\sub\\a.txt", Parts{"dir", "sub", "a.txt"}},
        {u"/etc/passwd", Parts{"etc", "passwd"}},
        {u"C:\\Windows\\x.dll", Parts{"Windows", "x.dll"}},
        {u"c:relative.txt", Parts{"relative.txt"}},
        {u"./a//b/./c", Parts{"a", "b", "c"}},
        {u"..", std::nullopt},
        {u"a/../b", std::nullopt},
        {u"..\\b", std::nullopt},
        {u"", std::nullopt},
        {u"/", std::nullopt},
        {u"./.", std::nullopt},
        {u"...", Parts{"..."}},
        {u"\u65e5\u672c/x", Parts{"\xe6\x97\xa5\xe6\x9c\xac", "x"}},
    };
    for (const auto &[name, expected] : cases) EXPECT_EQ(ItemPathComponents(name, 255), expected) << test::U8(name);
    // The second argument is a limit in UTF-8 bytes: 255 x's pass at 255 and 256 fail, while 100
    // é's, 200 bytes, fail at 199.
    EXPECT_TRUE(ItemPathComponents(std::u16string(255, u'x'), 255));
    EXPECT_FALSE(ItemPathComponents(std::u16string(256, u'x'), 255));
    EXPECT_FALSE(ItemPathComponents(std::u16string(100, u'\u00e9'), 199)) << "the limit counts bytes, not characters";
}
