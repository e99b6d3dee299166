// The window that tells of a newer release and what is new in it, and asks whether to
// upgrade.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zeko::app {

class TNewVersionForm : public QDialog {
public:
    // versionText as announced; its commas are shown as points.
    TNewVersionForm(QWidget *owner, const QString &versionText);

    // The what's-new text; the window says that there is none when it has no line.
    void SetWhatsNew(const QString &text);

    QLabel *labNewVersionPrompt, *labUpgradePrompt;
    QPlainTextEdit *txtWhatsNew;
    QPushButton *btnYes, *btnNo;
};

}  // namespace zeko::app
