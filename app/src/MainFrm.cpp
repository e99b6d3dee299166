/*
 * Extends the framework's main window for RAR repair. The constructor adds the RAR option boxes,
 * the encryption row and a stage label to panels the base form built. The overrides fill the
 * engine's options record, collect what the engine reports during a repair and hand it to the
 * result window. Report cells, object count and column count are cleared at the start and end of
 * each repair. Settings pass through a TSetting created in LoadSettings and dropped in
 * SaveSettings.
 */
#include "MainFrm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "AppLang.h"
#include "IniFile.h"
#include "MessageService.h"
#include "MsgFrm.h"
#include "PasswordVault.h"
#include "ProgramFormat.h"
#include "Setting.h"
#include "SettingsStore.h"
#include "SpecStrings.h"
#include "ZARNMainThread.h"
#include "ZARNStrings.h"
#include "ZARNUtils.h"

namespace zeko::app {
namespace {

// The engine passes text as the address of a zero-terminated UTF-16 string, read up to its
// terminator.
QString EngineText(uintptr_t argument) { return QString::fromUtf16(reinterpret_cast<const char16_t *>(argument)); }

}  // namespace

TMainForm::TMainForm(QWidget *parent) : TZARNMainForm(parent) {
    // The base form's options page must have a vertical layout and its progress panel a horizontal
    // one; the casts here rely on it.
    auto *options = static_cast<QVBoxLayout *>(OptionsSubPage()->layout());
    chkFastRecovery = new QCheckBox(OptionsSubPage());
    chkRecreateMainHead = new QCheckBox(OptionsSubPage());
    chkRepairVolume = new QCheckBox(OptionsSubPage());
    chkRepairSolid = new QCheckBox(OptionsSubPage());
    for (QCheckBox *box : {chkFastRecovery, chkRecreateMainHead, chkRepairVolume, chkRepairSolid}) options->addWidget(box);
    auto *encryption = new QHBoxLayout;
    encryption->setSpacing(30);
    chkEncrypted = new QCheckBox(OptionsSubPage());
    txtPassword = new QLineEdit(OptionsSubPage());
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setMinimumWidth(220);
    encryption->addWidget(chkEncrypted);
    encryption->addWidget(txtPassword);
    encryption->addStretch();
    options->addLayout(encryption);
    options->addStretch();
    connect(chkEncrypted, &QCheckBox::toggled, txtPassword, &QLineEdit::setEnabled);

    labStage = new QLabel(ProgressPanel());
    // Index 0 puts the stage label before the panel's existing widgets, with 5 pixels of space
    // after it.
    static_cast<QHBoxLayout *>(ProgressPanel()->layout())->insertWidget(0, labStage);
    static_cast<QHBoxLayout *>(ProgressPanel()->layout())->insertSpacing(1, 5);
}

TMainForm::~TMainForm() { FormDestroy(); }

// The strings are kept in members because the options record stores only pointers into their
// UTF-16 buffers; these stay valid until the next call changes the members.
void TMainForm::GetRepairOptionsStruct(TOptionsStruct *options) {
    const auto flag = [](const QCheckBox *box) { return box->isChecked() ? ZEKO_TRUE : ZEKO_FALSE; };
    options->wLangID = AppLang().CurLangInfo().LangID;
    FTempDir = txtTempDir->text();
    options->lpTempDir = reinterpret_cast<const ZekoChar *>(FTempDir.utf16());
    options->bFastRecovery = flag(chkFastRecovery);
    options->bRecreateMainHead = flag(chkRecreateMainHead);
    options->bRepairVolume = flag(chkRepairVolume);
    options->bRepairSolid = flag(chkRepairSolid);
    options->bEncrypted = flag(chkEncrypted);
    FPassword = txtPassword->text();
    options->lpPassword = reinterpret_cast<const ZekoChar *>(FPassword.utf16());
}

// True marks a code as handled here; any other code goes back to the caller with false.
bool TMainForm::HandleEngineMessage(uint32_t code, uintptr_t argument) {
    switch (code) {
        case MSG_LOG: {
            const QString line = EngineText(argument);
            // A lone "-" from the engine stands for a separator line, not text.
            line == QLatin1String("-") ? AddLogSeparator() : AddLogLine(line);
            return true;
        }
        // Cells arrive one by one into a flat list; the list and the column count from
        // MSG_REPORT_COLUMNS both go to the result window.
        case MSG_REPORT_CELL: FReports << EngineText(argument); return true;
        case MSG_ERROR:
            AddLogSeparator();
            AddLogLine(EngineText(argument));
            AddLogSeparator();
            return true;
        case MSG_REPORT_COLUMNS: FColCount = *reinterpret_cast<const int32_t *>(argument); return true;
        case MSG_ITEM_COUNT:
            // The argument points to a 64-bit count; only its low 32 bits are kept, so 0x100000005
            // becomes 5.
            FObjCount = static_cast<int>(*reinterpret_cast<const uint64_t *>(argument) & 0xFFFFFFFFu);
            return true;
        case MSG_ERROR_BOX: ShowMessage(this, MessageKind::Information, EngineText(argument), kButtonOK); return true;
        case MSG_STAGE:
            FStage = *reinterpret_cast<const uint32_t *>(argument);
            ShowStage();
            return true;
        default: return false;
    }
}

// The output is a directory: a stripped "/data/a" gives "/data/a_recovered/".
QString TMainForm::GetDefaultDstFile(const QString &source) { return StripFileExt(source) + QStringLiteral("_recovered/"); }

// When the free space cannot be learned, the check passes rather than blocking the repair.
// Otherwise it needs the source size plus 1%, rounded down: 1,000,000 bytes need 1,010,000 free,
// and 99 bytes need 99.
bool TMainForm::HasSpaceFor(const QString &source, const QString &target) {
    const QStorageInfo storage = StorageOf(target);
    if (!storage.isValid()) return true;
    const quint64 size = GetSrcFileSize(source);
    return static_cast<quint64>(storage.bytesAvailable()) >= size + size / 100;
}

// Destination and temporary directory share one space rule.
bool TMainForm::HasSpaceForDst(const QString &source, const QString &destination) { return HasSpaceFor(source, destination); }

bool TMainForm::HasSpaceForTemp(const QString &source, const QString &directory) { return HasSpaceFor(source, directory); }

bool TMainForm::TempDirExists(const QString &directory) { return QFileInfo(directory).isDir(); }

// Runs TMainThread while this thread keeps handling events, so the window stays usable; each pass
// checks for a stop request after the events were handled.
int32_t TMainForm::ExecuteRepair(const QString &source, const QString &destination) {
    TMainThread thread(this, source, destination);
    // Wakes the wait below when the worker ends.
    connect(&thread, &QThread::finished, this, [] {}, Qt::QueuedConnection);
    // Ordinary users cannot raise a thread's priority here; the worker runs at the normal one.
    thread.start(QThread::NormalPriority);
    while (!thread.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (IsStopping()) thread.Terminate();
    }
    // Terminate and wait run once more so the worker has stopped before thread is destroyed on
    // return; destroying a running QThread aborts the program.
    thread.Terminate();
    thread.wait();
    // The bool result reaches the caller as 1 or 0.
    return thread.IsSuccessful();
}

void TMainForm::BeginRepair(const QString &source, const QString &destination) {
    TZARNMainForm::BeginRepair(source, destination);
    FReports.clear();
    FObjCount = FColCount = 0;
    // Outside a batch each file gets its own question; BeforeBatch asks one question for all files
    // of a batch.
    if (!FInBatchRepair) AskEncrypted(SpecStr(SIsArchiveEncrypted));
}

void TMainForm::EndRepair() {
    FReports.clear();
    FObjCount = FColCount = 0;
    TZARNMainForm::EndRepair();
}

void TMainForm::BeforeBatch() { AskEncrypted(SpecStr(SAreAllArchivesInBatchEncrypted)); }

void TMainForm::AskEncrypted(const QString &question) {
    // Encryption is cleared first, so a No or a cancelled password dialog leaves it off with no
    // password.
    chkEncrypted->setChecked(false);
    txtPassword->clear();
    if (ShowMessage(this, MessageKind::Confirmation, question, kButtonYes | kButtonNo, kButtonNo) != kButtonYes) return;
    QString password;
    if (!Messages().AskPassword(this, password)) return;
    chkEncrypted->setChecked(true);
    txtPassword->setText(password);
}

QString TMainForm::GetSuccessMessage(const QString &source, const QString &) {
    // The message is light HTML: a name is text in it, whatever it looks like.
    return FormatText(SpecStr(SRepairSuccessMessage), {qint64{FObjCount}, QFileInfo(source).fileName().toHtmlEscaped()});
}

// The result window receives the collected cells and the column count.
std::unique_ptr<QDialog> TMainForm::CreateResultForm(const QString &message) {
    return std::make_unique<TMsgForm>(this, message, FReports, FColCount);
}

void TMainForm::InitProduct() {
    FReports.clear();
    FObjCount = FColCount = 0;
}

void TMainForm::DoneProduct() { InitProduct(); }

void TMainForm::LoadTexts(const IniFile &reader) {
    TZARNMainForm::LoadTexts(reader);
    LoadSpecStrings(&reader);
}

void TMainForm::ApplyTexts() {
    TZARNMainForm::ApplyTexts();
    // ShowStage runs again so the stage label takes the new language's format.
    ShowStage();
    chkOpenFixed->setText(SpecStr(SOpenFixedFileOption));
    chkFastRecovery->setText(SpecStr(SFastRecovery));
    chkRecreateMainHead->setText(SpecStr(SRecreateMetaData));
    chkRepairVolume->setText(SpecStr(SRepairMultiVolArchive));
    chkRepairSolid->setText(SpecStr(SRepairSolidArchive));
    chkEncrypted->setText(SpecStr(SEncryptedByPassword));
}

void TMainForm::ShowStage() { labStage->setText(FormatText(SpecStr(SRepairStage), {quint64{FStage}})); }

void TMainForm::LoadSettings() {
    // FSetting lives only from here to SaveSettings, which does nothing while it is null, so a
    // save without a load, or a second save, writes nothing.
    FSetting = std::make_unique<TSetting>(ProgramSettings(), ProgramPasswordVault(), ProgramPath());
    FSetting->LoadSetting();
    TZARNMainForm::LoadSettings();
    chkOpenFixed->setChecked(FSetting->OpenFixed);
    chkFastRecovery->setChecked(FSetting->FastRecovery);
    chkRecreateMainHead->setChecked(FSetting->RecreateMainHead);
    chkRepairVolume->setChecked(FSetting->RepairVolume);
    chkRepairSolid->setChecked(FSetting->RepairSolid);
    chkEncrypted->setChecked(FSetting->Encrypted);
    txtPassword->setText(FSetting->Password);
    // setChecked emits toggled only on a change, so the field's enabled state is set explicitly.
    txtPassword->setEnabled(chkEncrypted->isChecked());
}

// The password is masked: the file is meant to be sent to others.
void TMainForm::WriteSettingInfo(QStringList &lines) {
    lines << QStringLiteral("Setting Information:");
    for (const QCheckBox *box : {chkOpenFixed, chkFastRecovery, chkRecreateMainHead, chkRepairVolume, chkRepairSolid}) {
        lines << CheckStateText(box);
    }
    // Eight stars stand for any non-empty password, so its length is not shown either; an empty
    // one shows nothing.
    const QString password = txtPassword->text().isEmpty() ? QString() : QString(8, u'*');
    lines << CheckStateText(chkEncrypted) + QStringLiteral(", Password: ") + password;
    lines << labTempDir->text() + u' ' + txtTempDir->text();
    lines << labBufSize->text() + u' ' + QString::number(txtBufSize->value());
    lines << SeparatorLine() << QStringLiteral("End of Setting Information") << SeparatorLine();
}

void TMainForm::SaveSettings() {
    if (!FSetting) return;
    TZARNMainForm::SaveSettings();
    FSetting->OpenFixed = chkOpenFixed->isChecked();
    FSetting->FastRecovery = chkFastRecovery->isChecked();
    FSetting->RecreateMainHead = chkRecreateMainHead->isChecked();
    FSetting->RepairVolume = chkRepairVolume->isChecked();
    FSetting->RepairSolid = chkRepairSolid->isChecked();
    FSetting->Encrypted = chkEncrypted->isChecked();
    FSetting->Password = txtPassword->text();
    FSetting->SaveSetting();
    FSetting.reset();
}

}  // namespace zeko::app
