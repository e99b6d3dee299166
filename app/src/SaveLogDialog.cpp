/*
 * Builds and runs the save dialog for the log. The constructor adds a panel holding the
 * system-information check box as a new full-width row of the dialog's grid layout. Execute
 * refreshes the texts through DoShow and runs the dialog through the message service. It then asks
 * about replacing an existing file itself.
 */
#include "SaveLogDialog.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QVBoxLayout>

#include "FileDialogs.h"
#include "MessageService.h"
#include "ProgramFormat.h"
#include "StandardResStrings.h"
#include "ZARNStrings.h"

namespace zeko::app {

TSaveLogDialog::TSaveLogDialog(QWidget *parent) : QFileDialog(parent) {
    LocalizeFileDialog(*this, "FileDialogSave");
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setDefaultSuffix(QStringLiteral("log"));
    // The question comes from the message service, as every other question of the program.
    setOption(QFileDialog::DontConfirmOverwrite);
    FPanel = new QWidget(this);
    auto *panelLayout = new QVBoxLayout(FPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    FSysInfoCheck = new QCheckBox(FPanel);
    FSysInfoCheck->setChecked(true);
    panelLayout->addWidget(FSysInfoCheck, 0, Qt::AlignTop);
    auto *grid = qobject_cast<QGridLayout *>(layout());
    grid->addWidget(FPanel, grid->rowCount(), 0, 1, grid->columnCount());
}

bool TSaveLogDialog::IncludeSysInfo() const { return FSysInfoCheck->isChecked(); }
void TSaveLogDialog::SetIncludeSysInfo(bool include) { FSysInfoCheck->setChecked(include); }

void TSaveLogDialog::DoShow() {
    // The title, filters and check box texts are set anew each time the dialog is shown, so a
    // language change in between is picked up.
    setWindowTitle(StandardText(QStringLiteral("FileDialogSaveAs")));
    LocalizeFileDialog(*this, "FileDialogSave");
    setNameFilters(QtNameFilters(ZarnStr(SLogFileFilter)));
    FSysInfoCheck->setText(ZarnStr(SIncludeSysInfo));
    FSysInfoCheck->setToolTip(ZarnStr(SchkIncludeSysInfoHint));
}

QString TSaveLogDialog::Execute() {
    DoShow();
    if (Messages().ExecDialog(*this) != QDialog::Accepted || selectedFiles().isEmpty()) return {};
    const QString path = selectedFiles().first();
    // Overwriting needs an explicit Yes. No is the default button, and any other answer returns an
    // empty path.
    if (QFileInfo::exists(path) &&
        ShowMessage(parentWidget(), MessageKind::Confirmation, FormatText(ZarnStr(SFileExistWarning), {path}),
                    kButtonYes | kButtonNo, kButtonNo) != kButtonYes) {
        return {};
    }
    return path;
}

}  // namespace zeko::app
