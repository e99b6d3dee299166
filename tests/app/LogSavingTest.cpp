// Saving the repair log through the real window, with the file chosen by a script: the log
// alone, the log after the information block, the masked secrets, the language of the
// setting lines, the overwrite question and a file that cannot be written.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QStackedWidget>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "DragEdit.h"
#include "IniFile.h"
#include "MainWindowFixture.h"
#include "SaveLogDialog.h"

namespace zeko::app::test {
namespace {

// Extends the window fixture with a scripted save dialog that records what the dialog showed: its
// count, the check box state and the check box caption.
class LogSaving : public MainWindow {
protected:
    // The next save dialog answers with path and the check box as given; nullopt leaves the
    // box as the dialog shows it.
    void ChooseFile(const QString &path, std::optional<bool> includeSysInfo) {
        // Keeps the handler that was set before, so dialogs other than the save dialog, such as
        // the result form, still reach it.
        const auto earlier = messages.onDialog;
        messages.onDialog = [this, path, includeSysInfo, earlier](QDialog &dialog) {
            auto *save = dynamic_cast<TSaveLogDialog *>(&dialog);
            // Only a TSaveLogDialog is answered here; every other dialog goes on down the chain.
            if (!save) return earlier(dialog);
            ++saveDialogs;
            boxShownChecked = save->IncludeSysInfo();
            shownCheckCaption = save->SysInfoCheck()->text();
            if (includeSysInfo) save->SetIncludeSysInfo(*includeSysInfo);
            save->selectFile(path);
            // Reports the dialog as accepted, as if the user had pressed save with this path and
            // box state.
            save->setResult(QDialog::Accepted);
        };
    }

    // The file's lines, split at CR LF; the last line's CR LF leaves an empty tail.
    static QStringList FileLines(const QString &path) {
        QFile file(path);
        // A file that is missing gives a visible sentinel line, so an equality check fails with a
        // readable value instead of an empty list.
        if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("<no file>")};
        const QByteArray bytes = file.readAll();
        // The saved log must not start with a UTF-8 byte order mark.
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
        QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
        EXPECT_TRUE(lines.last().isEmpty()) << "the last line is not ended";
        // Drops the empty tail left by the final CR LF, so the list compares equal to LogLines().
        lines.removeLast();
        return lines;
    }

    // A repair of a small archive, so that the log is the one a user would save.
    TMainForm &RepairedWindow() {
        const QString archive = WriteArchive(QStringLiteral("backup.rar"), {fixture::PatternItem("a.txt", 300, 1)});
        TMainForm &window = Create();
        window.txtSrcFile->setText(archive);
        Click(window.btnRepair);
        // More than five lines shows that the repair ran and that there is a log worth saving.
        EXPECT_GT(window.LogLines().size(), 5);
        return window;
    }

    int saveDialogs = 0;
    bool boxShownChecked = false;
    QString shownCheckCaption;
};

TEST_F(LogSaving, WithTheBoxClearedTheFileHoldsExactlyTheLogFromEitherButton) {
    TMainForm &window = RepairedWindow();
    int number = 0;
    for (QPushButton *button : {window.btnSaveLog, window.btnBatchSaveLog}) {
        // The path has no extension, so the dialog's default ".log" is expected to be appended.
        const QString path = work.filePath(QStringLiteral("plain%1").arg(++number));
        ChooseFile(path, false);
        // Shows the page that holds the button, so the click reaches a visible widget.
        window.Pages->setCurrentWidget(button->parentWidget());
        Click(button);
        EXPECT_EQ(FileLines(path + QStringLiteral(".log")), window.LogLines()) << "the default extension is added";
    }
    EXPECT_EQ(saveDialogs, 2);
}

TEST_F(LogSaving, WithTheBoxCheckedTheLogFollowsTheInformationBlocks) {
    // This secret has to appear masked in the environment block, never in clear text.
    env.Set("ZEKO_TEST_API_TOKEN", "tok-5ecr3t-value");
    TMainForm &window = RepairedWindow();
    window.chkOpenFixed->setChecked(true);
    window.chkFastRecovery->setChecked(false);
    window.chkRecreateMainHead->setChecked(false);
    window.chkRepairSolid->setChecked(true);
    window.chkEncrypted->setChecked(true);
    window.txtPassword->setText(QStringLiteral("pa55-w0rd-secret"));
    const QString path = work.filePath(QStringLiteral("full.log"));
    // nullopt leaves the box as the dialog first shows it, which is what the later check reads.
    ChooseFile(path, std::nullopt);
    Click(window.btnSaveLog);
    EXPECT_TRUE(boxShownChecked) << "checked at the program's start";
    EXPECT_EQ(shownCheckCaption, QStringLiteral("Include S&ystem Information"));

    const QStringList lines = FileLines(path);
    const QString separator = Separator();
    ASSERT_GT(lines.size(), 20);
    // The file opens with a title framed by two separators.
    EXPECT_EQ(lines.mid(0, 3), (QStringList{separator, QStringLiteral("Version, system and setting information:"), separator}));
    EXPECT_EQ(lines[3], QStringLiteral("Version Information:"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^File Version: \\d+\\.\\d+\\.\\d+\\.\\d+$")).match(lines[4]).hasMatch());
    EXPECT_EQ(lines[6], separator);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Operating System: \\S+ \\d+\\.\\d{2,}\\.\\d+$")).match(lines[7]).hasMatch())
        << lines[7].toStdString();
    for (const char *prompt : {"Windows Directory: ", "System Directory: ", "Temporary Directory: ", "Memory in use: ",
                               "Total physical memory: ", "Free virtual memory: "}) {
        // Each system prompt must appear exactly once in the file.
        EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^") + QLatin1String(prompt))).size(), 1) << prompt;
    }
    EXPECT_TRUE(lines.contains(QStringLiteral("ZEKO_TEST_API_TOKEN=********")));
    const qsizetype systemEnd = lines.indexOf(QStringLiteral("End of System Information"));
    const qsizetype settingStart = lines.indexOf(QStringLiteral("Setting Information:"));
    const qsizetype settingEnd = lines.indexOf(QStringLiteral("End of Setting Information"));
    ASSERT_GT(systemEnd, lines.indexOf(QStringLiteral("Drive Information:")));
    EXPECT_EQ(lines[systemEnd - 1], separator);
    // One separator lies between "End of System Information" and "Setting Information:".
    EXPECT_EQ(settingStart, systemEnd + 2);
    // The setting lines follow the header directly and end just before the separator. For example,
    // a header at 40 and an end line at 50 give 50-40-2 = 8 lines, at indexes 41 to 48. Captions
    // keep their accelerator ampersands, and the password is masked.
    EXPECT_EQ(lines.mid(settingStart + 1, settingEnd - settingStart - 2),
              (QStringList{QStringLiteral("&Open the directory containing all the files recovered from the archive: Yes"),
                           QStringLiteral("&Fast scan and recovery: No"),
                           QStringLiteral("&Recreate archive meta data: No"),
                           QStringLiteral("Repair multi-&volume RAR archive: No"),
                           QStringLiteral("Repair &solid RAR archive: Yes"),
                           QStringLiteral("RAR archive is encrypted by password:: Yes, Password: ********"),
                           QStringLiteral("Dire&ctory for temporary files: ") + window.txtTempDir->text(),
                           QStringLiteral("I&nternal Processing Buffer Size: ") +
                               QString::number(window.txtBufSize->value())}));
    // Starts at the separator just before "End of Setting Information".
    const QStringList tail = lines.mid(settingEnd - 1);
    const QStringList log = window.LogLines();
    // The eight lines that close the settings and introduce the log: separator, end line,
    // separator, two empty lines, separator, "Log:", separator.
    EXPECT_EQ(tail.mid(0, 8), (QStringList{separator, QStringLiteral("End of Setting Information"), separator, QString(),
                                           QString(), separator, QStringLiteral("Log:"), separator}));
    // The log follows, line for line, and is closed by one more separator.
    EXPECT_EQ(tail.mid(8), log + QStringList{separator});

    const QString all = lines.join(u'\n');
    // Neither the password nor the environment secret may reach the file in any form.
    EXPECT_FALSE(all.contains(QStringLiteral("pa55-w0rd-secret")));
    EXPECT_FALSE(all.contains(QStringLiteral("tok-5ecr3t-value")));
}

TEST_F(LogSaving, TheBoxKeepsItsStateAndAnEmptyPasswordShowsNoAsterisks) {
    TMainForm &window = RepairedWindow();
    window.txtPassword->clear();
    ChooseFile(work.filePath(QStringLiteral("first.log")), false);
    Click(window.btnSaveLog);
    const QString second = work.filePath(QStringLiteral("second.log"));
    // The second dialog must show the box cleared, as the first save left it.
    ChooseFile(second, std::nullopt);
    Click(window.btnSaveLog);
    EXPECT_FALSE(boxShownChecked) << "the box keeps the state of the last use";
    EXPECT_EQ(FileLines(second), window.LogLines());

    // Saves over the same file with the box checked; Yes answers the overwrite question that the
    // existing file raises.
    ChooseFile(second, true);
    messages.answer = [](const MessageRequest &) { return kButtonYes; };
    Click(window.btnSaveLog);
    // An empty password still writes its label, with nothing after the colon.
    EXPECT_TRUE(FileLines(second).contains(QStringLiteral("RAR archive is encrypted by password:: No, Password: ")));
}

TEST_F(LogSaving, SettingLinesFollowTheLanguageWhileTheSystemBlockStaysEnglish) {
    TMainForm &window = RepairedWindow();
    window.cmbLang->setCurrentIndex(window.cmbLang->findData(QStringLiteral("DEU")));
    window.chkFastRecovery->setChecked(false);
    // Reads the same German file that the fixture copied into the resource directory, so the
    // expected texts match what the window loaded.
    const IniFile german(QStringLiteral(ZEKO_LANGUAGE_DIR "/ZEKO_DEU.ini"));
    const QString path = work.filePath(QStringLiteral("deutsch.log"));
    ChooseFile(path, true);
    Click(window.btnSaveLog);
    EXPECT_EQ(shownCheckCaption, german.ReadString(QStringLiteral("MainForm"), QStringLiteral("SIncludeSysInfo"), {}));
    const QStringList lines = FileLines(path);
    EXPECT_EQ(lines.value(1), german.ReadString(QStringLiteral("RepairLog"), QStringLiteral("SInfoSectionTitle"), {}));
    // The system block stays in English whatever language is chosen.
    for (const char *english : {"Version Information:", "Memory Status:", "Environment Information:",
                                "Drive Information:", "End of System Information", "Setting Information:"}) {
        EXPECT_TRUE(lines.contains(QLatin1String(english))) << english;
    }
    const QString fast = german.ReadString(QStringLiteral("MainForm"), QStringLiteral("SFastRecovery"), {});
    // The translated caption keeps its accelerator ampersand in the log line.
    EXPECT_TRUE(fast.contains(u'&'));
    EXPECT_TRUE(lines.contains(fast + QStringLiteral(": No")));
}

TEST_F(LogSaving, AnExistingFileIsReplacedOnlyAfterYes) {
    TMainForm &window = RepairedWindow();
    const QString path = work.filePath(QStringLiteral("kept.log"));
    WriteText(path, "the user's own file");
    const struct {
        MessageButton answer;
        bool replaced;
    } cases[] = {{kButtonNo, false}, {kButtonYes, true}};
    for (const auto &c : cases) {
        // Cleared each round, so the count covers only this save.
        messages.asked.clear();
        // Captures the case by reference; this is valid because the click finishes within the same
        // loop pass.
        messages.answer = [&c](const MessageRequest &) { return c.answer; };
        ChooseFile(path, false);
        Click(window.btnSaveLog);
        ASSERT_EQ(messages.asked.size(), 1u);
        EXPECT_EQ(messages.asked[0].kind, MessageKind::Confirmation);
        // The question names the full path of the existing file.
        EXPECT_EQ(messages.asked[0].text, QStringLiteral("Warning 1: A file named '%1' already exists. Overwrite it?").arg(path));
        if (c.replaced) {
            EXPECT_EQ(FileLines(path), window.LogLines());
        } else {
            QFile kept(path);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            // After No, the file keeps its earlier bytes unchanged.
            EXPECT_EQ(kept.readAll(), QByteArray("the user's own file"));
        }
    }
}

TEST_F(LogSaving, AFileThatCannotBeWrittenGivesTheSystemsErrorAndNoFile) {
    TMainForm &window = RepairedWindow();
    const QString log = window.txtRepairLog->toPlainText();
    // The parent directory does not exist, so the file cannot be created.
    const QString path = work.filePath(QStringLiteral("missing-dir/out.log"));
    ChooseFile(path, true);
    messages.asked.clear();
    Click(window.btnSaveLog);
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].kind, MessageKind::Error);
    EXPECT_FALSE(messages.asked[0].text.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    // Saving does not create the missing directory.
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("missing-dir"))));
    // The on-screen log is left as it was before the failed save.
    EXPECT_EQ(window.txtRepairLog->toPlainText(), log);
}

}  // namespace
}  // namespace zeko::app::test
