/*
 * Downloads the release at FURL into the file made by CreateReleaseFile, hashing every byte as it
 * is written, and keeps the file only when the SHA-256 matches. The download starts, queued, after
 * the window is shown. ReceiveData runs on each readyRead, and FinishDownload runs on finished,
 * which sets FIsSuccess and ends the dialog. FReply is non-null exactly while a download runs, and
 * reject and the destructor test that.
 */
#include "DownloadFrm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "MessageService.h"
#include "ProgramFormat.h"
#include "ReleaseFile.h"
#include "UpdateNetwork.h"
#include "ZARNStrings.h"
#include "ZARNUtils.h"

namespace zeko::app {

TDownloadForm::TDownloadForm(QWidget *owner, const QUrl &url, const QString &sha256)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FURL(url), FSha256(sha256.toLower()) {
    setWindowTitle(ZarnStr(SDownloadFormTitle));
    auto *layout = new QHBoxLayout(this);
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    labMsg = new QLabel(this);
    labMsg->setTextFormat(Qt::RichText);
    labMsg->setWordWrap(true);
    labMsg->setMinimumWidth(440);
    connect(labMsg, &QLabel::linkActivated, this, [this](const QString &link) { ShellOpen(this, link); });
    btnAbort = new QPushButton(ZarnStr(SAbortCaption), this);
    btnAbort->setDefault(true);
    connect(btnAbort, &QPushButton::clicked, this, &TDownloadForm::reject);
    column->addWidget(labMsg, 1);
    column->addWidget(btnAbort, 0, Qt::AlignRight);
    layout->addLayout(column, 1);
    AddHelpKey(this);
    UpdateProgress(0);
}

// A window that goes before its download ended leaves no partial file.
TDownloadForm::~TDownloadForm() {
    if (!FReply) return;
    // Disconnected first, because abort emits finished at once and FinishDownload must not run on
    // a window being destroyed.
    FReply->disconnect(this);
    FReply->abort();
    FReply->deleteLater();
    FFile.close();
    QFile::remove(FFileName);
}

bool TDownloadForm::UpdateProgress(qint64 bytes) {
    labMsg->setText(FormatText(ZarnStr(SDownloadProgress), {FURL.toDisplayString().toHtmlEscaped(), bytes}));
    return !FAbort;
}

void TDownloadForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (FStarted) return;
    FStarted = true;
    QMetaObject::invokeMethod(this, [this] { StartDownload(); }, Qt::QueuedConnection);
}

void TDownloadForm::StartDownload() {
    QString error;
    // A URL refused by IsAllowedUpdateUrl ends the dialog with no message and no file.
    if (!IsAllowedUpdateUrl(FURL)) {
        done(QDialog::Rejected);
        return;
    }
    if (!CreateReleaseFile(FURL, FFile, FFileName, error)) {
        ShowMessage(this, MessageKind::Error, error, kButtonOK, kButtonOK);
        done(QDialog::Rejected);
        return;
    }
    FReply = StartUpdateRequest(FURL);
    connect(FReply, &QNetworkReply::readyRead, this, [this] { ReceiveData(); });
    connect(FReply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (!UpdateProgress(received)) FReply->abort();
    });
    connect(FReply, &QNetworkReply::finished, this, [this] { FinishDownload(); });
}

void TDownloadForm::ReceiveData() {
    const QByteArray data = FReply->readAll();
    FHash.addData(data);
    // A short write aborts the reply; finished then reaches FinishDownload, where Verified checks
    // the file's error.
    if (FFile.write(data) != data.size()) FReply->abort();
}

bool TDownloadForm::Verified() {
    // Every condition must hold: no user abort, a reply accepted by SucceededWithContent, a flush
    // and file without error, and a hex digest equal to FSha256.
    return !FAbort && SucceededWithContent(FReply) && FFile.flush() && FFile.error() == QFileDevice::NoError &&
           FHash.result().toHex() == FSha256.toLatin1();
}

void TDownloadForm::FinishDownload() {
    // Drains whatever the reply still holds before the hash is read.
    ReceiveData();
    FIsSuccess = Verified();
    FFile.close();
    if (FIsSuccess) {
        // Installers run by another user, such as the package manager's service, read it.
        QFile::setPermissions(FFileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther);
    } else {
        // A failed or aborted download leaves no file behind.
        QFile::remove(FFileName);
    }
    // deleteLater, because this runs inside the reply's own finished signal.
    FReply->deleteLater();
    FReply = nullptr;
    done(FIsSuccess ? QDialog::Accepted : QDialog::Rejected);
}

void TDownloadForm::reject() {
    if (!FReply) return;  // the download closes the window itself
    if (ShowMessage(this, MessageKind::Confirmation, ZarnStr(SAbortDownloadPrompt), kButtonYes | kButtonNo,
                    kButtonNo) != kButtonYes || !FReply) {
        return;
    }
    FAbort = true;
    // abort makes finished arrive, so FinishDownload still closes the window, and FAbort keeps
    // Verified false.
    FReply->abort();
}

}  // namespace zeko::app
