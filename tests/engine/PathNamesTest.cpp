/*
 * Tests the path name helpers used on archive paths.
 */
#include <gtest/gtest.h>

#include "PathNames.h"
#include "TestFiles.h"

using namespace zeko;
using test::U8;

TEST(PathNames, NewVolumeNames) {
    // A name counts as a new-style volume only when its final component ends in ".part", optional
    // digits and ".rar", in any letter case. A trailing ".bak", a letter among the digits, or
    // ".par" rules it out.
    const std::pair<const char16_t *, bool> cases[] = {
        {u"a.part1.rar", true},       {u"A.PART0007.RAR", true},  {u"a.part.rar", true},
        {u"/d/backup.part12.Rar", true}, {u"a.part1a.rar", false}, {u"a.rar", false},
        {u"a.part1.rar.bak", false},  {u"x.part1/a.rar", false},  {u"a.par1.rar", false},
        {u"rar", false},
    };
    for (const auto &[path, expected] : cases) EXPECT_EQ(IsNewVolumeName(path), expected) << U8(path);
}

TEST(PathNames, NamesAndExtensions) {
    EXPECT_EQ(U8(GetFileName(u"/data/a.rar")), "a.rar");
    EXPECT_EQ(U8(GetFileName(u"a.rar")), "a.rar");
    EXPECT_EQ(U8(GetFileName(u"/data/")), "");
    // The extension comes only from the final component, from its last dot on, with the dot
    // included; a dot in a directory name does not count.
    EXPECT_EQ(U8(GetExtension(u"dir.d/a")), "");
    EXPECT_EQ(U8(GetExtension(u"a.tar.gz")), ".gz");
    EXPECT_EQ(U8(GetExtension(u"/x/a.")), ".");
    EXPECT_EQ(U8(RemoveExtension(u"dir.d/a")), "dir.d/a");
    EXPECT_EQ(U8(RemoveExtension(u"/x/a.part2.rar")), "/x/a.part2");
    // AddBackslash appends a forward slash, and only when the path does not already end in one.
    EXPECT_EQ(U8(AddBackslash(u"/tmp")), "/tmp/");
    EXPECT_EQ(U8(AddBackslash(u"/tmp/")), "/tmp/");
    // FindLastOneOf gives the index of the last character found in the set, here the dot at 3, or
    // -1 when none occurs.
    EXPECT_EQ(FindLastOneOf(u"a/b.c", u"./"), 3);
    EXPECT_EQ(FindLastOneOf(u"abc", u"./"), -1);
}
