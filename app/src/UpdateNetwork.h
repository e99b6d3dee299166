// How the update check talks to the vendor's server: only HTTPS with verified certificates,
// plain HTTP only to this machine's loopback addresses, no redirect to anything else, no
// cached copies, and a time limit on every request.
#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace zeko::app {

// The longest time a request may go without receiving anything.
constexpr int kUpdateRequestTimeoutMs = 15000;
// The largest description or what's-new file taken.
constexpr qint64 kSmallFileLimit = 1 << 20;

bool IsAllowedUpdateUrl(const QUrl &url);

QNetworkAccessManager &UpdateNetwork();

// Starts a GET of url whose redirects are followed only to allowed addresses.
QNetworkReply *StartUpdateRequest(const QUrl &url);

// True when the reply ended without error and with HTTP status 200.
bool SucceededWithContent(QNetworkReply *reply);

// Fetches a small file while the window thread keeps handling events; false on any failure,
// after at most the request time limit.
bool DownloadSmallFile(const QUrl &url, QByteArray &content);

}  // namespace zeko::app
