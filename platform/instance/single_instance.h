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
// The same folder rule for another program's own socket, named name.
QString InstanceSocketPath(const QString& name);

enum class HandOverResult {
    Delivered,   // a live instance took the command
    Refused,     // a live instance answered but would not take it (not a command form)
    NoInstance,  // nobody is listening: this process should run as the instance
};

// What a command handed over ended with, as the instance that ran it reports: the status a
// process would exit with (0 for success) and its message for standard error.
struct CommandResult {
    bool received = false;  // the instance reported it (false: it ended or went silent first)
    int32_t status = 0;
    QString message;
};

// Sends the command to the instance listening at path and waits for its answer; a socket
// file without a live peer, or a peer that never answers, gives NoInstance. With result, a
// delivered command is also waited for until the instance reports how it ended, as long as
// the instance keeps the connection.
HandOverResult HandOverCommand(const QString& command, const QString& path = InstanceSocketPath(),
                               CommandResult* result = nullptr);

// The wire form of one command: magic, 4-byte big-endian length, UTF-8 text.
QByteArray EncodeCommand(const QString& command);
// The request to close the running program: a magic of its own and no text, so that no
// command text can ever be taken for it.
QByteArray EncodeCloseRequest();
// A whole frame's text; empty optional-like result (ok false) for anything malformed.
struct DecodedCommand {
    bool complete = false;      // the buffer holds a whole frame
    bool ok = false;            // and it is well-formed
    bool closeRequest = false;  // a well-formed close request (text empty)
    QString text;
};
DecodedCommand DecodeCommand(const QByteArray& buffer);
// The frame of a command's result: a magic of its own, a 4-byte big-endian length, the
// 4-byte big-endian status and the message in UTF-8. Decoding leaves received false until a
// whole, well-formed frame is in the buffer; complete says whether more bytes could help.
QByteArray EncodeResult(int32_t status, const QString& message);
CommandResult DecodeResult(const QByteArray& buffer, bool& complete);

enum class CloseAnswer {
    Closed,      // the instance went through its close-down
    Refused,     // it stays: a question was open, or the user kept it running
    NoInstance,  // nobody listens there (any more)
};

// Asks the instance at path to close and reports its answer once, without blocking: the
// instance may first ask the user about unsaved work, which takes as long as the user takes.
// done runs from the event loop, never after context is destroyed.
class CloseRequest final : public QObject {
    Q_OBJECT
public:
    CloseRequest(const QString& path, QObject* context, std::function<void(CloseAnswer)> done);

private:
    void finish(CloseAnswer answer);

    QLocalSocket* socket_ = nullptr;
    std::function<void(CloseAnswer)> done_;
    bool finished_ = false;
};

// True when a live instance accepts connections at path (a stale socket file does not).
bool InstanceListening(const QString& path);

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

    // Serves close requests: the handler runs from the event loop and calls answer once, with
    // true when the program has closed down and false when it stays. Without a handler every
    // close request is refused.
    using CloseHandler = std::function<void(std::function<void(bool closed)> answer)>;
    void SetCloseHandler(CloseHandler handler);

    // Runs the commands taken from the event loop, in place of commandReceived: the runner
    // calls reply once with how the command ended, which goes back to a sender that waits for
    // it, and may go on after (to close the program, say).
    using Reply = std::function<void(int32_t status, const QString& message)>;
    using CommandRunner = std::function<void(const QString& command, const Reply& reply)>;
    void SetCommandRunner(CommandRunner runner);

signals:
    void commandReceived(const QString& command);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);

    void onCloseRequest(QLocalSocket* socket);

    Acceptor acceptor_;
    CloseHandler closeHandler_;
    CommandRunner runner_;
    QLocalServer* server_ = nullptr;
};

// True when the peer of a connected local socket runs as this process's user.
bool PeerIsSameUser(qintptr socketDescriptor);

}  // namespace korvane::platform::instance
