/*
 * Shows the check-update message with a Close button and runs TWebUpdate's check once the window
 * is on screen. When the check returns, the dialog ends with Accepted, and EndProgram gives the
 * caller what CheckUpdate returned.
 */
#include "CheckUpdateFrm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "WebUpdate.h"
#include "ZARNStrings.h"
#include "ZARNUtils.h"

namespace zeko::app {

TCheckUpdateForm::TCheckUpdateForm(QWidget *owner) : QDialog(owner), FWebUpdate(std::make_unique<TWebUpdate>(owner)) {
    setWindowTitle(ZarnStr(SCheckUpdateFormTitle));
    auto *layout = new QHBoxLayout(this);
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    labMsg = new QLabel(ZarnStr(SCheckUpdatePrompt), this);
    labMsg->setTextFormat(Qt::RichText);
    labMsg->setWordWrap(true);
    labMsg->setMinimumWidth(300);
    connect(labMsg, &QLabel::linkActivated, this, [this](const QString &link) { ShellOpen(this, link); });
    // Closing does not stop the check; the window goes when the check has ended.
    btnClose = new QPushButton(ZarnStr(SCloseCaption), this);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::hide);
    column->addWidget(labMsg, 1);
    column->addWidget(btnClose, 0, Qt::AlignRight);
    layout->addLayout(column, 1);
    AddHelpKey(this);
}

TCheckUpdateForm::~TCheckUpdateForm() = default;

void TCheckUpdateForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // FStarted keeps a second show, after a hide, from starting another check.
    if (FStarted) return;
    FStarted = true;
    // Queued, so the check starts only after the show event has been handled and the window is on
    // screen.
    QMetaObject::invokeMethod(this, [this] { RunCheck(); }, Qt::QueuedConnection);
}

void TCheckUpdateForm::RunCheck() {
    QApplication::processEvents();  // painted before the check begins
    // The call returns only when the check is over. Its result is kept for EndProgram before
    // done() ends the dialog.
    FEndProgram = FWebUpdate->CheckUpdate();
    done(QDialog::Accepted);
}

}  // namespace zeko::app
