// The window that downloads a new release with its progress, and keeps the file only when
// its SHA-256 is the one the update description gave.
#pragma once

#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QUrl>

class QLabel;
class QNetworkReply;
class QPushButton;

namespace zeko::app {

class TDownloadForm : public QDialog {
public:
    TDownloadForm(QWidget *owner, const QUrl &url, const QString &sha256);
    ~TDownloadForm() override;

    // After the window closed: the file was downloaded completely and verified.
    bool IsSuccess() const { return FIsSuccess; }
    // The verified file; empty unless IsSuccess.
    QString FileName() const { return FIsSuccess ? FFileName : QString(); }

    // Shows the bytes so far; false once the user asked to abort.
    bool UpdateProgress(qint64 bytes);

    QLabel *labMsg;
    QPushButton *btnAbort;

protected:
    void showEvent(QShowEvent *event) override;
    // Escape, the button and a close ask whether to abort.
    void reject() override;

private:
    void StartDownload();
    void ReceiveData();
    void FinishDownload();
    bool Verified();

    QUrl FURL;
    QString FSha256;
    QFile FFile;
    QString FFileName;
    QCryptographicHash FHash{QCryptographicHash::Sha256};
    QNetworkReply *FReply = nullptr;
    bool FStarted = false;
    bool FAbort = false;
    bool FIsSuccess = false;
};

}  // namespace zeko::app
