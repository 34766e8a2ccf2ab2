// single_instance_test.cpp: the hand-over frame, the socket folder, and a second process that
// plays the running instance.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instance/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace korvane::platform::instance {
namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "platform_instance_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}

TEST(InstanceFrame, RoundTripAndDamagedFrames) {
    const QString command = QStringLiteral("FileOpen /data/Études 2019/trial.kvw");
    const QByteArray frame = EncodeCommand(command);
    DecodedCommand whole = DecodeCommand(frame);
    EXPECT_TRUE(whole.complete);
    EXPECT_TRUE(whole.ok);
    EXPECT_EQ(whole.text, command);

    // Half a frame waits for the rest.
    EXPECT_FALSE(DecodeCommand(frame.left(frame.size() - 3)).complete);

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QByteArray huge = frame.left(frame.indexOf('\x01') + 1);
    char length[4];
    qToBigEndian<quint32>(1u << 30, length);
    huge.append(length, 4);
    QByteArray badUtf8 = EncodeCommand(QStringLiteral("ab"));
    badUtf8[badUtf8.size() - 1] = char(0xC3);
    const Case cases[] = {
        {"another program's bytes", QByteArrayLiteral("GET / HTTP/1.0\r\n")},
        {"a length beyond any command line", huge},
        {"bytes after the frame", frame + "x"},
        {"text that is not UTF-8", badUtf8},
    };
    for (const Case& c : cases) {
        const DecodedCommand d = DecodeCommand(c.bytes);
        EXPECT_TRUE(d.complete) << c.what;
        EXPECT_FALSE(d.ok) << c.what;
        EXPECT_TRUE(d.text.isEmpty()) << c.what;
    }
}

TEST(InstanceFrame, CloseRequestIsAFrameOfItsOwn) {
    const QByteArray close = EncodeCloseRequest();
    const DecodedCommand whole = DecodeCommand(close);
    EXPECT_TRUE(whole.complete);
    EXPECT_TRUE(whole.ok);
    EXPECT_TRUE(whole.closeRequest);
    EXPECT_TRUE(whole.text.isEmpty());
    EXPECT_FALSE(DecodeCommand(close.left(close.size() - 1)).complete);
    // No command text, whatever it says, is taken for the request.
    const DecodedCommand word = DecodeCommand(EncodeCommand(QStringLiteral("Close")));
    EXPECT_TRUE(word.ok);
    EXPECT_FALSE(word.closeRequest);
    // The request carries no text: one that does is damaged.
    QByteArray withText = close;
    withText[withText.size() - 1] = '\x02';
    withText.append("ab");
    const DecodedCommand damaged = DecodeCommand(withText);
    EXPECT_TRUE(damaged.complete);
    EXPECT_FALSE(damaged.ok);
    EXPECT_FALSE(damaged.closeRequest);
    EXPECT_FALSE(DecodeCommand(close + "x").ok);
}

TEST(InstanceFrame, ResultFrameRoundTripAndDamage) {
    const QByteArray frame = EncodeResult(1, QStringLiteral("Cannot read /data/Études.kvw"));
    bool complete = false;
    CommandResult whole = DecodeResult(frame, complete);
    EXPECT_TRUE(complete);
    EXPECT_TRUE(whole.received);
    EXPECT_EQ(whole.status, 1);
    EXPECT_EQ(whole.message, QStringLiteral("Cannot read /data/Études.kvw"));
    // Half a frame waits for the rest; the empty message of a success is a whole frame.
    EXPECT_FALSE(DecodeResult(frame.left(frame.size() - 2), complete).received);
    EXPECT_FALSE(complete);
    EXPECT_FALSE(DecodeResult(QByteArray(), complete).received);
    EXPECT_FALSE(complete);
    whole = DecodeResult(EncodeResult(0, QString()), complete);
    EXPECT_TRUE(complete && whole.received);
    EXPECT_EQ(whole.status, 0);
    QByteArray badUtf8 = EncodeResult(0, QStringLiteral("ab"));
    badUtf8[badUtf8.size() - 1] = char(0xC3);
    for (const QByteArray& bad :
         {EncodeCommand(QStringLiteral("FileOpen x")), frame + "x", badUtf8}) {
        const CommandResult r = DecodeResult(bad, complete);
        EXPECT_TRUE(complete);
        EXPECT_FALSE(r.received);
    }
}

// The answer comes when the handler gives it, after any wait; without a handler, or without
// a server, the sender learns so.
TEST(InstanceServer, CloseRequestIsAnsweredWhenTheHandlerIsDone) {
    App();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("live"));
    InstanceServer server([](const QString&) { return true; });
    ASSERT_TRUE(server.Listen(path));
    auto ask = [&](const QString& at) {
        std::optional<CloseAnswer> got;
        QObject context;
        new CloseRequest(at, &context, [&](CloseAnswer a) { got = a; });
        QElapsedTimer clock;
        clock.start();
        while (!got && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return got;
    };
    EXPECT_EQ(ask(path), CloseAnswer::Refused);  // no handler yet
    int asked = 0;
    bool close = false;
    server.SetCloseHandler([&](std::function<void(bool)> answer) {
        ++asked;
        // The close-down's questions take their time.
        QTimer::singleShot(200, [answer, close] { answer(close); });
    });
    EXPECT_EQ(ask(path), CloseAnswer::Refused);
    close = true;
    EXPECT_EQ(ask(path), CloseAnswer::Closed);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(ask(dir.filePath(QStringLiteral("nobody"))), CloseAnswer::NoInstance);
    EXPECT_EQ(ask(QString()), CloseAnswer::NoInstance);
    EXPECT_TRUE(InstanceListening(path));
    EXPECT_FALSE(InstanceListening(dir.filePath(QStringLiteral("nobody"))));
}

TEST(InstanceSocketPath, RuntimeFolderOpenToOthersIsNotUsed) {
    QTemporaryDir open;
    ASSERT_TRUE(open.isValid());
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    ::chmod(QFile::encodeName(open.path()).constData(), 0755);
    qputenv("XDG_RUNTIME_DIR", open.path().toUtf8());
    const QString fallback = InstanceSocketPath();
    ::chmod(QFile::encodeName(open.path()).constData(), 0700);
    const QString own = InstanceSocketPath();
    const QString updater = InstanceSocketPath(QStringLiteral("KorvaneUpdater"));
    qputenv("XDG_RUNTIME_DIR", saved);

    EXPECT_FALSE(fallback.startsWith(open.path())) << fallback.toStdString();
    EXPECT_TRUE(fallback.isEmpty() ||
                fallback.contains(QStringLiteral("korvane-%1").arg(::getuid())));
    EXPECT_EQ(own, open.path() + QStringLiteral("/Korvane-KorvaneDDE"));
    EXPECT_EQ(updater, open.path() + QStringLiteral("/KorvaneUpdater"));
}

// Leaves a socket file behind with nobody listening, as a crashed instance does.
void MakeStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", native.constData());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));
}

TEST(InstanceServer, StaleSocketNeitherSwallowsACommandNorBlocksANewInstance) {
    App();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stale"));
    MakeStaleSocket(path);
    EXPECT_EQ(HandOverCommand(QStringLiteral("FileOpen /tmp/a.kvw"), path),
              HandOverResult::NoInstance);
    InstanceServer server([](const QString&) { return true; });
    EXPECT_TRUE(server.Listen(path));
    // A second server at the same path finds the first one alive.
    InstanceServer second([](const QString&) { return true; });
    EXPECT_FALSE(second.Listen(path));
}

// The running instance in a process of its own: started by the test below with the socket
// path in the environment; prints what it receives and ends after one command.
TEST(InstanceServer, ChildInstance) {
    const QString path = qEnvironmentVariable("KORVANE_TEST_INSTANCE_PATH");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the second process of InstanceServer.SecondProcess";
    App();
    InstanceServer server(
        [](const QString& text) { return !text.startsWith(QStringLiteral("bad")); });
    ASSERT_TRUE(server.Listen(path));
    int received = 0;
    QObject::connect(&server, &InstanceServer::commandReceived, [&](const QString& text) {
        std::printf("received:%s\n", text.toUtf8().constData());
        std::fflush(stdout);
        if (++received == 1) QCoreApplication::quit();
    });
    std::printf("listening\n");
    std::fflush(stdout);
    QCoreApplication::exec();
}

// The running instance with a command runner: it replies how each command ended, status 1 for
// one that says "fail", and ends without a reply at "vanish".
TEST(InstanceServer, ChildRunner) {
    const QString path = qEnvironmentVariable("KORVANE_TEST_RUNNER_PATH");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the second process of InstanceServer.SenderWaits...";
    App();
    InstanceServer server([](const QString&) { return true; });
    ASSERT_TRUE(server.Listen(path));
    server.SetCommandRunner([](const QString& text, const InstanceServer::Reply& reply) {
        std::printf("ran:%s\n", text.toUtf8().constData());
        std::fflush(stdout);
        if (text == QLatin1String("vanish")) std::_Exit(0);
        reply(text.contains(QLatin1String("fail")) ? 1 : 0, QStringLiteral("done ") + text);
    });
    std::printf("listening\n");
    std::fflush(stdout);
    QCoreApplication::exec();
}

// A sender that waits is told how its command ended, by the status and message the instance's
// runner gives; one that does not wait is answered at once; an instance that ends before its
// reply leaves the sender with no result rather than a success.
TEST(InstanceServer, SenderWaitsForTheResultOfItsCommand) {
    App();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("runner"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVANE_TEST_RUNNER_PATH"), path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=InstanceServer.ChildRunner")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray out;
    while (!out.contains("listening") && child.waitForReadyRead(30000))
        out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("listening")) << out.toStdString();

    CommandResult result;
    EXPECT_EQ(HandOverCommand(QStringLiteral("FileConvert /d/ok.kvw"), path, &result),
              HandOverResult::Delivered);
    EXPECT_TRUE(result.received);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.message, QStringLiteral("done FileConvert /d/ok.kvw"));
    EXPECT_EQ(HandOverCommand(QStringLiteral("FileConvert /d/fail.kvw"), path, &result),
              HandOverResult::Delivered);
    EXPECT_TRUE(result.received);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.message, QStringLiteral("done FileConvert /d/fail.kvw"));
    EXPECT_EQ(HandOverCommand(QStringLiteral("FileOpen /d/a.kvw"), path),
              HandOverResult::Delivered);
    EXPECT_EQ(HandOverCommand(QStringLiteral("vanish"), path, &result), HandOverResult::Delivered);
    EXPECT_FALSE(result.received);
    ASSERT_TRUE(child.waitForFinished(30000));
    out += child.readAllStandardOutput();
    EXPECT_TRUE(out.contains("ran:FileOpen /d/a.kvw")) << out.toStdString();
}

TEST(InstanceServer, SecondProcessReceivesTheCommandAndRefusesOthers) {
    App();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("live"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVANE_TEST_INSTANCE_PATH"), path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=InstanceServer.ChildInstance")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray out;
    while (!out.contains("listening") && child.waitForReadyRead(30000))
        out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("listening")) << out.toStdString();

    EXPECT_EQ(HandOverCommand(QStringLiteral("bad form"), path), HandOverResult::Refused);
    const QString command = QStringLiteral("FileOpen /data/my trial.kvw");
    EXPECT_EQ(HandOverCommand(command, path), HandOverResult::Delivered);
    ASSERT_TRUE(child.waitForFinished(30000));
    out += child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_TRUE(out.contains("received:" + command.toUtf8())) << out.toStdString();
    EXPECT_FALSE(out.contains("received:bad")) << out.toStdString();
}

}  // namespace
}  // namespace korvane::platform::instance
