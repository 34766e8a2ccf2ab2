// single_instance.cpp: the instance socket, its hand-over protocol and the server.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instance/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>
#include <memory>

namespace korvane::platform::instance {

namespace {

const QByteArray kMagic = QByteArrayLiteral("KorvaneDDE\x01");
// As long as kMagic, so that a frame's header has one size whatever it asks.
const QByteArray kCloseMagic = QByteArrayLiteral("KorvaneCLS\x01");
const QByteArray kResultMagic = QByteArrayLiteral("KorvaneRES\x01");
constexpr int kMaxCommandBytes = 32 * 1024;  // a command line, not a data channel
constexpr int kAnswerWaitMs = 5000;
const char kAccepted = 'A';
const char kRefused = 'R';

// A folder only this user can enter, owned by this user.
bool PrivateFolder(const QString& folder) {
    struct stat st {};
    const QByteArray native = QFile::encodeName(folder);
    if (::lstat(native.constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

QString InstanceSocketPath() { return InstanceSocketPath(kServiceName + u'-' + kTopicName); }

QString InstanceSocketPath(const QString& name) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && PrivateFolder(runtime)) return QDir(runtime).filePath(name);
    const QString own =
        QDir(QDir::tempPath()).filePath(QStringLiteral("korvane-%1").arg(::getuid()));
    const QByteArray native = QFile::encodeName(own);
    ::mkdir(native.constData(), 0700);  // fails harmlessly when it exists
    // Another user's folder of that name, or one open to others, is never used.
    if (!PrivateFolder(own)) return {};
    return QDir(own).filePath(name);
}

QByteArray EncodeCommand(const QString& command) {
    const QByteArray text = command.toUtf8();
    QByteArray frame = kMagic;
    char length[4];
    qToBigEndian<quint32>(quint32(text.size()), length);
    frame.append(length, 4);
    frame.append(text);
    return frame;
}

QByteArray EncodeCloseRequest() {
    QByteArray frame = kCloseMagic;
    frame.append(4, '\0');
    return frame;
}

DecodedCommand DecodeCommand(const QByteArray& buffer) {
    DecodedCommand out;
    const qsizetype header = kMagic.size() + 4;
    const QByteArray start = buffer.left(kMagic.size());
    const bool close = kCloseMagic.startsWith(start);
    // A wrong start is known as soon as its bytes are in.
    if (!kMagic.startsWith(start) && !close) {
        out.complete = true;
        return out;
    }
    if (buffer.size() < header) return out;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData() + kMagic.size());
    if (close) {
        out.complete = true;
        out.ok = out.closeRequest = length == 0 && buffer.size() == header;
        return out;
    }
    if (length > quint32(kMaxCommandBytes)) {
        out.complete = true;
        return out;
    }
    if (buffer.size() < header + qsizetype(length)) return out;
    out.complete = true;
    if (buffer.size() != header + qsizetype(length)) return out;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out.text = utf8(buffer.mid(header));
    out.ok = !utf8.hasError();
    if (!out.ok) out.text.clear();
    return out;
}

QByteArray EncodeResult(int32_t status, const QString& message) {
    QByteArray text = message.toUtf8();
    if (text.size() > kMaxCommandBytes) {
        // Cut at a character's first byte, so that the frame stays UTF-8.
        qsizetype n = kMaxCommandBytes;
        while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
        text.truncate(n);
    }
    QByteArray frame = kResultMagic;
    char word[4];
    qToBigEndian<quint32>(quint32(text.size() + 4), word);
    frame.append(word, 4);
    qToBigEndian<qint32>(status, word);
    frame.append(word, 4);
    frame.append(text);
    return frame;
}

CommandResult DecodeResult(const QByteArray& buffer, bool& complete) {
    CommandResult out;
    complete = true;
    if (!kResultMagic.startsWith(buffer.left(kResultMagic.size()))) return out;
    const qsizetype header = kResultMagic.size() + 4;
    if (buffer.size() < header) {
        complete = false;
        return out;
    }
    const quint32 length = qFromBigEndian<quint32>(buffer.constData() + kResultMagic.size());
    if (length < 4 || length > quint32(kMaxCommandBytes) + 4) return out;
    if (buffer.size() < header + qsizetype(length)) {
        complete = false;
        return out;
    }
    if (buffer.size() != header + qsizetype(length)) return out;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString message = utf8(buffer.mid(header + 4));
    if (utf8.hasError()) return out;
    out.received = true;
    out.status = qFromBigEndian<qint32>(buffer.constData() + header);
    out.message = message;
    return out;
}

bool PeerIsSameUser(qintptr socketDescriptor) {
    struct ucred cred {};
    socklen_t size = sizeof cred;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return false;
    return cred.uid == ::getuid();
}

HandOverResult HandOverCommand(const QString& command, const QString& path, CommandResult* result) {
    if (result) *result = CommandResult{};
    if (path.isEmpty()) return HandOverResult::NoInstance;
    QLocalSocket socket;
    socket.connectToServer(path);
    // A stale socket file refuses at once; a live instance accepts within the wait.
    if (!socket.waitForConnected(kAnswerWaitMs)) return HandOverResult::NoInstance;
    socket.write(EncodeCommand(command));
    if (!socket.waitForBytesWritten(kAnswerWaitMs)) return HandOverResult::NoInstance;
    QByteArray answer;
    while (answer.isEmpty()) {
        if (!socket.waitForReadyRead(kAnswerWaitMs)) break;
        answer += socket.readAll();
    }
    if (answer.startsWith(kAccepted) && result) {
        // The command takes as long as it takes (a conversion of a large workbook): the wait
        // ends with its result, or when the instance closes the connection without one.
        QByteArray frame = answer.mid(1);
        bool complete = false;
        for (;;) {
            *result = DecodeResult(frame, complete);
            if (complete) break;
            const bool more = socket.waitForReadyRead(kAnswerWaitMs);
            frame += socket.readAll();
            if (!more && socket.state() != QLocalSocket::ConnectedState) {
                *result = DecodeResult(frame, complete);
                break;
            }
        }
    }
    socket.disconnectFromServer();
    if (answer.startsWith(kAccepted)) return HandOverResult::Delivered;
    if (answer.startsWith(kRefused)) return HandOverResult::Refused;
    // A peer that took the connection but never answered cannot be trusted with the command.
    return HandOverResult::NoInstance;
}

CloseRequest::CloseRequest(const QString& path, QObject* context,
                           std::function<void(CloseAnswer)> done)
    : QObject(context), socket_(new QLocalSocket(this)), done_(std::move(done)) {
    connect(socket_, &QLocalSocket::connected, this,
            [this] { socket_->write(EncodeCloseRequest()); });
    auto answer = [this] {
        const QByteArray byte = socket_->read(1);
        if (byte.startsWith(kAccepted))
            finish(CloseAnswer::Closed);
        else if (byte.startsWith(kRefused))
            finish(CloseAnswer::Refused);
        else
            // Gone without an answer: closed by other means, or never there.
            finish(CloseAnswer::NoInstance);
    };
    connect(socket_, &QLocalSocket::readyRead, this, answer);
    connect(socket_, &QLocalSocket::disconnected, this, answer);
    connect(socket_, &QLocalSocket::errorOccurred, this, answer);
    // Started from the event loop, so that done never runs inside the constructor.
    QTimer::singleShot(0, this, [this, path] {
        if (path.isEmpty())
            finish(CloseAnswer::NoInstance);
        else
            socket_->connectToServer(path);
    });
}

void CloseRequest::finish(CloseAnswer answer) {
    if (finished_) return;
    finished_ = true;
    socket_->abort();
    std::function<void(CloseAnswer)> done = std::move(done_);
    deleteLater();
    // The receiver may end the context, and with it this object: nothing of it is used after.
    if (done) done(answer);
}

bool InstanceListening(const QString& path) {
    if (path.isEmpty()) return false;
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool live = probe.waitForConnected(1000);
    probe.abort();
    return live;
}

InstanceServer::InstanceServer(Acceptor acceptor, QObject* parent)
    : QObject(parent), acceptor_(std::move(acceptor)), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::onNewConnection);
}

InstanceServer::~InstanceServer() { server_->close(); }

QString InstanceServer::ServerPath() const { return server_->fullServerName(); }

void InstanceServer::SetCloseHandler(CloseHandler handler) { closeHandler_ = std::move(handler); }

void InstanceServer::SetCommandRunner(CommandRunner runner) { runner_ = std::move(runner); }

bool InstanceServer::Listen(const QString& path) {
    if (path.isEmpty()) return false;
    // Listening with access options puts the new socket over any file at the path, so a
    // live instance must be found before, not by a failing listen.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(1000)) {
        probe.abort();
        return false;
    }
    // Nobody behind a file there: a crashed instance left it.
    QLocalServer::removeServer(path);
    return server_->listen(path);
}

void InstanceServer::onNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!PeerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0) onReadyRead(socket);
    }
}

void InstanceServer::onReadyRead(QLocalSocket* socket) {
    QByteArray buffer = socket->property("korvaneBuffer").toByteArray();
    buffer += socket->readAll();
    const DecodedCommand decoded = DecodeCommand(buffer);
    if (!decoded.complete) {
        socket->setProperty("korvaneBuffer", buffer);
        return;
    }
    socket->setProperty("korvaneBuffer", QByteArray());
    if (decoded.closeRequest) {
        onCloseRequest(socket);
        return;
    }
    const bool take = decoded.ok && (!acceptor_ || acceptor_(decoded.text));
    socket->write(QByteArray(1, take ? kAccepted : kRefused));
    socket->flush();
    if (take && runner_) {
        // The sender may wait for the result: the connection stays open until the reply.
        QPointer<QLocalSocket> peer(socket);
        QTimer::singleShot(0, this, [runner = runner_, peer, text = decoded.text] {
            auto replied = std::make_shared<bool>(false);
            // The runner may end this server after replying: nothing of it is used here.
            runner(text, [peer, replied](int32_t status, const QString& message) {
                if (*replied) return;
                *replied = true;
                if (!peer || peer->state() != QLocalSocket::ConnectedState) return;
                peer->write(EncodeResult(status, message));
                peer->waitForBytesWritten(kAnswerWaitMs);
                peer->disconnectFromServer();
            });
            if (!*replied && peer) peer->disconnectFromServer();
        });
        return;
    }
    socket->disconnectFromServer();
    // The command runs from the event loop, after this socket's handler has returned.
    if (take)
        QTimer::singleShot(0, this, [this, text = decoded.text] { emit commandReceived(text); });
}

void InstanceServer::onCloseRequest(QLocalSocket* socket) {
    // The sender waits for the answer: the socket stays open until the close-down is over.
    QPointer<QLocalSocket> peer(socket);
    auto answered = std::make_shared<bool>(false);
    auto answer = [peer, answered](bool closed) {
        if (*answered) return;
        *answered = true;
        if (!peer) return;
        peer->write(QByteArray(1, closed ? kAccepted : kRefused));
        peer->flush();
        peer->disconnectFromServer();
    };
    if (!closeHandler_) {
        answer(false);
        return;
    }
    QTimer::singleShot(0, this, [this, answer] { closeHandler_(answer); });
}

}  // namespace korvane::platform::instance
