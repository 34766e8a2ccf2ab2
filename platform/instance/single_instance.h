// single_instance.h: one running instance per user, and the hand-over of a second start's
// command line to it over a local socket in the user's own runtime folder.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace korvane::platform::instance {

// The service and topic a command is addressed to.
inline const QString kServiceName = QStringLiteral("Korvane");
inline const QString kTopicName = QStringLiteral("KorvaneDDE");

// The socket's path: $XDG_RUNTIME_DIR/Korvane-KorvaneDDE when that folder is the user's own
// and closed to others, else a 0700 folder korvane-<uid> under the temporary folder. Empty
// when no safe folder can be had (the program then runs on its own, as without an instance).
QString InstanceSocketPath();

enum class HandOverResult {
    Delivered,   // a live instance took the command
    Refused,     // a live instance answered but would not take it (not a command form)
    NoInstance,  // nobody is listening: this process should run as the instance
};

// Sends the command to the instance listening at path and waits for its answer; a socket
// file without a live peer, or a peer that never answers, gives NoInstance.
HandOverResult HandOverCommand(const QString& command, const QString& path = InstanceSocketPath());

// The wire form of one command: magic, 4-byte big-endian length, UTF-8 text.
QByteArray EncodeCommand(const QString& command);
// A whole frame's text; empty optional-like result (ok false) for anything malformed.
struct DecodedCommand {
    bool complete = false;  // the buffer holds a whole frame
    bool ok = false;        // and it is well-formed
    QString text;
};
DecodedCommand DecodeCommand(const QByteArray& buffer);

// The running instance's side. Commands that pass the acceptor are acknowledged, then
// handed to the receiver once the sender has its answer.
class InstanceServer final : public QObject {
    Q_OBJECT
public:
    using Acceptor = std::function<bool(const QString&)>;
    explicit InstanceServer(Acceptor acceptor, QObject* parent = nullptr);
    ~InstanceServer() override;

    // Listens at path. A leftover socket file with no live peer is removed first; false when
    // a live instance holds the path or the socket cannot be made.
    bool Listen(const QString& path = InstanceSocketPath());
    QString ServerPath() const;

signals:
    void commandReceived(const QString& command);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);

    Acceptor acceptor_;
    QLocalServer* server_ = nullptr;
};

// True when the peer of a connected local socket runs as this process's user.
bool PeerIsSameUser(qintptr socketDescriptor);

}  // namespace korvane::platform::instance
