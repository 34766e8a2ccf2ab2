// local_http_server.h: a small HTTP/1.1 server on 127.0.0.1 inside the test process, serving
// pages by path, each with a status and an optional delay before the answer.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <map>

namespace korvane::testing {

// Runs on Qt's event loop, so the test must keep that loop turning while it waits for a reply.
// Serve fills a map that read consults once a request's head is complete. It logs the path and
// answers at once or from a timer, then closes the connection. Start must succeed before Address
// gives a usable port.
class LocalHttpServer {
public:
    struct Page {
        QByteArray body;
        int status = 200;
        int delayMs = 0;
        QByteArray location;  // a redirect's target
    };

    LocalHttpServer() {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { read(s); });
        });
    }
    // Port 0 lets the system pick a free port, which Address then reads back.
    bool Start() { return server_.listen(QHostAddress::LocalHost, 0); }
    // Stops listening: later connections are refused, as by a server that is down.
    void Stop() { server_.close(); }
    QString Address() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
    }
    // The key must equal the request's target exactly, query included; serving a path again
    // replaces its page.
    void Serve(const QByteArray& path, Page page) { pages_[path] = std::move(page); }
    const QStringList& Requests() const { return requests_; }

private:
    void read(QTcpSocket* s) {
        // A head may arrive in pieces, so the bytes so far stay on the socket until the blank line
        // comes.
        QByteArray head = s->property("head").toByteArray() + s->readAll();
        s->setProperty("head", head);
        if (!head.contains("\r\n\r\n")) return;
        const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
        // "GET /a HTTP/1.1" gives "/a"; a line without a space gives an empty path.
        const QByteArray path = line.value(1);
        requests_ << QString::fromLatin1(path);
        const auto found = pages_.find(path);
        // A copy, so a later Serve cannot change an answer still waiting on its delay.
        const Page page = found != pages_.end() ? found->second : Page{"not here", 404, 0, {}};
        QPointer<QTcpSocket> socket(s);
        auto answer = [socket, page] {
            if (!socket) return;
            socket->write(
                "HTTP/1.1 " + QByteArray::number(page.status) +
                (page.status == 200 ? " OK" : " Error") +
                (page.location.isEmpty() ? QByteArray() : "\r\nLocation: " + page.location) +
                "\r\nContent-Type: text/html\r\nContent-Length: " +
                QByteArray::number(page.body.size()) + "\r\nConnection: close\r\n\r\n" + page.body);
            // Closes only after the pending bytes are written.
            socket->disconnectFromHost();
        };
        if (page.delayMs > 0)
            QTimer::singleShot(page.delayMs, s, answer);
        else
            answer();
    }

    QTcpServer server_;
    std::map<QByteArray, Page> pages_;
    QStringList requests_;
};

}  // namespace korvane::testing
