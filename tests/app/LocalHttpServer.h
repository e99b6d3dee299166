// A small HTTP server on 127.0.0.1 inside the test process: fixed answers by path, a bounded
// number of requests, and an answer that stops after some bytes and stays open.
#pragma once

#include <QHostAddress>
#include <QMap>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

namespace zeko::app::test {

class LocalHttpServer {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray location;  // for a redirect
        qsizetype stallAfter = -1;  // bytes of the body sent before the server stops sending
    };

    LocalHttpServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { Accept(); });
    }

    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    void Serve(const QString &path, const Answer &answer) { m_answers[path] = answer; }
    void Close() { m_server.close(); }

    QStringList requests;            // the paths asked for, in order
    std::function<void()> onStalled;  // once a stalled answer has sent its first bytes
    int maxRequests = 16;

private:
    void Accept() {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void Read(QTcpSocket *socket) {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n")) return;
        const QList<QByteArray> first = pending.left(pending.indexOf("\r\n")).split(' ');
        m_pending.remove(socket);
        if (first.size() < 2 || requests.size() >= maxRequests) {
            socket->disconnectFromHost();
            return;
        }
        const QString path = QString::fromLatin1(first[1]);
        requests << path;
        const Answer answer = m_answers.value(path, Answer{404, "not found", {}, -1});
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nContent-Length: " +
                          QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n";
        if (!answer.location.isEmpty()) head += "Location: " + answer.location + "\r\n";
        socket->write(head + "\r\n");
        if (answer.stallAfter >= 0) {
            socket->write(answer.body.left(answer.stallAfter));
            socket->flush();
            if (onStalled) onStalled();
            return;
        }
        socket->write(answer.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QMap<QString, Answer> m_answers;
    QMap<QTcpSocket *, QByteArray> m_pending;
};

}  // namespace zeko::app::test
