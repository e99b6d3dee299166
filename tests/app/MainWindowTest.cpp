// The desktop program's window driven as a user would, with every question answered by a
// script: a whole repair, a stop, the early ends, the encryption question, the command line
// and a change of language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStorageInfo>
#include <QPushButton>
#include <QTableView>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QTimer>
#include <QToolButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextBlock>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "AppLang.h"
#include "AppTestSupport.h"
#include "DragEdit.h"
#include "IniFile.h"
#include "MainFrm.h"
#include "MainWindowFixture.h"
#include "MsgFrm.h"
#include "PasswordVault.h"
#include "ProgramCommandLine.h"
#include "ProgramFormat.h"
#include "RarFixture.h"
#include "ScriptedMessages.h"
#include "ShownText.h"
#include "SettingsStore.h"
#include "TestFiles.h"
#include "ZARNUtils.h"

using namespace zeko::app;
using namespace zeko::app::test;

// A two-item archive is repaired from start to finish. The script answers Yes only to the
// temporary-directory question. Everything else gets No, including the encryption question, which
// is why the box checked and the password typed before the click are both cleared afterwards.
TEST_F(MainWindow, AWholeRepair) {
    const QString archive = WriteArchive(QStringLiteral("backup.rar"), {fixture::PatternItem("docs/a.txt", 3000, 1),
                                                                        fixture::PatternItem("b.bin", 500, 2)});
    TMainForm &window = Create();
    EXPECT_EQ(window.size(), QSize(955, 545));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvane RAR Repair"));
    // Typing a source derives the destination: the base name plus "_recovered/" beside the source,
    // so work/backup.rar gives work/backup_recovered/.
    window.txtSrcFile->setText(archive);
    EXPECT_EQ(window.txtDstFile->text(), work.filePath(QStringLiteral("backup_recovered/")));
    window.chkEncrypted->setChecked(true);
    window.txtPassword->setText(QStringLiteral("from an earlier archive"));
    // This directory does not exist yet, so the repair has to ask whether to create it.
    const QString newTemp = work.filePath(QStringLiteral("tmp/new"));
    window.txtTempDir->setText(newTemp);
    // The script is consulted for every question box. It matches by prefix, so the path inside the
    // temporary-directory question does not matter.
    messages.answer = [](const MessageRequest &request) {
        return request.text.startsWith(QStringLiteral("Temporary directory")) ? kButtonYes : kButtonNo;
    };
    // The assertions below read the finished log and the result straight after the click, so the
    // test relies on Click returning only once the repair and its result window are done.
    Click(window.btnRepair);

    const QStringList log = window.LogLines();
    // At least twelve lines: the six header lines checked below, the engine's lines and the
    // footer.
    ASSERT_GE(log.size(), 12);
    EXPECT_EQ(log[0], QStringLiteral("Start repair process ..."));
    EXPECT_EQ(log[1], Separator());
    // The size is formatted with the default locale's digit grouping, which is exactly what
    // QLocale().toString produces.
    EXPECT_EQ(log[2], QStringLiteral("File to be repaired: '%1'; File size: %2 bytes")
                          .arg(archive, QLocale().toString(QFileInfo(archive).size())));
    EXPECT_EQ(log[3], QStringLiteral("Output fixed file as: '%1'").arg(work.filePath(QStringLiteral("backup_recovered/"))));
    EXPECT_EQ(log[4], Separator());
    EXPECT_EQ(log[5], QStringLiteral("Analyzing the source file ..."));
    EXPECT_TRUE(log.contains(QStringLiteral("File Name: docs/a.txt")));
    // indexOf gives -1 when the footer is missing, so this one assertion catches both a missing
    // footer and one too close to the top for footer - 2 to be valid.
    const qsizetype footer = log.indexOf(QStringLiteral("Repair process completes."));
    ASSERT_GT(footer, 2);
    // Only the day, hour and minute part is compared, because the seconds vary from run to run. A
    // repair this small stays under a minute.
    EXPECT_TRUE(log[footer - 2].startsWith(QStringLiteral("Consumed time: 0 day(s) 0 hour(s) 0 minute(s) "))) << log[footer - 2].toStdString();
    // The success line names the archive by file name only, not by its whole path.
    EXPECT_EQ(log.last(), QStringLiteral("2 item(s) in 'backup.rar' have been recovered successfully!"));

    // dialogsShown counts only the result window. Question boxes are recorded separately in
    // messages.asked.
    ASSERT_EQ(messages.dialogsShown, 1);
    EXPECT_EQ(resultTitle, QStringLiteral("Successful!"));
    EXPECT_TRUE(resultMessage.endsWith(QStringLiteral("<BR><BR><B>Below are the recoverable items in the RAR archive:</B>")));
    ASSERT_EQ(resultRows.size(), 2u);
    // Columns: number, name, two sizes, a percentage with eight decimals, and the status.
    EXPECT_EQ(resultRows[0], (std::vector<QString>{"1", "docs/a.txt", "3000 bytes", "3000 bytes", "100.00000000%", "Fully recoverable"}));
    EXPECT_EQ(window.labStage->text(), QStringLiteral("Stage 3 of 3 : "));
    EXPECT_EQ(window.Gauge->value(), 100);
    EXPECT_EQ(window.labProgress->text(), QStringLiteral("100% completed"));
    EXPECT_EQ(window.btnRepair->text(), QStringLiteral("&Start Repair"));
    EXPECT_TRUE(window.txtSrcFile->isEnabled());
    EXPECT_FALSE(window.InRepair());
    EXPECT_TRUE(QFile::exists(work.filePath(QStringLiteral("backup_recovered/docs/a.txt"))));
    EXPECT_TRUE(WasAsked(QStringLiteral("Temporary directory '%1' does not exist! Create it now?").arg(newTemp)));
    EXPECT_TRUE(QDir(newTemp).exists()) << "Yes creates the temporary directory";
    EXPECT_TRUE(QDir(newTemp).isEmpty()) << "no rebuilt archive is left";
    // The encryption question comes first, before the temporary-directory question that Yes
    // answers.
    EXPECT_EQ(messages.asked.front().text, kEncryptionQuestion);
    EXPECT_FALSE(window.chkEncrypted->isChecked()) << "No clears the box checked before";
    EXPECT_TRUE(window.txtPassword->text().isEmpty()) << "and its password";
    // opened records each URL the window asked the desktop to open. The open-output option is
    // checked by default, as OptionsAndSettingsMeet expects.
    ASSERT_EQ(opened.size(), 1u) << "the output directory is opened";
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(work.filePath(QStringLiteral("backup_recovered/"))));
}

// Markup in a name must reach the result box and the log literally. The file names are built so
// that both the directory and the file name carry angle brackets or an entity.
TEST_F(MainWindow, NamesAreShownAsPlainText) {
    QDir(work.path()).mkpath(QStringLiteral("<b>x<"));
    // "<b>x</b>.rar" is a file "b>.rar" in a directory "<b>x<"; the second has markup in its name.
    for (const QString &path : {QStringLiteral("<b>x</b>.rar"), QStringLiteral("<i>y&amp;.rar")}) {
        // The archive is written into a fresh window's loop step. Each iteration creates its own
        // window through Create.
        const QString archive = WriteArchive(path, {fixture::PatternItem("n.txt", 80, 7)});
        const QString name = QFileInfo(archive).fileName();
        TMainForm &window = Create();
        QString shown;
        // The hook captures the text the result window's message label shows, as seen by
        // ShownText, while that window is up.
        messages.onDialog = [&shown](QDialog &dialog) { shown = test::ShownText(static_cast<TMsgForm &>(dialog).labMsg); };
        window.txtSrcFile->setText(archive);
        Click(window.btnRepair);
        const QString success = QStringLiteral("1 item(s) in '%1' have been recovered successfully!").arg(name);
        EXPECT_TRUE(shown.startsWith(success)) << shown.toStdString();
        EXPECT_EQ(window.LogLines().last(), success);
        // section on the quote character from 1 to -2 keeps everything between the first and the
        // last quote. In "File to be repaired: 'P'; File size: N bytes" that is P, even when P
        // itself holds quotes.
        EXPECT_EQ(window.LogLines()[2].section(u'\'', 1, -2), archive) << "the log header names the whole path";
    }
}

// BigSparseSource gives a source that takes long enough to scan for a second click to land while
// the engine is still running.
TEST_F(MainWindow, AStopDuringALongScan) {
    const QString big = BigSparseSource();
    TMainForm &window = Create();
    window.txtSrcFile->setText(big);
    messages.answer = [](const MessageRequest &request) {
        // The stop question is expected to be a Warning-kind box. Every other box is refused.
        return request.kind == MessageKind::Warning ? kButtonYes : kButtonNo;  // yes, stop it
    };
    // The hook must be registered before the starting click. It clicks the same button again, and
    // while the engine runs that click means stop.
    WhenLogShows(window, kFirstEngineLine, [&window] { Click(window.btnRepair); });
    Click(window.btnRepair);

    const QStringList log = window.LogLines();
    // A stopped repair still writes the footer, unlike the early ends in EarlyEnds, which write
    // none.
    EXPECT_TRUE(log.contains(QStringLiteral("Repair process completes."))) << "the footer is written";
    EXPECT_EQ(log.last(), QStringLiteral("User aborts the repair process."));
    EXPECT_TRUE(WasAsked(kStopQuestion));
    // The outcome box is the last message shown.
    EXPECT_EQ(messages.Texts().back(), QStringLiteral("User aborts the repair process."));
    EXPECT_TRUE(TempDirIsEmpty()) << "no rebuilt archive is left";
    EXPECT_FALSE(window.InRepair());
}

// TempDir is stored before Create so that the new window reads it from the settings.
TEST_F(MainWindow, ClosingDuringARepairStopsItThenEndsTheProgram) {
    const QString big = BigSparseSource();
    store->WriteString(MiscKey(AppBaseName()), QStringLiteral("TempDir"), work.filePath(QStringLiteral("tmp")));
    messages.answer = [](const MessageRequest &request) {
        return request.text == kStopQuestion ? kButtonYes : kButtonNo;
    };
    // Started from the command line, as a user's file manager would start it.
    TMainForm &window = Create({big}, [](TMainForm &window) {
        WhenLogShows(window, kFirstEngineLine, [&window] {
            // Changing the box mid-repair gives the saved settings something to prove at the end.
            window.chkFastRecovery->setChecked(true);
            window.close();
        });
    });
    EXPECT_TRUE(exitAfterCommandLine) << "the program ends";
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.InRepair()) << "the worker was waited for";
    const auto texts = messages.Texts();
    // The stop question is asked exactly once, although both the close and the command-line path
    // end the repair.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), kStopQuestion), 1);
    // No outcome box appears once the window is closing.
    EXPECT_FALSE(WasAsked(QStringLiteral("User aborts the repair process."))) << "no outcome box without a window";
    EXPECT_TRUE(TempDirIsEmpty()) << "no rebuilt archive is left";
    EXPECT_TRUE(store->ReadBool(MiscKey(AppBaseName()), QStringLiteral("FastRecovery"), false)) << "settings saved";
}

// Both ways of asking for a stop are refused, and the repair must run on to its result.
TEST_F(MainWindow, NoToTheStopQuestionLetsTheRepairFinish) {
    const QString archive = WriteArchive(QStringLiteral("keep.rar"), {fixture::PatternItem("k.txt", 700, 4)});
    // messages.answer is not set in this test, so the fixture's default answer decides. The
    // expectations require that default to refuse the stop.
    const std::pair<const char *, std::function<void(TMainForm &)>> ways[] = {
        {"the stop button", [](TMainForm &window) { Click(window.btnRepair); }},
        {"closing the window", [](TMainForm &window) { window.close(); }},
    };
    for (const auto &[way, stop] : ways) {
        TMainForm &window = Create();
        // messages lives in the fixture across loop steps, so its records and counters are reset
        // for each way.
        messages.asked.clear();
        messages.dialogsShown = 0;
        window.txtSrcFile->setText(archive);
        // The init-capture gives the hook its own copy of the stop action.
        WhenLogShows(window, kFirstEngineLine, [&window, stop = stop] { stop(window); });
        Click(window.btnRepair);
        EXPECT_TRUE(WasAsked(kStopQuestion)) << way;
        EXPECT_EQ(messages.dialogsShown, 1) << way << ": the result window";
        EXPECT_EQ(window.LogLines().last(), QStringLiteral("1 item(s) in 'keep.rar' have been recovered successfully!")) << way;
        // Refusing the stop after a close keeps the window open.
        EXPECT_TRUE(window.isVisible()) << way;
        EXPECT_FALSE(window.InRepair()) << way;
    }
}

TEST_F(MainWindow, EarlyEnds) {
    const QString archive = WriteArchive(QStringLiteral("small.rar"), {fixture::PatternItem("a", 10, 1)});
    // The cases share one window. Each case sets the source before the destination, because
    // setting the source re-derives the destination.
    const QString huge = work.filePath(QStringLiteral("huge.rar"));
    // A sparse source larger than the free space, so that the space warnings come.
    const qint64 tooLarge = QStorageInfo(work.path()).bytesAvailable() * 2 + (qint64{1} << 30);
    { QFile file(huge); file.open(QIODevice::WriteOnly); ASSERT_TRUE(file.resize(tooLarge)); }
    // "blocker" is a plain file, so the destination "blocker/out" cannot be made as a directory.
    test::WriteText(work.filePath(QStringLiteral("blocker")), "x");
    // A directory named like an archive has to be refused as a source, with the same message as a
    // missing file.
    QDir(work.path()).mkdir(QStringLiteral("folder.rar"));
    const QString tmp = work.filePath(QStringLiteral("tmp")), missingTemp = work.filePath(QStringLiteral("no-tmp"));
    // The root of the volume holding the work directory is the drive the space warnings name.
    const QString drive = QStorageInfo(work.path()).rootPath();
    struct Case {
        const char *what;
        QString source;
        QString destination;    // empty: the default
        QString tempDir;
        QString refused;        // the question answered No; every other one but the encryption question gets Yes
        QString box;            // the last box shown
        QString lastLogLine;    // empty: the log keeps what it had
    };
    // The first three cases end before the log is touched, so their lastLogLine is empty. The
    // others start the log and then abort without a footer.
    const Case cases[] = {
        {"blank source", QStringLiteral("   "), {}, tmp, {}, QStringLiteral("Please select or input the file to be repaired!"), {}},
        {"missing source", work.filePath(QStringLiteral("gone/missing.rar")), {}, tmp, {},
         QStringLiteral("'missing.rar' does not exist! Please select an existing file!"), {}},
        {"a directory as the source", work.filePath(QStringLiteral("folder.rar")), {}, tmp, {},
         QStringLiteral("'folder.rar' does not exist! Please select an existing file!"), {}},
        {"destination that cannot be made", archive, work.filePath(QStringLiteral("blocker/out")), tmp, {},
         QStringLiteral("Cannot create the directory '%1'!").arg(work.filePath(QStringLiteral("blocker/out"))),
         QStringLiteral("Abort repairing file 'small.rar'.")},
        {"no to the destination-space warning", huge, {}, tmp, QStringLiteral("Warning 3"),
         QStringLiteral("Warning 3: Free spaces on drive '%1' may not be enough for destination file '%2'! Still proceed?")
             .arg(drive, work.filePath(QStringLiteral("huge_recovered/"))),
         QStringLiteral("Abort repairing file 'huge.rar'.")},
        {"no to the temporary-space warning", huge, {}, tmp, QStringLiteral("Warning 7"),
         QStringLiteral("Warning 7: Free spaces on drive '%1' may not be enough for temporary files! Still proceed?").arg(drive),
         QStringLiteral("Abort repairing file 'huge.rar'.")},
        {"no to creating the temporary directory", archive, {}, missingTemp, QStringLiteral("Temporary directory"),
         QStringLiteral("Temporary directory '%1' does not exist! Create it now?").arg(missingTemp),
         QStringLiteral("Abort repairing file 'small.rar'.")},
    };
    TMainForm &window = Create();
    for (const auto &c : cases) {
        // Seeding the log with one line separates "untouched" from "started and then ended".
        window.txtRepairLog->setPlainText(QStringLiteral("earlier line"));
        window.txtSrcFile->setText(c.source);
        if (!c.destination.isEmpty()) window.txtDstFile->setText(c.destination);
        window.txtTempDir->setText(c.tempDir);
        messages.asked.clear();
        // Refusals match by prefix: "Warning 3" picks the destination-space warning and "Warning
        // 7" the temporary-space one. The encryption question always gets No.
        messages.answer = [&](const MessageRequest &request) {
            const bool refused = !c.refused.isEmpty() && request.text.startsWith(c.refused);
            return refused || request.text == kEncryptionQuestion ? kButtonNo : kButtonYes;
        };
        Click(window.btnRepair);
        ASSERT_FALSE(messages.asked.empty()) << c.what;
        // The last question recorded must be the expected box, so no later box may follow it.
        EXPECT_EQ(messages.asked.back().text, c.box) << c.what;
        const QStringList log = window.LogLines();
        if (c.lastLogLine.isEmpty()) {
            EXPECT_EQ(log, QStringList{QStringLiteral("earlier line")}) << c.what;
        } else {
            EXPECT_EQ(log.first(), QStringLiteral("Start repair process ...")) << c.what;
            EXPECT_EQ(log.last(), c.lastLogLine) << c.what;
            EXPECT_FALSE(log.contains(QStringLiteral("Repair process completes."))) << c.what << ": no footer";
        }
        EXPECT_FALSE(window.InRepair());
        EXPECT_TRUE(window.txtSrcFile->isEnabled());
    }
    // None of the early ends reaches the result window.
    EXPECT_EQ(messages.dialogsShown, 0);
    // Declining the temporary-directory question must leave the directory uncreated.
    EXPECT_FALSE(QFileInfo::exists(missingTemp)) << "No creates nothing";
}

// The engine reports an error through a blocking Information box, and it must not go on until that
// box closes.
TEST_F(MainWindow, TheEnginesErrorBoxHoldsTheEngineUntilClosed) {
    const QString archive = WriteArchive(QStringLiteral("vanishing.rar"), {fixture::PatternItem("v.txt", 30, 5)});
    TMainForm &window = Create();
    window.txtSrcFile->setText(archive);
    QStringList logWhileShown;
    // Deleting the source while the encryption question is answered lets the pre-checks pass and
    // then makes the engine's open fail. The log is copied while the error box is up.
    messages.answer = [&](const MessageRequest &request) {
        // The source goes after the checks, so that the engine cannot open it.
        if (request.text == kEncryptionQuestion) QFile::remove(archive);
        if (request.text.startsWith(QStringLiteral("Error 1: Cannot open the file to be repaired."))) {
            logWhileShown = window.LogLines();
        }
        return kButtonNo;
    };
    Click(window.btnRepair);

    const auto box = std::find_if(messages.asked.begin(), messages.asked.end(), [](const MessageRequest &request) {
        return request.text.startsWith(QStringLiteral("Error 1: Cannot open the file to be repaired."));
    });
    ASSERT_NE(box, messages.asked.end());
    EXPECT_EQ(box->kind, MessageKind::Information);
    ASSERT_FALSE(logWhileShown.isEmpty());
    // filter counts the lines containing the text, so exactly one error line must be there while
    // the box is shown.
    EXPECT_TRUE(logWhileShown.filter(QStringLiteral("Error 1: Cannot open the file to be repaired.")).size() == 1)
        << "the error line came just before the box";
    // With no footer yet while the box was up, the engine was waiting on the box.
    EXPECT_FALSE(logWhileShown.contains(QStringLiteral("Repair process completes."))) << "the engine waited for the box";
    EXPECT_TRUE(window.LogLines().contains(QStringLiteral("Repair process completes.")));
    // The final failure box names the whole path, not just the file name.
    EXPECT_EQ(messages.asked.back().text, QStringLiteral("Fail to repair file '%1'!").arg(archive));
}

// The test runs once with the desktop accepting the open and once with it refusing.
TEST_F(MainWindow, OpeningTheResultDirectory) {
    const QString archive = WriteArchive(QStringLiteral("open.rar"), {fixture::PatternItem("o.txt", 60, 6)});
    const QString destination = work.filePath(QStringLiteral("open_recovered/"));
    for (const bool desktopTakesIt : {true, false}) {
        TMainForm &window = Create();
        // desktopOpens decides whether the fixture's opener reports success.
        desktopOpens = desktopTakesIt;
        opened.clear();
        messages.asked.clear();
        window.txtSrcFile->setText(archive);
        Click(window.btnRepair);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], QUrl::fromLocalFile(destination));
        if (desktopTakesIt) {
            EXPECT_EQ(messages.asked.back().text, kEncryptionQuestion) << "no box after the encryption question";
        } else {
            EXPECT_EQ(messages.asked.back().kind, MessageKind::Error);
            // cleanPath drops the trailing slash, so ".../open_recovered/" is shown as
            // ".../open_recovered" in the second place.
            EXPECT_EQ(messages.asked.back().text, QStringLiteral("Cannot open the directory '%1'!\n\nThe result is in '%2'.")
                                                      .arg(destination, QDir::cleanPath(destination)));
        }
    }
    // form is the window the last loop step created. With its option cleared, nothing is opened.
    form->chkOpenFixed->setChecked(false);
    opened.clear();
    Click(form->btnRepair);
    EXPECT_TRUE(opened.empty()) << "not without the option";
}

// The test is skipped when the sample corpus is absent. It needs an archive from the corpus that
// is really encrypted.
TEST_F(MainWindow, AnEncryptedArchiveWithThePasswordAsked) {
    const auto corpus = fixture::CorpusDir();
    if (!corpus) GTEST_SKIP() << "sample corpus not found";
    const QString archive = work.filePath(QStringLiteral("locked.rar"));
    QFile::copy(QString::fromStdString((*corpus / "intact/rar4_encrypted.rar").string()), archive);
    TMainForm &window = Create();
    window.txtSrcFile->setText(archive);
    // Every box gets Yes, and messages.password is what the password dialog returns.
    messages.answer = [](const MessageRequest &) { return kButtonYes; };
    messages.password = QStringLiteral("password");
    Click(window.btnRepair);
    EXPECT_EQ(messages.passwordQuestions, 1);
    EXPECT_TRUE(window.chkEncrypted->isChecked());
    EXPECT_EQ(window.txtPassword->text(), QStringLiteral("password"));
    std::map<QString, QString> status;
    // Each row is keyed by its name (column 1) and maps to its status (column 5).
    for (const auto &row : resultRows) status[row[1]] = row[5];
    EXPECT_EQ(status[QStringLiteral("b.txt")], QStringLiteral("Fully recoverable")) << "the password reached the engine";
}

// Switches start with "-" or "/", may be combined, and ignore letter case. In the cases, E alone
// sets the exit after the repair, and with a source given, O alone sets the open-output box.
TEST_F(MainWindow, TheCommandLine) {
    const QString archive = WriteArchive(QStringLiteral("cmd.rar"), {fixture::PatternItem("x.txt", 40, 3)});
    struct Case {
        QStringList switches;
        bool storedOpenFixed;
        bool openFixed, exitAfter;
    };
    const Case cases[] = {
        {{"-E", "/o"}, false, true, true},
        {{"-OE"}, false, true, true},
        {{"/eo"}, false, true, true},
        {{"-E"}, true, false, true},  // without O the box is cleared, whatever the setting said
        {{}, true, false, false},
    };
    for (const auto &c : cases) {
        const std::string what = c.switches.join(u' ').toStdString();
        // The previous window is destroyed before the setting is written. Its destruction saves
        // settings and would otherwise overwrite the stored OpenFixed value.
        form.reset();
        store->WriteBool(MiscKey(AppBaseName()), QStringLiteral("OpenFixed"), c.storedOpenFixed);
        messages.dialogsShown = 0;
        opened.clear();
        Create(c.switches + QStringList{archive});
        EXPECT_EQ(exitAfterCommandLine, c.exitAfter) << what;
        EXPECT_EQ(form->chkOpenFixed->isChecked(), c.openFixed) << what;
        EXPECT_EQ(opened.size(), c.openFixed ? 1u : 0u) << what << ": the output directory is opened only with O";
        // Even when the program ends afterwards, the result window is shown first.
        EXPECT_EQ(messages.dialogsShown, 1) << what << ": the result was shown before the end";
    }
    EXPECT_TRUE(QFile::exists(work.filePath(QStringLiteral("cmd_recovered/x.txt"))));

    // A switch with no file gives an error box naming an empty path, and no exit.
    Create({QStringLiteral("-O")});
    EXPECT_FALSE(exitAfterCommandLine);
    EXPECT_EQ(messages.asked.back().text, QStringLiteral("Cannot open file ''!"));
    EXPECT_EQ(messages.asked.back().kind, MessageKind::Error);
}

// The expected texts are read from the German language file itself, section MainForm or
// MainFormHint, so the test does not repeat any translation.
TEST_F(MainWindow, ALanguageChangeReappliesTheTexts) {
    TMainForm &window = Create();
    EXPECT_EQ(window.btnRepair->text(), QStringLiteral("&Start Repair"));
    const IniFile german(QStringLiteral(ZEKO_LANGUAGE_DIR "/ZEKO_DEU.ini"));
    window.cmbLang->setCurrentIndex(window.cmbLang->findData(QStringLiteral("DEU")));
    EXPECT_EQ(window.btnRepair->text(), german.ReadString(QStringLiteral("MainForm"), QStringLiteral("SStartRepairCaption"), {}));
    EXPECT_EQ(window.chkFastRecovery->text(), german.ReadString(QStringLiteral("MainForm"), QStringLiteral("SFastRecovery"), {}));
    EXPECT_EQ(window.btnRepairTab->toolTip(), german.ReadString(QStringLiteral("MainFormHint"), QStringLiteral("SbtnRepairTabHint"), {}));
    EXPECT_EQ(AppLang().CurLangInfo().LangStr, QStringLiteral("DEU"));
    // Destroying the window writes the Language setting.
    form.reset();  // saves the settings
    EXPECT_EQ(store->ReadString(MiscKey(AppBaseName()), QStringLiteral("Language"), {}), QStringLiteral("DEU"));
    // The current language is process-wide, so it is put back to the first entry for the tests
    // that follow.
    AppLang().SetCurLangInfo(LangInfoArray()[0]);
}

// An Arabic selection flips the layout direction of both the application and the window. Switching
// on to German flips it back.
TEST_F(MainWindow, ARightToLeftLanguageTurnsTheWindowsAndBack) {
    TMainForm &window = Create();
    EXPECT_EQ(window.layoutDirection(), Qt::LeftToRight);
    const QString english = window.btnRepair->text();
    window.cmbLang->setCurrentIndex(window.cmbLang->findData(QStringLiteral("ARA")));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
    const IniFile arabic(QStringLiteral(ZEKO_LANGUAGE_DIR "/ZEKO_ARA.ini"));
    EXPECT_EQ(window.btnRepair->text(), arabic.ReadString(QStringLiteral("MainForm"), QStringLiteral("SStartRepairCaption"), {}));
    EXPECT_NE(window.btnRepair->text(), english);
    window.cmbLang->setCurrentIndex(window.cmbLang->findData(QStringLiteral("DEU")));
    EXPECT_EQ(window.layoutDirection(), Qt::LeftToRight) << "without a restart";
    // Both the language and the application's layout direction are process-wide, so both are
    // restored.
    AppLang().SetCurLangInfo(LangInfoArray()[0]);
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(MainWindow, ALanguageSwitchDuringARepair) {
    const QString archive = WriteArchive(QStringLiteral("switch.rar"), {fixture::PatternItem("s.txt", 300, 9)});
    const IniFile german(QStringLiteral(ZEKO_LANGUAGE_DIR "/ZEKO_DEU.ini"));
    const auto germanText = [&german](const char *key) {
        return german.ReadString(QStringLiteral("MainForm"), QLatin1String(key), {});
    };
    TMainForm &window = Create();
    window.txtSrcFile->setText(archive);
    QString captionDuring, stageDuring;
    // A line of the scan, the first stage.
    WhenLogShows(window, QStringLiteral("Start processing file (No.1) ..."), [&] {
        window.cmbLang->setCurrentIndex(window.cmbLang->findData(QStringLiteral("DEU")));
        captionDuring = window.btnRepair->text();
        stageDuring = window.labStage->text();
    });
    Click(window.btnRepair);
    EXPECT_EQ(captionDuring, germanText("SStopRepairCaption")) << "the stop caption, in German";
    // The stage label is re-rendered in German with stage number 1, the stage the repair was in.
    EXPECT_EQ(stageDuring, FormatText(germanText("SRepairStage"), {quint64{1}})) << "the stage it was in";
    EXPECT_EQ(window.btnRepair->text(), germanText("SStartRepairCaption"));
    EXPECT_EQ(window.labProgress->text(), FormatText(germanText("SGaugePercentCompleted"), {quint64{100}}));
    EXPECT_EQ(messages.dialogsShown, 1) << "the repair went on to its result";
    AppLang().SetCurLangInfo(LangInfoArray()[0]);
}

// A window starts with the box checked and an old password. The answers then decide the box, the
// password and whether the password field is enabled.
TEST_F(MainWindow, TheEncryptionQuestion) {
    const QString archive = WriteArchive(QStringLiteral("plain.rar"), {fixture::PatternItem("p.txt", 50, 10)});
    struct Case {
        const char *what;
        MessageButton answer;
        // messages.password is handed back by the password dialog, or the dialog is cancelled when
        // it is empty.
        std::optional<QString> password;  // none: the password dialog is cancelled
        bool encrypted;
        QString passwordAfter;
    };
    const Case cases[] = {
        {"No", kButtonNo, QStringLiteral("unused"), false, {}},
        {"Yes, then Cancel in the password dialog", kButtonYes, std::nullopt, false, {}},
        {"Yes, then a password", kButtonYes, QStringLiteral("pw"), true, QStringLiteral("pw")},
    };
    for (const auto &c : cases) {
        TMainForm &window = Create();
        window.chkEncrypted->setChecked(true);
        window.txtPassword->setText(QStringLiteral("from before"));
        window.txtSrcFile->setText(archive);
        messages.passwordQuestions = 0;
        messages.password = c.password;
        // Only the encryption question follows the case. Every other box gets No.
        messages.answer = [&c](const MessageRequest &request) { return request.text == kEncryptionQuestion ? c.answer : kButtonNo; };
        Click(window.btnRepair);
        // The password dialog opens only after Yes.
        EXPECT_EQ(messages.passwordQuestions, c.answer == kButtonYes ? 1 : 0) << c.what;
        EXPECT_EQ(window.chkEncrypted->isChecked(), c.encrypted) << c.what;
        EXPECT_EQ(window.txtPassword->text(), c.passwordAfter) << c.what;
        EXPECT_EQ(window.txtPassword->isEnabled(), c.encrypted) << c.what;
    }
}

// A stored Encrypted flag and a stored password meet the default options. The test then reads the
// record the engine receives and the settings saved on close.
TEST_F(MainWindow, OptionsAndSettingsMeet) {
    store->WriteBool(MiscKey(AppBaseName()), QStringLiteral("Encrypted"), true);
    vault.stored = QStringLiteral("kept");
    TMainForm &window = Create();
    EXPECT_TRUE(window.chkRecreateMainHead->isChecked());
    EXPECT_TRUE(window.chkOpenFixed->isChecked());
    EXPECT_EQ(window.txtBufSize->value(), 512);
    EXPECT_EQ(window.txtPassword->text(), QStringLiteral("kept"));
    EXPECT_EQ(window.txtPassword->isEnabled(), window.chkEncrypted->isChecked());
    window.chkEncrypted->setChecked(false);
    EXPECT_FALSE(window.txtPassword->isEnabled());
    window.chkFastRecovery->setChecked(true);
    window.txtPassword->setText(QStringLiteral("typed"));

    // The record starts zeroed, and GetRepairOptionsStruct fills it from the controls.
    TOptionsStruct options{};
    window.GetRepairOptionsStruct(&options);
    // The record is packed: copy each field out before comparing it.
    EXPECT_EQ(uint16_t{options.wLangID}, 1033);
    EXPECT_EQ(ZekoBool{options.bFastRecovery}, ZEKO_TRUE);
    EXPECT_EQ(ZekoBool{options.bRecreateMainHead}, ZEKO_TRUE);
    EXPECT_EQ(ZekoBool{options.bEncrypted}, ZEKO_FALSE);
    // The typed password goes into the record even with the box unchecked.
    EXPECT_EQ(QString::fromUtf16(options.lpPassword), QStringLiteral("typed")) << "the password goes also when unchecked";
    EXPECT_EQ(QString::fromUtf16(options.lpTempDir), work.filePath(QStringLiteral("tmp")));

    // Destroying the window puts the typed password into the vault and the options into the store.
    form.reset();
    EXPECT_EQ(vault.stored, QStringLiteral("typed"));
    EXPECT_TRUE(store->ReadBool(MiscKey(AppBaseName()), QStringLiteral("FastRecovery"), false));
}

TEST_F(MainWindow, SourceBoxDestinationAndDrops) {
    TMainForm &window = Create();
    // Only the last extension is dropped: "archive.part1.rar" gives "archive.part1_recovered/". A
    // name with no extension is kept whole, and a dot in a directory name such as v1.2 is left
    // alone.
    const std::pair<const char *, const char *> destinations[] = {
        {"/data/archive.part1.rar", "/data/archive.part1_recovered/"},
        {"/data/archive", "/data/archive_recovered/"},
        {"/data/v1.2/backup", "/data/v1.2/backup_recovered/"},
    };
    for (const auto &[source, destination] : destinations) {
        window.txtSrcFile->setText(QString::fromLatin1(source));
        EXPECT_EQ(window.txtDstFile->text(), QString::fromLatin1(destination));
    }
    window.txtSrcFile->clear();
    EXPECT_EQ(window.txtDstFile->text(), QStringLiteral("/data/v1.2/backup_recovered/")) << "emptying keeps it";

    // Drops as the file manager delivers them: enter, then drop, on the box.
    const auto drop = [&window](const QMimeData &data) {
        const QPoint centre = window.txtSrcFile->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.txtSrcFile, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.txtSrcFile, &dropped);
        return dropped.isAccepted();
    };
    QMimeData files;
    // Two files are dropped, and only the first is taken.
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/x/first.rar")), QUrl::fromLocalFile(QStringLiteral("/x/second.rar"))});
    EXPECT_TRUE(drop(files));
    EXPECT_EQ(window.txtSrcFile->text(), QStringLiteral("/x/first.rar")) << "the first of the files";
    EXPECT_EQ(window.txtDstFile->text(), QStringLiteral("/x/first_recovered/"));
    QMimeData words;
    // Plain text is refused at the enter step, and the source stays as it was.
    words.setText(QStringLiteral("/x/typed.rar"));
    EXPECT_FALSE(drop(words)) << "only files are taken";
    EXPECT_EQ(window.txtSrcFile->text(), QStringLiteral("/x/first.rar"));
}

// ReportModel cuts a flat list into rows of N cells, with the first row as the header. Worked
// example: 37 cells in rows of 6 give a header of cells 0 to 5, five data rows of cells 6 to 35,
// and cell 36 left over.
TEST(ResultWindow, RowsComeFromTheReportWhole) {
    QStringList reports;
    for (int i = 0; i < 37; ++i) reports << QString::number(i);
    ReportModel model(reports, 6, nullptr);
    EXPECT_EQ(model.rowCount(), 5) << "the extra cell makes no row";
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("2"));
    // Row 4, column 5 is cell 6 + 4×6 + 5 = 35.
    EXPECT_EQ(model.index(4, 5).data().toString(), QStringLiteral("35"));
    ReportModel noColumns(reports, 0, nullptr);
    // With zero columns there are no rows at all.
    EXPECT_EQ(noColumns.rowCount(), 0);
    QStringList six(reports.mid(0, 36));
    // 36 cells give six rows of 6, and the header takes one of them.
    EXPECT_EQ(ReportModel(six, 6, nullptr).rowCount(), 5);
}

TEST_F(MainWindow, PagesAndTheFooter) {
    TMainForm &window = Create();
    // The main tab index is one more than the page index, as Options shows: tab 3, page 2.
    EXPECT_EQ(window.GetActiveMainTabIndex(), 1);
    Click(window.btnOptionsTab);
    EXPECT_EQ(window.GetActiveMainTabIndex(), 3);
    EXPECT_EQ(window.Pages->currentIndex(), 2);
    // The footer buttons are only visible on pages that have a footer.
    EXPECT_TRUE(window.btnHelp->isVisible());
    EXPECT_FALSE(window.btnFacebook->isVisible());
    Click(window.btnAdvOptionsSubTab);
    EXPECT_EQ(window.GetActiveSubTabIndex(), 2);
    Click(window.btnAboutTab);
    EXPECT_EQ(window.Pages->currentIndex(), 3);
    EXPECT_FALSE(window.btnHelp->isVisible()) << "the About page has no footer";
    Click(window.btnRepairTab);
    EXPECT_EQ(window.Pages->currentIndex(), 0);
    EXPECT_TRUE(window.btnFacebook->isVisible());
    EXPECT_TRUE(window.btnFeedback->isVisible());
    Click(window.btnOptionsTab);
    // The options page remembers its sub-page. Advanced, sub-tab 2, is page 1.
    EXPECT_EQ(window.OptionsPages->currentIndex(), 1) << "the sub-page chosen before comes back";
}

// The tracking code and the support address are stored before Create, so the window reads them.
TEST_F(MainWindow, TheAboutPageAndTheVendorsLinks) {
    const QString key = MiscKey(AppBaseName());
    store->WriteString(key, QStringLiteral("TrackingCode"), QStringLiteral("tc1"));
    store->WriteString(key, QStringLiteral("SupportEmail"), QStringLiteral("<b>help</b>@x.example?attach=/etc/passwd"));
    TMainForm &window = Create();
    Click(window.btnAboutTab);
    EXPECT_FALSE(window.labIcon->pixmap().isNull()) << "the program icon is drawn";
    EXPECT_FALSE(window.imgLogo->icon().pixmap(200, 56).isNull()) << "the vendor logo is drawn";
    EXPECT_EQ(window.labVersion->text(), ProgramVersion());
    EXPECT_EQ(window.labSupportEmailPrompt->text(), QStringLiteral("Support E-Mail:"));
    // The address is shown literally, markup included.
    EXPECT_EQ(test::ShownText(window.labSupportEmail), QStringLiteral("<b>help</b>@x.example?attach=/etc/passwd"));

    const QString site = QStringLiteral("https://www.quorvane.example");
    struct Link {
        const char *what;
        std::function<void()> use;
        QString expected;
    };
    // Each link must open exactly one URL, compared fully encoded. In the mail address, the angle
    // brackets and "?" are percent-encoded into the path.
    const Link links[] = {
        {"the logo", [&] { Click(window.imgLogo); }, site + QStringLiteral("/?utm_source=tc1")},
        {"the header's image button", [&] { Click(window.btnFacebookImage); },
         site + QStringLiteral("/socialmedia/facebook.htm?utm_source=tc1")},
        {"the support e-mail", [&] { emit window.labSupportEmail->linkActivated(QStringLiteral("#")); },
         QStringLiteral("mailto:%3Cb%3Ehelp%3C/b%3E@x.example%3Fattach=/etc/passwd")},
    };
    for (const auto &link : links) {
        opened.clear();
        link.use();
        ASSERT_EQ(opened.size(), 1u) << link.what;
        EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), link.expected) << link.what;
    }
    // opened[0] is the mail link from the last loop step. It carries no query.
    EXPECT_FALSE(opened[0].hasQuery()) << "nothing in the address becomes part of the mail";

    window.cmbLang->setCurrentIndex(window.cmbLang->findData(QStringLiteral("DEU")));
    opened.clear();
    Click(window.imgLogo);
    ASSERT_EQ(opened.size(), 1u);
    // After switching to German, the logo's link gains "/de", while the image button's link stays
    // the same.
    EXPECT_EQ(opened[0].toString(), site + QStringLiteral("/de/?utm_source=tc1")) << "the logo's link is localized";
    opened.clear();
    Click(window.btnFacebookImage);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), site + QStringLiteral("/socialmedia/facebook.htm?utm_source=tc1")) << "this one is not";
    AppLang().SetCurLangInfo(LangInfoArray()[0]);
}

TEST_F(MainWindow, F1OpensTheHelpPageInTheMainAndTheResultWindow) {
    // The help file is looked up under res/Help in the work directory, named after the program
    // with "_ENU".
    const QString help = work.filePath(QStringLiteral("res/Help/") + AppBaseName() + QStringLiteral("_ENU.html"));
    QDir(work.path()).mkpath(QStringLiteral("res/Help"));
    test::WriteText(help, "<html>help</html>");
    TMainForm &window = Create();
    TMsgForm result(&window, QStringLiteral("3 item(s) recovered"), {}, 0);
    for (QWidget *shown : std::initializer_list<QWidget *>{&window, &result}) {
        shown->show();
        // Each window is made active before F1 is sent, so the key reaches that window.
        QApplication::setActiveWindow(shown);
        opened.clear();
        QTest::keyClick(shown, Qt::Key_F1);
        ASSERT_EQ(opened.size(), 1u) << shown->metaObject()->className();
        EXPECT_EQ(opened[0], QUrl::fromLocalFile(help));
    }
}

namespace {

// How many pixels of an image are clearly green and how many clearly red.
std::pair<int, int> GreenAndRed(const QImage &image) {
    // A pixel counts toward a colour only when that channel leads the other by more than 60. For
    // example, (200, 100, 50) counts as red, while (100, 150, 100) counts as neither.
    int green = 0, red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            green += c.green() > c.red() + 60;
            red += c.red() > c.green() + 60;
        }
    }
    return {green, red};
}

}  // namespace

TEST_F(MainWindow, TheRepairButtonHasAStartAndAStopFace) {
    const QString archive = WriteArchive(QStringLiteral("face.rar"), {fixture::PatternItem("f.txt", 90, 8)});
    TMainForm &window = Create();
    window.txtSrcFile->setText(archive);
    // The idle face is grabbed before the click, and the running face from inside the hook while
    // the engine runs.
    const QImage idle = window.btnRepair->grab().toImage();
    const auto iconImage = [&window] { return window.btnRepair->icon().pixmap(22, 22).toImage(); };
    const QImage idleIcon = iconImage();
    QImage running, runningIcon;
    WhenLogShows(window, kFirstEngineLine, [&] {
        running = window.btnRepair->grab().toImage();
        runningIcon = iconImage();
    });
    Click(window.btnRepair);

    const auto [idleGreen, idleRed] = GreenAndRed(idle);
    const auto [runningGreen, runningRed] = GreenAndRed(running);
    // max(..., 1) means a face with no pixels of the other colour still needs more than ten pixels
    // of its own.
    EXPECT_GT(idleGreen, 10 * std::max(idleRed, 1)) << "the start face is green";
    EXPECT_GT(runningRed, 10 * std::max(runningGreen, 1)) << "the stop face is red";
    EXPECT_FALSE(idleIcon.isNull());
    EXPECT_FALSE(runningIcon.isNull());
    EXPECT_NE(idleIcon, runningIcon) << "each face has its own icon";
    // After the repair, the idle icon must come back exactly as it was.
    EXPECT_EQ(iconImage(), idleIcon) << "the start face comes back";
    const auto [afterGreen, afterRed] = GreenAndRed(window.btnRepair->grab().toImage());
    EXPECT_GT(afterGreen, 10 * std::max(afterRed, 1));
}
