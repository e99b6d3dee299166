/*
 * Checks the reading rules of IniFile, both for text and for files on disk. The rules covered are
 * quote stripping, trimming, first-of-duplicates, case-insensitive names, CR LF line ends, a
 * 2047-character cut, four text encodings and the default for a file that does not exist.
 */
#include <gtest/gtest.h>

#include <QStringEncoder>
#include <QTemporaryDir>

#include "AppTestSupport.h"
#include "IniFile.h"

using namespace zeko::app;

TEST(IniFile, ReadingRules) {
    // Each line tests one rule, and the last section ends its lines with CR LF to show that the CR
    // is not kept in the value.
    const IniFile ini = IniFile::FromText(QStringLiteral(
        "; a comment\n"
        "[MainForm]\n"
        "SRepairTabCaption = \"&Repair\"  \n"
        "Single='quoted'\n"
        "Inner=say \"hi\" now\n"
        "Trailing=  kept inside  \n"
        "Blanks=\"  kept  \"\n"
        "Twice=first\n"
        "Twice=second\n"
        "Empty=\n"
        "[Other]\r\n"
        "Key=crlf\r\n"));
    struct Case {
        const char *section, *key, *expected;
    };
    // Matching outer quotes of either kind are removed and inner quotes kept; unquoted values are
    // trimmed while quoted ones keep their spaces; the first of two equal keys wins; a missing key
    // or section gives the default.
    const Case cases[] = {
        {"MainForm", "SRepairTabCaption", "&Repair"},
        {"mainform", "srepairtabcaption", "&Repair"},
        {"MainForm", "Single", "quoted"},
        {"MainForm", "Inner", "say \"hi\" now"},
        {"MainForm", "Trailing", "kept inside"},
        {"MainForm", "Blanks", "  kept  "},
        {"MainForm", "Twice", "first"},
        {"MainForm", "Empty", ""},
        {"Other", "Key", "crlf"},
        {"MainForm", "Missing", "<default>"},
        {"NoSection", "Key", "<default>"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ini.ReadString(c.section, c.key, QStringLiteral("<default>")), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    }
    // ReadSection returns the raw key=value lines of a section found by its lowercase name, and an
    // empty list for an unknown section.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("other")), QStringList{QStringLiteral("Key=crlf")});
    EXPECT_TRUE(ini.ReadSection(QStringLiteral("none")).isEmpty());
}

TEST(IniFile, LongValuesAreCut) {
    // A 3000-character value comes back cut to 2047 characters.
    const IniFile ini = IniFile::FromText(QStringLiteral("[S]\nK=") + QString(3000, u'x') + u'\n');
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}).size(), 2047);
}

TEST(IniFile, EncodingsAndMissingFiles) {
    QTemporaryDir dir;
    const QString text = QStringLiteral("[S]\nK=Grüße ☃\n");
    const QByteArray utf8 = text.toUtf8();
    // WriteBom puts a byte order mark at the start of each UTF-16 file, so both byte orders are
    // checked together with plain UTF-8 and UTF-8 with a BOM.
    QStringEncoder le(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QStringEncoder be(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    const std::pair<const char *, QByteArray> files[] = {
        {"utf8", utf8},
        {"utf8bom", QByteArray("\xEF\xBB\xBF") + utf8},
        {"utf16le", QByteArray(le.encode(text))},
        {"utf16be", QByteArray(be.encode(text))},
    };
    for (const auto &[name, bytes] : files) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        test::WriteText(path, bytes);
        EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("Grüße ☃")) << name;
    }
    // A file that does not exist reads like an empty one, so the default comes back.
    EXPECT_EQ(IniFile(dir.filePath(QStringLiteral("missing"))).ReadString(QStringLiteral("S"), QStringLiteral("K"),
                                                                          QStringLiteral("default")),
              QStringLiteral("default"));
}
