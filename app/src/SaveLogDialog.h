// The save dialog of the repair log, with the choice to put the system information first.
// Qt draws it, so the check box sits in the dialog itself, below the file type.
#pragma once

#include <QFileDialog>

class QCheckBox;

namespace zeko::app {

class TSaveLogDialog : public QFileDialog {
public:
    explicit TSaveLogDialog(QWidget *parent);

    bool IncludeSysInfo() const;
    void SetIncludeSysInfo(bool include);

    // Asks for the file through the message service, and whether to replace it when it
    // exists. The chosen path; empty when the user cancelled or kept the existing file.
    QString Execute();

    QCheckBox *SysInfoCheck() const { return FSysInfoCheck; }

private:
    // The texts of the current language, each time the dialog is shown.
    void DoShow();

    QWidget *FPanel;
    QCheckBox *FSysInfoCheck;
};

}  // namespace zeko::app
