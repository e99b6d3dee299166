/*
 * Builds the upgrade question. It has a prompt naming the announced version, a read-only,
 * unwrapped box for the release notes, a second prompt, and Yes and No buttons that accept or
 * reject the dialog. The notes are filled in afterwards through SetWhatsNew, which shows a stock
 * text when they are empty.
 */
#include "NewVersionFrm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ProgramFormat.h"
#include "ZARNStrings.h"
#include "ZARNUtils.h"

namespace zeko::app {

TNewVersionForm::TNewVersionForm(QWidget *owner, const QString &versionText) : QDialog(owner) {
    setWindowTitle(ZarnStr(SNewVersionFormTitle));
    auto *layout = new QVBoxLayout(this);
    QString shownVersion = versionText;
    // The announced text is the server's: shown as plain text inside the bold prompt.
    labNewVersionPrompt = new QLabel(
        FormatText(ZarnStr(SNewVersionAvailablePrompt), {shownVersion.replace(u',', u'.').toHtmlEscaped()}), this);
    labNewVersionPrompt->setTextFormat(Qt::RichText);
    labNewVersionPrompt->setWordWrap(true);
    txtWhatsNew = new QPlainTextEdit(this);
    txtWhatsNew->setReadOnly(true);
    txtWhatsNew->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtWhatsNew->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtWhatsNew->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    labUpgradePrompt = new QLabel(ZarnStr(SUpgradePrompt), this);
    labUpgradePrompt->setTextFormat(Qt::RichText);
    labUpgradePrompt->setWordWrap(true);
    btnYes = new QPushButton(ZarnStr(SYesCaption), this);
    btnNo = new QPushButton(ZarnStr(SNoCaption), this);
    btnYes->setDefault(true);
    connect(btnYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnNo, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    layout->addWidget(labNewVersionPrompt);
    layout->addWidget(txtWhatsNew, 1);
    layout->addWidget(labUpgradePrompt);
    layout->addLayout(buttons);
    // Links in either prompt are opened through ShellOpen, not followed inside the label.
    for (QLabel *label : {labNewVersionPrompt, labUpgradePrompt}) {
        connect(label, &QLabel::linkActivated, this, [this](const QString &link) { ShellOpen(this, link); });
    }
    AddHelpKey(this);
    resize(520, 360);
}

void TNewVersionForm::SetWhatsNew(const QString &text) {
    txtWhatsNew->setPlainText(text.isEmpty() ? ZarnStr(SNoWhatsNewInfoAvailable) : text);
}

}  // namespace zeko::app
