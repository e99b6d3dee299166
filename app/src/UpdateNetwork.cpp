/*
 * Holds the update check's network rules: one shared access manager, and an address filter applied
 * both before a request and at every redirect. It also provides a blocking small-file fetch that
 * runs a local event loop until the reply finishes, fails, grows past the size limit or runs out
 * of time.
 */
#include "UpdateNetwork.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace zeko::app {

bool IsAllowedUpdateUrl(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    return url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

QNetworkAccessManager &UpdateNetwork() {
    static QNetworkAccessManager manager;
    return manager;
}

QNetworkReply *StartUpdateRequest(const QUrl &url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Under this policy a redirect is followed only when redirectAllowed is emitted; otherwise the
    // reply is aborted below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(kUpdateRequestTimeoutMs);
    QNetworkReply *reply = UpdateNetwork().get(request);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        // A relative target is resolved against the reply's current address before it is checked.
        if (IsAllowedUpdateUrl(reply->url().resolved(target))) {
            emit reply->redirectAllowed();
        } else {
            reply->abort();
        }
    });
    return reply;
}

bool SucceededWithContent(QNetworkReply *reply) {
    return reply->error() == QNetworkReply::NoError &&
           reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

bool DownloadSmallFile(const QUrl &url, QByteArray &content) {
    if (!IsAllowedUpdateUrl(url)) return false;
    QNetworkReply *reply = StartUpdateRequest(url);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kSmallFileLimit) reply->abort();
    });
    // A server that trickles bytes must not hold the check either.
    QTimer::singleShot(kUpdateRequestTimeoutMs, reply, &QNetworkReply::abort);
    // The loop is skipped if the reply has already finished, since its finished signal would not
    // come again.
    if (!reply->isFinished()) loop.exec();
    const bool ok = SucceededWithContent(reply);
    if (ok) content = reply->readAll();
    reply->deleteLater();
    return ok;
}

}  // namespace zeko::app
