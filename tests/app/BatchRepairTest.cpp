// The Batch Repair page driven as a user would: the list and its operations, whole batches with
// skips, refusals, failures and stops, the questions answered for all, the progress and the
// summary.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStorageInfo>
#include <QToolButton>
#include <QTreeWidget>

#include "DragEdit.h"
#include "IniFile.h"
#include "MainWindowFixture.h"
#include "ProgramFormat.h"

using namespace zeko::app;
using namespace zeko::app::test;

namespace {

// The full question serves as a prefix for Answer and TimesAsked, which match by the start of the
// text.
const QString kBatchStopQuestion =
    QStringLiteral("The batch repair process is still in progress. Are you sure to abort it?");
// Asked once per batch, before any entry starts; kEncryptionQuestion is the single-archive
// counterpart.
const QString kBatchEncryptionQuestion = QStringLiteral(
    "Are all the corrupt RAR archives in the batch encrypted with the same password? If you are not sure or don't "
    "know, then select 'No'.");

// Builds on the MainWindow fixture, which provides the work directory, the recorded messages, the
// settings store and the window.
class BatchRepair : public MainWindow {
protected:
    QString Archive(const QString &name) {
        // The inner file name embeds the archive's name. For example, "first.rar" yields
        // "inner/first.rar.txt", which later checks look for in the output directory.
        return WriteArchive(name, {fixture::PatternItem("inner/" + name.toStdString() + ".txt", 900, 3),
                                   fixture::PatternItem("second.bin", 300, 5)});
    }

    // A sparse source larger than the free space, so that the space warnings come for it.
    QString TooLarge(const QString &name) {
        const QString path = work.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // The size is twice the free space plus 1 GiB. For example, with 10 GiB free the file
        // becomes 21 GiB. Such a source fails every free-space check whatever the machine has.
        file.resize(QStorageInfo(work.path()).bytesAvailable() * 2 + (qint64{1} << 30));
        return path;
    }

    TMainForm &CreateWithList(const QStringList &files) {
        // The list lives on the Batch Repair page, so that tab is opened before adding files.
        TMainForm &window = Create();
        Click(window.btnBatchRepairTab);
        for (const QString &file : files) window.AddFileToList(file);
        return window;
    }

    static QStringList Statuses(const TMainForm &window) {
        QStringList statuses;
        // Column 2 holds each entry's status text.
        for (int i = 0; i < window.FileList->topLevelItemCount(); ++i) statuses << window.FileList->topLevelItem(i)->text(2);
        return statuses;
    }

    int TimesAsked(const QString &prefix) const {
        const auto texts = messages.Texts();
        // Counts every recorded question whose text starts with the prefix, including repeats.
        return static_cast<int>(std::count_if(texts.begin(), texts.end(), [&](const QString &t) { return t.startsWith(prefix); }));
    }

    // Answers by the beginning of the question; everything else No.
    void Answer(std::vector<std::pair<QString, MessageButton>> answers) {
        // The answers are copied into the handler. The first matching prefix wins, so a more
        // specific prefix must come before a shorter one that also matches.
        messages.answer = [answers](const MessageRequest &request) {
            for (const auto &[prefix, button] : answers) {
                if (request.text.startsWith(prefix)) return button;
            }
            return kButtonNo;
        };
    }

    // The end of every batch that ran: its footer, the closing line and the summary.
    static void ExpectBatchEnd(const QStringList &log, int successful) {
        // The last six lines must exist before they are indexed from the end. From the end, they
        // are the summary, a separator, the closing line, a separator and the time line.
        ASSERT_GE(log.size(), 6);
        const QString summary = QStringLiteral("%1 file(s) repaired successfully.").arg(successful);
        EXPECT_EQ(log.last(), summary);
        EXPECT_EQ(log[log.size() - 2], Separator());
        EXPECT_EQ(log[log.size() - 3], QStringLiteral("Batch repair process completes."));
        EXPECT_EQ(log[log.size() - 4], Separator());
        // Expects zero days, hours and minutes, so the batch must finish within a minute.
        EXPECT_TRUE(log[log.size() - 5].startsWith(QStringLiteral("Batch repair consumed time: 0 day(s) 0 hour(s) 0 minute(s) ")))
            << log[log.size() - 5].toStdString();
    }
};

}  // namespace

TEST_F(BatchRepair, ThreeArchivesWithTheSecondSkipped) {
    const QString first = Archive(QStringLiteral("first.rar")), third = Archive(QStringLiteral("third.rar"));
    const QString huge = TooLarge(QStringLiteral("huge.rar"));
    TMainForm &window = CreateWithList({first, huge, third});
    EXPECT_EQ(Statuses(window), (QStringList{"Not Repaired", "Not Repaired", "Not Repaired"}));
    // Column 1 shows the destination: the source's name without extension plus "_recovered/".
    EXPECT_EQ(window.FileList->topLevelItem(1)->text(1), work.filePath(QStringLiteral("huge_recovered/")));
    // A No to the first free-space warning skips the huge entry.
    Answer({{QStringLiteral("Warning 3"), kButtonNo}});
    std::vector<int> gaugeChanges;
    QObject::connect(window.BatchGauge, &QProgressBar::valueChanged, [&](int value) { gaugeChanges.push_back(value); });
    std::vector<int> gaugeAtEntry;  // the overall gauge as each entry begins or is skipped
    bool singleStartEnabled = true;
    QObject::connect(window.txtRepairLog, &QPlainTextEdit::textChanged, [&] {
        const QString last = window.txtRepairLog->document()->lastBlock().text();
        // Samples the overall gauge when each entry starts or is skipped, and checks that the
        // single Repair button stays disabled meanwhile.
        if (last == QStringLiteral("Start repair process ...") || last.startsWith(QStringLiteral("Skip repairing"))) {
            gaugeAtEntry.push_back(window.BatchGauge->value());
            singleStartEnabled = singleStartEnabled && window.btnRepair->isEnabled();
        }
    });
    Click(window.btnRepairFiles);

    EXPECT_EQ(Statuses(window), (QStringList{"Successful", "Skipped", "Successful"}));
    // The second entry is skipped, so the third starts at the same 33 the first finished with (1
    // of 3 done). The gauge then jumps to 100 when the batch ends.
    EXPECT_EQ(gaugeAtEntry, (std::vector<int>{0, 33, 33}));
    EXPECT_EQ(gaugeChanges, (std::vector<int>{33, 100})) << "the skip moves nothing";
    EXPECT_EQ(window.labBatchProgress->text(), QStringLiteral("100% completed"));
    EXPECT_FALSE(singleStartEnabled) << "the single start button is disabled during the batch";
    EXPECT_TRUE(window.btnRepair->isEnabled());
    EXPECT_EQ(window.btnRepairFiles->text(), QStringLiteral("&Start Repair"));
    EXPECT_FALSE(window.InBatchRepair());
    EXPECT_EQ(TimesAsked(kBatchEncryptionQuestion), 1);
    // The batch-wide answer stands in for each archive's own encryption question.
    EXPECT_EQ(TimesAsked(kEncryptionQuestion), 0) << "no archive of the batch asks on its own";
    EXPECT_EQ(messages.dialogsShown, 0) << "no result window in a batch";
    EXPECT_EQ(messages.asked.back().text, QStringLiteral("2 file(s) repaired successfully."));
    EXPECT_EQ(messages.asked.back().kind, MessageKind::Information);
    EXPECT_TRUE(QFile::exists(work.filePath(QStringLiteral("first_recovered/inner/first.rar.txt"))));
    EXPECT_TRUE(QFile::exists(work.filePath(QStringLiteral("third_recovered/second.bin"))));
    // The Repair page's stage label ends on the last entry's final stage.
    EXPECT_EQ(window.labStage->text(), QStringLiteral("Stage 3 of 3 : ")) << "the Repair page followed the entries";
    EXPECT_TRUE(TempDirIsEmpty());

    const QStringList log = window.LogLines();
    EXPECT_EQ(log.mid(0, 6), (QStringList{"Start batch repair process ...", Separator(), "Total file(s) to be repaired: 3.",
                                          Separator(), "", "Start repair process ..."}));
    // Finds the skip line, whose surrounding lines are checked next.
    const qsizetype skip = log.indexOf(QStringLiteral("Skip repairing file 'huge.rar'."));
    ASSERT_GT(skip, 0);
    // A skip is framed by separators and followed by a blank line, like a full entry.
    EXPECT_EQ(log.mid(skip - 1, 4), (QStringList{Separator(), "Skip repairing file 'huge.rar'.", Separator(), ""}));
    EXPECT_EQ(log.filter(QStringLiteral("have been recovered successfully!")),
              (QStringList{"2 item(s) in 'first.rar' have been recovered successfully!",
                           "2 item(s) in 'third.rar' have been recovered successfully!"}));
    EXPECT_EQ(log.count(QStringLiteral("Repair process completes.")), 2);
    ExpectBatchEnd(log, 2);
}

TEST_F(BatchRepair, CancelAtAQuestionEndsTheBatchAfterAFailure) {
    const QString good = Archive(QStringLiteral("good.rar")), later = Archive(QStringLiteral("later.rar"));
    const QString junk = work.filePath(QStringLiteral("junk.rar"));
    // 4096 bytes of 'j' hold no archive, so this entry fails instead of being skipped.
    test::WriteText(junk, QByteArray(4096, 'j'));
    const QString huge = TooLarge(QStringLiteral("huge.rar"));
    TMainForm &window = CreateWithList({good, junk, huge, later});
    // Cancel at the huge entry's warning aborts it and ends the whole batch. The entry after it
    // stays "Not Repaired".
    Answer({{QStringLiteral("Warning 3"), kButtonCancel}});
    Click(window.btnRepairFiles);

    EXPECT_EQ(Statuses(window), (QStringList{"Successful", "Failed", "Aborted", "Not Repaired"}));
    const QStringList log = window.LogLines();
    EXPECT_TRUE(log.contains(QStringLiteral("Fail to repair file '%1'!").arg(junk)));
    const qsizetype abort = log.indexOf(QStringLiteral("Abort repairing file 'huge.rar'."));
    ASSERT_GT(abort, 0);
    EXPECT_EQ(log.mid(abort - 1, 4), (QStringList{Separator(), "Abort repairing file 'huge.rar'.", Separator(), ""}));
    // The later entry never started, so its opening line is absent.
    EXPECT_FALSE(log.contains(QStringLiteral("File to be repaired: '%1'; File size: 0 bytes").arg(later)));
    // The overall gauge still reaches 100 when the batch ends early.
    EXPECT_EQ(window.BatchGauge->value(), 100);
    ExpectBatchEnd(log, 1);
    EXPECT_EQ(messages.asked.back().text, QStringLiteral("1 file(s) repaired successfully."));
    // No destination directory is made for an entry that never started.
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("later_recovered"))));
}

TEST_F(BatchRepair, NoToAllAtTheTemporarySpaceWarning) {
    const QString big1 = TooLarge(QStringLiteral("big1.rar")), big2 = TooLarge(QStringLiteral("big2.rar"));
    const QString fits = Archive(QStringLiteral("fits.rar"));
    TMainForm &window = CreateWithList({big1, fits, big2});
    // At big1, both warnings are asked. Yes to All then covers Warning 3, and No to All covers
    // Warning 7 for big2. Both big entries are skipped while the one that fits is repaired.
    Answer({{QStringLiteral("Warning 3"), kButtonYesToAll}, {QStringLiteral("Warning 7"), kButtonNoToAll}});
    Click(window.btnRepairFiles);

    EXPECT_EQ(Statuses(window), (QStringList{"Skipped", "Successful", "Skipped"}));
    EXPECT_EQ(TimesAsked(QStringLiteral("Warning 3")), 1) << "Yes to All answers the later ones";
    EXPECT_EQ(TimesAsked(QStringLiteral("Warning 7")), 1) << "No to All answers the later ones";
    const auto warning = std::find_if(messages.asked.begin(), messages.asked.end(), [](const MessageRequest &r) {
        return r.text.startsWith(QStringLiteral("Warning 7"));
    });
    // The temporary-space warning offers all five buttons.
    EXPECT_EQ(warning->buttons, kButtonYes | kButtonNo | kButtonCancel | kButtonNoToAll | kButtonYesToAll);
    EXPECT_EQ(window.LogLines().filter(QStringLiteral("Skip repairing file")),
              (QStringList{"Skip repairing file 'big1.rar'.", "Skip repairing file 'big2.rar'."}));
    ExpectBatchEnd(window.LogLines(), 1);
}

TEST_F(BatchRepair, AStopDuringTheLastEntry) {
    const QString small = Archive(QStringLiteral("small.rar"));
    // The big source keeps the engine busy long enough for a stop to land inside its entry.
    const QString big = BigSparseSource();
    TMainForm &window = CreateWithList({small, big});
    Answer({{kBatchStopQuestion, kButtonYes}});
    // The stop comes while the engine scans the big archive.
    bool stopped = false;
    QObject::connect(window.txtRepairLog, &QPlainTextEdit::textChanged, &window, [&] {
        if (stopped || window.txtRepairLog->document()->lastBlock().text() != kFirstEngineLine) return;
        // kFirstEngineLine also appears for the small entry. The big entry's output line proves
        // the stop hits the last entry.
        if (!window.LogLines().contains(QStringLiteral("Output fixed file as: '%1'").arg(work.filePath("big_recovered/")))) return;
        stopped = true;
        // During a batch, the Start button acts as Stop and raises the stop question, answered Yes
        // above.
        Click(window.btnRepairFiles);
    });
    Click(window.btnRepairFiles);

    ASSERT_TRUE(stopped);
    EXPECT_EQ(Statuses(window), (QStringList{"Successful", "Aborted"}));
    const QStringList log = window.LogLines();
    // The stopped entry logs one abort line, and the batch still writes its end and summary.
    EXPECT_EQ(log.count(QStringLiteral("User aborts the repair process.")), 1);
    ExpectBatchEnd(log, 1);
    EXPECT_EQ(messages.asked.back().text, QStringLiteral("1 file(s) repaired successfully."));
    EXPECT_EQ(TimesAsked(kBatchStopQuestion), 1);
    EXPECT_TRUE(TempDirIsEmpty());
    EXPECT_FALSE(window.InRepair());
}

TEST_F(BatchRepair, ADestinationThatCannotBeCreatedIsSkippedQuietly) {
    const QString blocked = Archive(QStringLiteral("blocked.rar")), open = Archive(QStringLiteral("open.rar"));
    // A regular file occupies the destination path, so no directory can be created there. The
    // entry is skipped with no error message, and the file stays unchanged.
    test::WriteText(work.filePath(QStringLiteral("blocked_recovered")), "the user's file");
    TMainForm &window = CreateWithList({blocked, open});
    Click(window.btnRepairFiles);

    EXPECT_EQ(Statuses(window), (QStringList{"Skipped", "Successful"}));
    EXPECT_TRUE(window.LogLines().contains(QStringLiteral("Skip repairing file 'blocked.rar'.")));
    for (const MessageRequest &request : messages.asked) EXPECT_NE(request.kind, MessageKind::Error) << request.text.toStdString();
    QFile kept(work.filePath(QStringLiteral("blocked_recovered")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the user's file"));
}

TEST_F(BatchRepair, BeforeTheBatchStarts) {
    // An empty list is refused before anything is logged.
    TMainForm &window = CreateWithList({});
    window.txtRepairLog->setPlainText(QStringLiteral("earlier line"));
    Click(window.btnRepairFiles);
    EXPECT_EQ(messages.Texts(), std::vector<QString>{QStringLiteral("Please add files to the list first!")});

    window.AddFileToList(Archive(QStringLiteral("one.rar")));
    const QString missingTemp = work.filePath(QStringLiteral("no-tmp"));
    window.txtTempDir->setText(missingTemp);
    // Clears the recorded questions so Texts shows only those of the next start.
    messages.asked.clear();
    // The default answer, No, declines creating the directory. The batch then aborts, adds one
    // line to the existing log and leaves the status as it was.
    Click(window.btnRepairFiles);  // No to creating the temporary directory
    EXPECT_EQ(messages.Texts(), std::vector<QString>{QStringLiteral("Temporary directory '%1' does not exist! Create it now?").arg(missingTemp)});
    EXPECT_EQ(window.LogLines(), (QStringList{"earlier line", "Batch repair process aborts."}));
    EXPECT_EQ(Statuses(window), QStringList{"Not Repaired"});
    EXPECT_FALSE(window.InBatchRepair());
}

TEST_F(BatchRepair, TheListAndItsOperations) {
    const QString a = work.filePath(QStringLiteral("Data/a.rar")), b = work.filePath(QStringLiteral("b.exe"));
    Create();
    // Destroying the window stores its open folder. The value is read here to prove the add dialog
    // does not change it.
    form.reset();  // stores the open folder a window starts with
    const QString storedDirectory = store->ReadString(MiscKey(AppBaseName()), QStringLiteral("OpenDirectory"), {});
    TMainForm &window = CreateWithList({});
    // "DATA/A.RAR" differs from a only in case, so it is refused with an error. The .exe file is
    // listed with its own "_recovered/" destination.
    messages.chosenFiles = {a, work.filePath(QStringLiteral("DATA/A.RAR")), b};
    // The dialog reports the second filter as chosen while it was offered with index 1.
    messages.chosenFilterIndex = 2;
    Click(window.btnAddFiles);
    ASSERT_EQ(messages.openFilesAsked.size(), 1u);
    EXPECT_EQ(messages.openFilesAsked[0].filter,
              QStringLiteral("RAR files (*.rar)|*.rar|Self extracting files (*.exe)|*.exe|All files (*.*)|*.*"));
    EXPECT_EQ(messages.openFilesAsked[0].filterIndex, 1);
    ASSERT_EQ(window.FileList->topLevelItemCount(), 2) << "the same file in other letters is not added";
    EXPECT_EQ(window.FileList->topLevelItem(0)->text(0), a);
    EXPECT_EQ(window.FileList->topLevelItem(1)->text(1), work.filePath(QStringLiteral("b_recovered/")));
    EXPECT_EQ(messages.Texts(), std::vector<QString>{QStringLiteral("File already exists in the list!")});
    EXPECT_EQ(messages.asked[0].kind, MessageKind::Error);

    // The chosen filter is kept for the next time; the folder is not.
    Click(window.btnAddFiles);
    // The next dialog starts from the filter chosen last time.
    EXPECT_EQ(messages.openFilesAsked[1].filterIndex, 2);
    form.reset();
    // After destruction the stored folder is unchanged, while the filter index was saved as 2.
    EXPECT_EQ(store->ReadString(MiscKey(AppBaseName()), QStringLiteral("OpenDirectory"), {}), storedDirectory);
    EXPECT_EQ(store->ReadInteger(MiscKey(AppBaseName()), QStringLiteral("OpenFilterIndex"), 0), 2);
}

TEST_F(BatchRepair, TheDeleteKeys) {
    TMainForm &window = CreateWithList({QStringLiteral("/x/1.rar"), QStringLiteral("/x/2.rar"), QStringLiteral("/x/3.rar")});
    // Delete removes the selected rows. Shift+Delete removes all rows, but only while btnRemoveAll
    // is enabled.
    const auto press = [&window](Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(window.FileList, Qt::Key_Delete, modifiers);
    };
    press(Qt::NoModifier);
    EXPECT_EQ(window.FileList->topLevelItemCount(), 3) << "nothing selected, nothing removed";
    window.FileList->topLevelItem(0)->setSelected(true);
    window.FileList->topLevelItem(2)->setSelected(true);
    press(Qt::NoModifier);
    ASSERT_EQ(window.FileList->topLevelItemCount(), 1);
    EXPECT_EQ(window.FileList->topLevelItem(0)->text(0), QStringLiteral("/x/2.rar"));
    window.AddFileToList(QStringLiteral("/x/4.rar"));
    window.btnRemoveAll->setEnabled(false);  // as during a repair
    // With btnRemoveAll disabled, Shift+Delete leaves both rows.
    press(Qt::ShiftModifier);
    EXPECT_EQ(window.FileList->topLevelItemCount(), 2);
    window.btnRemoveAll->setEnabled(true);
    press(Qt::ShiftModifier);
    EXPECT_EQ(window.FileList->topLevelItemCount(), 0);
}

TEST_F(BatchRepair, ListButtonsAndTheBatchStartWaitForASingleRepair) {
    const QString single = Archive(QStringLiteral("single.rar"));
    TMainForm &window = CreateWithList({QStringLiteral("/x/listed.rar")});
    window.txtSrcFile->setText(single);
    std::vector<bool> enabledDuring;
    // The controls are sampled while the single repair runs, at its first engine line.
    WhenLogShows(window, kFirstEngineLine, [&] {
        for (QWidget *control : std::initializer_list<QWidget *>{window.btnRepairFiles, window.btnAddFiles, window.btnSearchFiles,
                                                                 window.btnRemoveFiles, window.btnRemoveAll, window.btnSrcSearch}) {
            enabledDuring.push_back(control->isEnabled());
        }
    });
    window.btnRepairClick();
    // All six list and start controls are disabled during a single repair, and enabled again after
    // it.
    EXPECT_EQ(enabledDuring, std::vector<bool>(6, false));
    EXPECT_TRUE(window.btnRepairFiles->isEnabled());
    EXPECT_TRUE(window.btnRemoveAll->isEnabled());
}

TEST_F(BatchRepair, ClosingTheWindowDuringABatchStopsItAndShowsNoSummary) {
    const QString big = BigSparseSource(), after = Archive(QStringLiteral("after.rar"));
    TMainForm &window = CreateWithList({big, after});
    Answer({{kBatchStopQuestion, kButtonYes}});
    // Closing during the first entry raises the stop question once. The Yes aborts that entry, and
    // the next entry never starts.
    WhenLogShows(window, kFirstEngineLine, [&window] { window.close(); });
    Click(window.btnRepairFiles);

    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(Statuses(window), (QStringList{"Aborted", "Not Repaired"}));
    EXPECT_EQ(TimesAsked(kBatchStopQuestion), 1);
    // The summary is still logged, but it is not shown as a message after the window closed.
    EXPECT_EQ(TimesAsked(QStringLiteral("0 file(s) repaired successfully.")), 0);
    EXPECT_EQ(window.LogLines().last(), QStringLiteral("0 file(s) repaired successfully."));
    EXPECT_TRUE(TempDirIsEmpty());
}

TEST_F(BatchRepair, ALanguageChangeNamesThePageAndTheStatusesAnew) {
    TMainForm &window = CreateWithList({QStringLiteral("/x/a.rar")});
    // The expected texts come from the German language file itself, so the check follows whatever
    // that file says.
    const IniFile german(QStringLiteral(ZEKO_LANGUAGE_DIR "/ZEKO_DEU.ini"));
    window.cmbLang->setCurrentIndex(window.cmbLang->findData(QStringLiteral("DEU")));
    const auto text = [&german](const char *section, const char *key) {
        return german.ReadString(QLatin1String(section), QLatin1String(key), {});
    };
    // Changing the language renames the existing list statuses, the column headers, the tab
    // caption and the tooltips at once.
    EXPECT_EQ(window.FileList->topLevelItem(0)->text(2), text("BatchRepair", "SStatusNotRepaired"));
    EXPECT_EQ(window.FileList->headerItem()->text(0), text("MainForm", "SBatchSrcFileNameColumn"));
    EXPECT_EQ(window.btnBatchRepairTab->text(), text("MainForm", "SBatchRepairTabCaption"));
    EXPECT_EQ(window.btnSearchFiles->toolTip(), text("MainFormHint", "SbtnSearchFilesHint"));
    // Makes sure the German text differs from English, so the checks above really prove a change.
    EXPECT_NE(text("BatchRepair", "SStatusNotRepaired"), QStringLiteral("Not Repaired"));
    // Switches back to the first table entry so later tests start in English.
    AppLang().SetCurLangInfo(LangInfoArray()[0]);
}

TEST_F(BatchRepair, TheEncryptionAnswerHoldsForTheWholeBatch) {
    TMainForm &window = CreateWithList({Archive(QStringLiteral("one.rar")), Archive(QStringLiteral("two.rar"))});
    Answer({{kBatchEncryptionQuestion, kButtonYes}});
    // The recorded password dialog supplies "pw" when asked.
    messages.password = QStringLiteral("pw");
    std::vector<QString> passwordsUsed;  // as each entry's repair begins
    QObject::connect(window.txtRepairLog, &QPlainTextEdit::textChanged, [&] {
        if (window.txtRepairLog->document()->lastBlock().text() != kFirstEngineLine) return;
        // Each entry's repair options are read at its first engine line. A password is recorded
        // only when the encrypted flag is true.
        TOptionsStruct options{};
        window.GetRepairOptionsStruct(&options);
        passwordsUsed.push_back(ZekoBool{options.bEncrypted} == ZEKO_TRUE ? QString::fromUtf16(options.lpPassword) : QString());
    });
    Click(window.btnRepairFiles);
    EXPECT_EQ(TimesAsked(kBatchEncryptionQuestion), 1);
    EXPECT_EQ(messages.passwordQuestions, 1);
    // One answer and one password cover both entries.
    EXPECT_EQ(passwordsUsed, (std::vector<QString>{QStringLiteral("pw"), QStringLiteral("pw")}));
    EXPECT_EQ(Statuses(window), (QStringList{"Successful", "Successful"}));
}
