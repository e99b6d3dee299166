/*
 * Tests the helpers the windows share: file names and filter extensions, elapsed-time formatting,
 * HTML to plain text and the yes/no/all question. It also covers unique temporary file names,
 * check box texts, the version against the built binary, and the printf-like FormatText. Most are
 * pure functions checked against literal results. AskYesNoAll is driven through ScriptedMessages,
 * which answers and records each question it is asked.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTemporaryDir>

#include "AppTestSupport.h"
#include "MessageService.h"
#include "ScriptedMessages.h"
#include "Process.h"
#include "ProgramFormat.h"
#include "TextTable.h"
#include "ZARNStrings.h"
#include "ZARNUtils.h"

using namespace zeko::app;

namespace {

// Takes the English text straight from the built-in table, so these tests don't depend on which
// language is loaded.
const char *EnglishText(ZarnText key) { return ZarnTextDefinitions()[key].english; }

}  // namespace

TEST(Utils, NamesAndExtensions) {
    // Only the last extension goes, and a dot in a directory name is not taken for one.
    EXPECT_EQ(StripFileExt(QStringLiteral("/a/b.part1.rar")), QStringLiteral("/a/b.part1"));
    EXPECT_EQ(StripFileExt(QStringLiteral("/a.d/b")), QStringLiteral("/a.d/b"));
    EXPECT_EQ(StripFileExt(QStringLiteral("name")), QStringLiteral("name"));
    // A trailing 64 or an extension is stripped, but a lone trailing 6 is kept.
    EXPECT_EQ(GetAppBaseName(QStringLiteral("/opt/q/zeko64")), QStringLiteral("zeko"));
    EXPECT_EQ(GetAppBaseName(QStringLiteral("/opt/q/zeko.bin")), QStringLiteral("zeko"));
    EXPECT_EQ(GetAppBaseName(QStringLiteral("/opt/q/zeko6")), QStringLiteral("zeko6"));

    const QString filter = QStringLiteral("RAR files (*.rar)|*.rar|Self extracting files (*.exe)|*.exe|All files (*.*)|*.*");
    // Indexes count from 1 over description|pattern pairs; *.* gives *, an index past the end
    // gives an empty string, and in a ; list only the first pattern counts.
    EXPECT_EQ(GetFilterExt(filter, 1), QStringLiteral("rar"));
    EXPECT_EQ(GetFilterExt(filter, 2), QStringLiteral("exe"));
    EXPECT_EQ(GetFilterExt(filter, 3), QStringLiteral("*"));
    EXPECT_EQ(GetFilterExt(filter, 4), QString());
    EXPECT_EQ(GetFilterExt(QStringLiteral("Archives|*.rar;*.r00"), 1), QStringLiteral("rar"));
}

TEST(Utils, ElapsedTimes) {
    const QString label = QString::fromUtf8(EnglishText(SConsumedTimeLabel));
    // Spans are in days, so 1.5 is 1 day and 12 hours; this label format stops at minutes.
    EXPECT_EQ(FormatElapsedTime(label, 1.5), QStringLiteral("1 day(s) 12 hour(s) 0 minute(s) "));
    const QString footer = QString::fromUtf8(EnglishText(SConsumedTime));
    // 3 h 25 min 7 s plus 42 ms, as a fraction of a day.
    const double span = (3 * 3600 + 25 * 60 + 7) / 86400.0 + 0.042 / 86400.0;
    EXPECT_EQ(FormatElapsedTime(footer, span),
              QStringLiteral("Consumed time: 0 day(s) 3 hour(s) 25 minute(s) 7 second(s) 42 millisecond(s)."));
    EXPECT_EQ(FormatElapsedTime(QStringLiteral("hh:nn:ss.zzz"), span), QStringLiteral("03:25:07.042"));
    // Quoted text is kept apart from the format letters, with %d inside it replaced by whole days:
    // 2.25 gives 2, and h gives the 6 remaining hours.
    EXPECT_EQ(FormatElapsedTime(QStringLiteral("\"%d d \"h"), 2.25), QStringLiteral("2 d 6"));
}

TEST(Utils, HtmlToText) {
    EXPECT_EQ(HTMLToText(QStringLiteral("<B>Done</B><br>next<BR>last <A HREF=\"x\">link</A>")),
              QStringLiteral("Done\r\nnext\r\nlast link"));
    // Entities are decoded only once, so &amp;lt; becomes &lt; and not <.
    EXPECT_EQ(HTMLToText(QStringLiteral("in '&lt;b&gt;x&lt;/b&gt;.rar' &amp;lt; &quot;q&quot; &#39;s&#39;")),
              QStringLiteral("in '<b>x</b>.rar' &lt; \"q\" 's'"));
}

TEST(Utils, AskYesNoAll) {
    struct Case {
        MessageButton answer;
        bool proceed, yesToAll, noToAll, cancel;
    };
    // Each answer maps to a result and three flags; kButtonNone goes ahead like Yes. cancel starts
    // true to show that every call rewrites it.
    const Case cases[] = {
        {kButtonYes, true, false, false, false},      {kButtonNo, false, false, false, false},
        {kButtonYesToAll, true, true, false, false},  {kButtonNoToAll, false, false, true, false},
        {kButtonCancel, false, false, false, true},   {kButtonNone, true, false, false, false},
    };
    QWidget window;
    for (const auto &c : cases) {
        test::ScriptedMessages messages;
        messages.answer = [&](const MessageRequest &) { return c.answer; };
        bool yesToAll = false, cancel = true, noToAll = false;
        EXPECT_EQ(AskYesNoAll(&window, QStringLiteral("Overwrite?"), yesToAll, cancel, noToAll), c.proceed);
        EXPECT_EQ(yesToAll, c.yesToAll);
        EXPECT_EQ(noToAll, c.noToAll);
        EXPECT_EQ(cancel, c.cancel);
        ASSERT_EQ(messages.asked.size(), 1u);
        EXPECT_EQ(messages.asked[0].kind, MessageKind::Confirmation);
        EXPECT_EQ(messages.asked[0].buttons, kButtonYes | kButtonNo | kButtonCancel | kButtonNoToAll | kButtonYesToAll);
    }
    // No answer is scripted, and the calls below must decide without asking.
    test::ScriptedMessages silent;
    bool yesToAll = true, cancel = true, noToAll = false;
    // With yesToAll already set the call goes ahead and clears cancel.
    EXPECT_TRUE(AskYesNoAll(&window, QString(), yesToAll, cancel, noToAll));
    EXPECT_FALSE(cancel);
    yesToAll = false;
    noToAll = true;
    // With noToAll set the call declines.
    EXPECT_FALSE(AskYesNoAll(&window, QString(), yesToAll, cancel, noToAll));
    noToAll = false;
    EXPECT_TRUE(AskYesNoAll(nullptr, QString(), yesToAll, cancel, noToAll)) << "no window, no question";
    EXPECT_TRUE(silent.asked.empty());
}

TEST(Utils, UniqueTempFileNamesAreClaimed) {
    QTemporaryDir dir;
    test::EnvironmentGuard env;
    env.Set("TMPDIR", dir.path().toLocal8Bit());
    // Each call creates the file it names, so the second call skips File0 and returns File1.
    const QString first = GetUniqueTempFileName(QStringLiteral(".exe"));
    const QString second = GetUniqueTempFileName(QStringLiteral(".exe"));
    EXPECT_EQ(first, dir.path() + QStringLiteral("/File0.exe"));
    EXPECT_EQ(second, dir.path() + QStringLiteral("/File1.exe"));
    EXPECT_TRUE(QFileInfo::exists(first));
}

TEST(Utils, CheckStateTextVersionAndFormats) {
    QCheckBox box(QStringLiteral("&Fast scan and recovery"));
    // The caption keeps its ampersand and gets ": No" or ": Yes" added.
    EXPECT_EQ(CheckStateText(&box), QStringLiteral("&Fast scan and recovery: No"));
    box.setChecked(true);
    EXPECT_EQ(CheckStateText(&box), QStringLiteral("&Fast scan and recovery: Yes"));

    // The version the windows show is the one the built program reports.
    FileFixedVersion version{};
    GetFileFixedVersion(version);
    // --version prints the same four parts the windows use, beginning with the project version set
    // at build time.
    const auto reported = zeko::test::RunProcess({ZEKO_PROGRAM_BINARY, "--version"});
    EXPECT_EQ(QString::fromStdString(reported.out), QStringLiteral("zeko %1.%2.%3.%4\n")
                                                         .arg(version.major)
                                                         .arg(version.minor)
                                                         .arg(version.patch)
                                                         .arg(version.build));
    EXPECT_TRUE(QString::fromStdString(reported.out).startsWith(QStringLiteral("zeko " ZEKO_PROJECT_VERSION ".")));

    // %.0n prints the number with commas between thousands.
    EXPECT_EQ(FormatText(QStringLiteral("File to be repaired: '%s'; File size: %.0n bytes"),
                         {QStringLiteral("/a.rar"), quint64{1234567}}),
              QStringLiteral("File to be repaired: '/a.rar'; File size: 1,234,567 bytes"));
    // An unknown %x stays in the text, and %% gives a single %.
    EXPECT_EQ(FormatText(QStringLiteral("%d file(s), %u%% completed, %x"), {qint64{-3}, quint64{40}}),
              QStringLiteral("-3 file(s), 40% completed, %x"));
    // A placeholder without an argument becomes empty.
    EXPECT_EQ(FormatText(QStringLiteral("%s and %s"), {QStringLiteral("one")}), QStringLiteral("one and "));
}
