// The framework window's Batch Repair page: the list of archives, its operations and the run
// that repairs the whole list with the options of a single repair.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "DragEdit.h"
#include "MessageService.h"
#include "ProgramFormat.h"
#include "ProgramResources.h"
#include "SearchFrm.h"
#include "Setting.h"
#include "SpecStrings.h"
#include "ZARNMainForm.h"
#include "ZARNPanel.h"
#include "ZARNStrings.h"
#include "ZARNUtils.h"

namespace zeko::app {
namespace {

// The column order of the list; the header labels in ApplyBatchTexts follow it.
enum FileListColumn { kSourceColumn, kDestinationColumn, kStatusColumn };
// Where an entry keeps its status, so that a change of language can name it again.
constexpr int kStatusRole = Qt::UserRole;

}  // namespace

// Creates the page's widgets, all parented to the page: the start/stop button, the archive list,
// the list operations, the progress row and gauge, and the save-log button. Their texts come later
// from ApplyBatchTexts, and the connections here route each button to its click handler.
QWidget *TZARNMainForm::BuildBatchPage() {
    auto *page = new TZARNPanel(Pages);
    auto *layout = new QVBoxLayout(page);

    auto *top = new QHBoxLayout;
    labBatchFileListPrompt = new QLabel(page);
    btnRepairFiles = new QPushButton(page);
    btnRepairFiles->setMinimumHeight(48);
    btnRepairFiles->setStyleSheet(ProgramStyleSheet(QStringLiteral("REPAIR_BUTTONS.qss")));
    ShowButtonFace(btnRepairFiles, QString(), ButtonFace::Start);
    top->addWidget(labBatchFileListPrompt, 0, Qt::AlignBottom);
    top->addStretch();
    top->addWidget(btnRepairFiles);
    layout->addLayout(top);

    FileList = new QTreeWidget(page);
    FileList->setColumnCount(3);
    FileList->setRootIsDecorated(false);
    FileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileList->setColumnWidth(kSourceColumn, 300);
    FileList->setColumnWidth(kDestinationColumn, 300);
    FileList->setColumnWidth(kStatusColumn, 189);
    // The form filters the list's key presses so that Delete and Shift+Delete act as the two
    // remove buttons.
    FileList->installEventFilter(this);
    labBatchFileListPrompt->setBuddy(FileList);
    layout->addWidget(FileList, 1);

    auto *operations = new QHBoxLayout;
    btnAddFiles = new QPushButton(page);
    btnSearchFiles = new QPushButton(page);
    btnRemoveFiles = new QPushButton(page);
    btnRemoveAll = new QPushButton(page);
    for (QPushButton *button : {btnAddFiles, btnSearchFiles, btnRemoveFiles, btnRemoveAll}) operations->addWidget(button);
    operations->addStretch();
    layout->addLayout(operations);

    auto *progress = new QHBoxLayout;
    labBatchProgress = new QLabel(page);
    labBatchConsumedTimePrompt = new QLabel(page);
    labBatchConsumedTime = new QLabel(page);
    progress->addWidget(labBatchProgress);
    progress->addStretch();
    progress->addWidget(labBatchConsumedTimePrompt);
    progress->addWidget(labBatchConsumedTime);
    layout->addLayout(progress);
    BatchGauge = new QProgressBar(page);
    BatchGauge->setRange(0, 100);
    BatchGauge->setValue(0);
    BatchGauge->setTextVisible(false);
    layout->addWidget(BatchGauge);
    btnBatchSaveLog = new QPushButton(page);
    layout->addWidget(btnBatchSaveLog, 0, Qt::AlignRight);

    BatchTimer = new QTimer(this);
    // Ticks once a minute to refresh the consumed time while a batch runs.
    BatchTimer->setInterval(60000);
    connect(BatchTimer, &QTimer::timeout, this, [this] { ShowBatchConsumedTime(); });
    connect(btnRepairFiles, &QPushButton::clicked, this, [this] { btnRepairFilesClick(); });
    connect(btnAddFiles, &QPushButton::clicked, this, [this] { btnAddFilesClick(); });
    connect(btnSearchFiles, &QPushButton::clicked, this, [this] { btnSearchFilesClick(); });
    connect(btnRemoveFiles, &QPushButton::clicked, this, [this] { btnRemoveFilesClick(); });
    connect(btnRemoveAll, &QPushButton::clicked, this, [this] { btnRemoveAllClick(); });
    connect(btnBatchSaveLog, &QPushButton::clicked, this, [this] { btnSaveLogClick(); });
    return page;
}

// Sets every language-dependent text of the page from the current strings. It reads the running
// state, so the captions are also right in the middle of a batch.
void TZARNMainForm::ApplyBatchTexts() {
    btnBatchRepairTab->setText(ZarnStr(SBatchRepairTabCaption));
    btnBatchRepairTab->setToolTip(ZarnStr(SbtnBatchRepairTabHint));
    labBatchFileListPrompt->setText(ZarnStr(SBatchFileListPromptLabel));
    FileList->setHeaderLabels(
        {ZarnStr(SBatchSrcFileNameColumn), ZarnStr(SBatchDstFileNameColumn), ZarnStr(SBatchRepairStatusColumn)});
    const struct {
        QPushButton *button;
        ZarnText caption, hint;
    } buttons[] = {
        {btnAddFiles, SAddFilesCaption, SbtnAddFilesHint},
        {btnSearchFiles, SSearchFilesCaption, SbtnSearchFilesHint},
        {btnRemoveFiles, SRemoveFilesCaption, SbtnRemoveFilesHint},
        {btnRemoveAll, SRemoveAllCaption, SbtnRemoveAllHint},
    };
    for (const auto &b : buttons) {
        b.button->setText(ZarnStr(b.caption));
        b.button->setToolTip(ZarnStr(b.hint));
    }
    btnBatchSaveLog->setText(ZarnStr(SSaveLogCaption));
    btnRepairFiles->setText(ZarnStr(FInBatchRepair ? SStopRepairCaption : SStartRepairCaption));
    labBatchConsumedTimePrompt->setText(ZarnStr(SConsumedTimePromptLabel));
    // Rebuilt from the gauge's value, since the label's number is not kept anywhere else.
    labBatchProgress->setText(FormatText(ZarnStr(SGaugePercentCompleted), {quint64(BatchGauge->value())}));
    labBatchConsumedTime->setText(
        FormatElapsedTime(ZarnStr(SConsumedTimeLabel), FInBatchRepair ? DaysSince(FBatchStartTime) : 0));
    // Statuses are stored as numbers under kStatusRole, so each entry's text can be written again
    // in the new language.
    for (int i = 0; i < FileList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *entry = FileList->topLevelItem(i);
        SetStatus(entry, static_cast<TBatchStatus>(entry->data(kStatusColumn, kStatusRole).toInt()));
    }
}

// kTexts is indexed by the status's numeric value, so its order must follow the declaration order
// of TBatchStatus.
void TZARNMainForm::SetStatus(QTreeWidgetItem *entry, TBatchStatus status) {
    static constexpr ZarnText kTexts[] = {SStatusNotRepaired, SStatusSuccess, SStatusFailed, SStatusAborted,
                                          SStatusSkipped};
    entry->setData(kStatusColumn, kStatusRole, static_cast<int>(status));
    entry->setText(kStatusColumn, ZarnStr(kTexts[static_cast<int>(status)]));
}

// Rejects a source already in the list, comparing without case, so /a/X.zip and /a/x.zip count as
// one. A new entry gets its default destination and the NotRepaired status.
void TZARNMainForm::AddFileToList(const QString &path) {
    for (int i = 0; i < FileList->topLevelItemCount(); ++i) {
        if (FileList->topLevelItem(i)->text(kSourceColumn).compare(path, Qt::CaseInsensitive) == 0) {
            ShowMessage(this, MessageKind::Error, ZarnStr(SFileExistInList), kButtonOK);
            return;
        }
    }
    auto *entry = new QTreeWidgetItem(FileList, {path, GetDefaultDstFile(path)});
    SetStatus(entry, TBatchStatus::NotRepaired);
}

void TZARNMainForm::btnAddFilesClick() {
    int filterIndex = FSetting->OpenFilterIndex;
    const QStringList files =
        Messages().AskOpenFiles(this, FSetting->OpenDirectory, SpecStr(SOpenFilter), filterIndex);
    // A cancelled dialog leaves the stored filter index unchanged.
    if (files.isEmpty()) return;
    FSetting->OpenFilterIndex = filterIndex;
    for (const QString &file : files) AddFileToList(file);
}

void TZARNMainForm::btnSearchFilesClick() {
    for (const QString &file : FSearchForm->ChooseFiles(true)) AddFileToList(file);
}

void TZARNMainForm::btnSrcSearchClick() {
    const QStringList files = FSearchForm->ChooseFiles(false);
    // Only the first chosen file is used as the single repair's source.
    if (!files.isEmpty()) txtSrcFile->setText(files.first());
}

void TZARNMainForm::btnRemoveFilesClick() {
    // Walks backwards so that taking an entry out does not shift the indices still to visit.
    // takeTopLevelItem hands the item over, hence the delete.
    for (int i = FileList->topLevelItemCount() - 1; i >= 0; --i) {
        if (FileList->topLevelItem(i)->isSelected()) delete FileList->takeTopLevelItem(i);
    }
}

void TZARNMainForm::btnRemoveAllClick() { FileList->clear(); }

bool TZARNMainForm::eventFilter(QObject *watched, QEvent *event) {
    // Other watched objects and other events go to the base filter, and other keys on the list
    // pass through untouched.
    if (watched != FileList || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Delete) return false;
    QPushButton *button = key->modifiers() & Qt::ShiftModifier ? btnRemoveAll : btnRemoveFiles;
    // The key press is consumed even when the button is disabled, so Delete never removes entries
    // that the button could not.
    if (button->isEnabled()) button->click();
    return true;
}

void TZARNMainForm::btnRepairFilesClick() {
    // The same button starts and stops. When idle, it runs the whole batch here. During a batch, a
    // click arrives through processEvents inside RunBatch and, once confirmed, only sets the flag
    // the loop checks before its next entry.
    if (!FInBatchRepair) {
        RunBatch();
        // Closing waits until the batch has ended.
        if (m_closeAfterRepair) close();
        return;
    }
    if (ConfirmBatchStop()) FIsBatchStopping = true;
}

bool TZARNMainForm::ConfirmBatchStop() {
    return ShowMessage(this, MessageKind::Warning, ZarnStr(SAbortBatchRepairWarning), kButtonYes | kButtonNo,
                       kButtonNo) == kButtonYes;
}

void TZARNMainForm::RunBatch() {
    if (FileList->topLevelItemCount() == 0) {
        ShowMessage(this, MessageKind::Information, ZarnStr(SAddFileToList), kButtonOK);
        return;
    }
    const QString tempDir = txtTempDir->text();
    // An existing temp directory passes; otherwise CheckTempDir decides, and a refusal logs the
    // abort and starts nothing.
    if (!TempDirExists(tempDir) && !CheckTempDir(tempDir)) {
        AddLogLine(ZarnStr(SBatchRepairAbort));
        return;
    }
    FInBatchRepair = true;
    FIsBatchStopping = false;
    ShowButtonFace(btnRepairFiles, ZarnStr(SStopRepairCaption), ButtonFace::Stop);
    btnRepair->setEnabled(false);
    txtRepairLog->clear();
    // Yes-to-all and no-to-all answers are cleared so that none carries over from an earlier
    // batch.
    for (TBatchAnswers &answers : FBatchAnswers) answers = {};
    EnableControls(false);
    FBatchStartTime = QDateTime::currentDateTime();
    BatchTimer->start();
    BatchGauge->setValue(0);
    labBatchProgress->setText(FormatText(ZarnStr(SGaugePercentCompleted), {quint64{0}}));
    labBatchConsumedTime->setText(FormatElapsedTime(ZarnStr(SConsumedTimeLabel), 0));
    const int count = FileList->topLevelItemCount();
    // Every entry goes back to NotRepaired, including those left over from a previous run.
    for (int i = 0; i < count; ++i) SetStatus(FileList->topLevelItem(i), TBatchStatus::NotRepaired);
    qint64 successful = 0;
    {
        // Whatever happens from here on, the page is put back and the footer written.
        struct Restore {
            TZARNMainForm *form;
            ~Restore() { form->EndBatch(); }
        } restore{this};

        BeforeBatch();
        AddLogLine(ZarnStr(SBatchRepairStart));
        AddLogSeparator();
        AddLogLine(FormatText(ZarnStr(SBatchRepairFileCount), {qint64{count}}));
        AddLogSeparator();
        AddLogLine(QString());
        // Stops before the next entry once a stop has been confirmed; a cancelled question ends
        // the batch at once.
        for (int i = 0; i < count && !FIsBatchStopping; ++i) {
            QTreeWidgetItem *entry = FileList->topLevelItem(i);
            bool cancelled = false;
            const TBatchStatus status = RepairBatchEntry(entry, cancelled);
            if (cancelled) break;
            // A skipped entry keeps the Skipped status set by LogSkipItem and does not move the
            // gauge.
            if (status == TBatchStatus::Skipped) continue;
            SetStatus(entry, status);
            successful += status == TBatchStatus::Successful;
            // The percentage after each finished entry, truncated: with 3 entries the gauge reads
            // 33, 66 and then 100.
            ShowBatchProgress((i + 1) * 100 / FileList->topLevelItemCount());
            // Lets the window repaint and take a stop click between entries.
            QCoreApplication::processEvents();
        }
        // Brings the gauge to 100 even when the batch was stopped or its last entries were
        // skipped.
        ShowBatchProgress(100);
    }
    // Written after EndBatch's footer, so the count is the last line of the log.
    const QString summary = FormatText(ZarnStr(SNumberOfFilesRepaired), {successful});
    AddLogLine(summary);
    // A window closed during the batch shows no summary: the user is leaving.
    if (!m_closeAfterRepair) ShowMessage(this, MessageKind::Information, summary, kButtonOK);
}

// Returns Skipped or Aborted from the checks without repairing. Otherwise it runs one full repair
// between BeginRepair and EndRepair and logs the result message as text. A failed repair is
// Aborted when the single repair was stopped, and Failed otherwise.
TZARNMainForm::TBatchStatus TZARNMainForm::RepairBatchEntry(QTreeWidgetItem *entry, bool &cancelled) {
    const QString source = entry->text(kSourceColumn), destination = entry->text(kDestinationColumn);
    switch (CheckBatchEntry(source, destination)) {
        case TBatchStep::Cancel:
            LogAbortItem(entry, source);
            cancelled = true;
            return TBatchStatus::Aborted;
        case TBatchStep::Skip: LogSkipItem(entry, source); return TBatchStatus::Skipped;
        case TBatchStep::Go: break;
    }
    // Relative paths in the list are made absolute against the current directory before the
    // repair.
    const QString fullSource = QFileInfo(source).absoluteFilePath();
    const QString fullDestination = QFileInfo(destination).absoluteFilePath();
    BeginRepair(fullSource, fullDestination);
    const bool succeeded = ExecuteRepair(fullSource, fullDestination) != 0;
    WriteFooter();
    const bool stopped = IsStopping();
    bool plain = true;
    QString text;
    GetResultMessage(source, destination, plain, text, stopped, succeeded);
    // Result messages are HTML, and an empty one adds no line.
    if (!text.trimmed().isEmpty()) AddLogLine(HTMLToText(text));
    AddLogSeparator();
    AddLogLine(QString());
    EndRepair();
    if (succeeded) return TBatchStatus::Successful;
    return stopped ? TBatchStatus::Aborted : TBatchStatus::Failed;
}

// Asks its questions in a fixed order: destination extension, missing folder, existing file,
// destination space, then temp space. Each refused question returns at once with Skip or Cancel,
// as answered. When the destination is a folder rather than a file, it is created without asking.
TZARNMainForm::TBatchStep TZARNMainForm::CheckBatchEntry(const QString &source, const QString &destination) {
    const QString fullDestination = QFileInfo(destination).absoluteFilePath();
    TBatchStep step = TBatchStep::Go;
    const auto ask = [&](TBatchQuestion question, const QString &text) {
        step = AskBatchQuestion(question, text);
        return step == TBatchStep::Go;
    };
    if (IsDstFile()) {
        const QString directory = QFileInfo(fullDestination).absolutePath();
        const QString name = QFileInfo(destination).fileName();
        if (!IsDstExtValid(destination) && !ask(kDstExtInvalid, FormatText(ZarnStr(SDstFileExtWarning), {name}))) {
            return step;
        }
        if (!QFileInfo(directory).isDir()) {
            if (!ask(kPathNotExist, FormatText(ZarnStr(SPathNotExistWarning), {directory, name}))) return step;
            // If creation fails after a yes, an error is shown and the entry is skipped rather
            // than the batch ended.
            if (!QDir().mkpath(directory)) {
                ShowMessage(this, MessageKind::Error, FormatText(ZarnStr(SCreateDirError), {directory}), kButtonOK);
                return TBatchStep::Skip;
            }
        }
        if (DstFileExists(destination) && !ask(kFileExists, FormatText(ZarnStr(SFileExistWarning), {name}))) return step;
    } else if (!QDir().mkpath(fullDestination)) {
        // mkpath succeeds when the folder already exists, so only a real failure skips the entry.
        return TBatchStep::Skip;  // quietly: the log line and the status say it
    }
    if (!HasSpaceForDst(source, destination) &&
        !ask(kNoSpaceForDst,
             FormatText(ZarnStr(SFreeSpacesNotEnoughForDstWarning), {DriveOf(fullDestination), destination}))) {
        return step;
    }
    const QString tempDir = txtTempDir->text();
    if (!HasSpaceForTemp(source, tempDir) &&
        !ask(kNoSpaceForTemp, FormatText(ZarnStr(SFreeSpacesNotEnoughForTempFileWarning), {DriveOf(tempDir)}))) {
        return step;
    }
    return TBatchStep::Go;
}

TZARNMainForm::TBatchStep TZARNMainForm::AskBatchQuestion(TBatchQuestion question, const QString &text) {
    // Answers are kept per question kind for the whole batch and passed by reference, so
    // AskYesNoAll can record a to-all choice for later entries.
    TBatchAnswers &answers = FBatchAnswers[question];
    bool cancel = false;
    if (AskYesNoAll(this, text, answers.YesToAll, cancel, answers.NoToAll)) return TBatchStep::Go;
    // A refusal is Cancel when the dialog was cancelled, and Skip otherwise.
    return cancel ? TBatchStep::Cancel : TBatchStep::Skip;
}

// Undoes RunBatch's setup and writes the batch footer with the time since FBatchStartTime.
void TZARNMainForm::EndBatch() {
    FInBatchRepair = false;
    FIsBatchStopping = false;
    ShowButtonFace(btnRepairFiles, ZarnStr(SStartRepairCaption), ButtonFace::Start);
    btnRepair->setEnabled(true);
    EnableControls(true);
    BatchTimer->stop();
    AddLogSeparator();
    AddLogLine(FormatElapsedTime(ZarnStr(SBatchConsumedTime), DaysSince(FBatchStartTime)));
    AddLogSeparator();
    AddLogLine(ZarnStr(SBatchRepairEnd));
    AddLogSeparator();
}

// Logs the entry as aborted in its own separated block and marks its status.
void TZARNMainForm::LogAbortItem(QTreeWidgetItem *entry, const QString &source) {
    AddLogSeparator();
    AddLogLine(FormatText(ZarnStr(SRepairAbort), {QFileInfo(source).fileName()}));
    AddLogSeparator();
    AddLogLine(QString());
    SetStatus(entry, TBatchStatus::Aborted);
}

// Writes the same block as LogAbortItem, with the skip text and status.
void TZARNMainForm::LogSkipItem(QTreeWidgetItem *entry, const QString &source) {
    AddLogSeparator();
    AddLogLine(FormatText(ZarnStr(SRepairSkip), {QFileInfo(source).fileName()}));
    AddLogSeparator();
    AddLogLine(QString());
    SetStatus(entry, TBatchStatus::Skipped);
}

void TZARNMainForm::ShowBatchProgress(int percent) {
    // An unchanged percentage leaves the label alone.
    if (percent == BatchGauge->value()) return;
    BatchGauge->setValue(percent);
    labBatchProgress->setText(FormatText(ZarnStr(SGaugePercentCompleted), {quint64(percent)}));
}

void TZARNMainForm::ShowBatchConsumedTime() {
    // A tick queued just before EndBatch stopped the timer changes nothing.
    if (FInBatchRepair) {
        labBatchConsumedTime->setText(FormatElapsedTime(ZarnStr(SConsumedTimeLabel), DaysSince(FBatchStartTime)));
    }
}

void TZARNMainForm::BeforeBatch() {}

}  // namespace zeko::app
