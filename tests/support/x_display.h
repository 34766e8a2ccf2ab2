// x_display.h: an X server of the tests' own (Xvfb) on a free display, and the ending of the
// programs a test starts, so that none is left running when the test program ends, also after a
// crash.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_TESTS_SUPPORT_X_DISPLAY_H
#define KORVANE_TESTS_SUPPORT_X_DISPLAY_H

#include <sys/prctl.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <csignal>
#include <memory>
#include <string>

namespace korvane::testing {

// The program gets SIGTERM when the test program ends, however it ends: a crash or a failed
// assertion leaves nothing running either.
inline void EndWithTestProgram(QProcess& program) {
    program.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Ends a program that may still run: asked first, killed when it has not gone within 5 seconds.
inline void EndProgram(QProcess& program) {
    if (program.state() == QProcess::NotRunning) return;
    program.terminate();
    if (!program.waitForFinished(5000)) {
        program.kill();
        program.waitForFinished(5000);
    }
}

// Empty when every program is on the PATH, else which are not installed.
inline std::string MissingPrograms(const QStringList& programs) {
    QStringList missing;
    for (const QString& p : programs)
        if (QStandardPaths::findExecutable(p).isEmpty()) missing << p;
    return missing.isEmpty() ? std::string()
                             : missing.join(QStringLiteral(", ")).toStdString() + " not installed";
}

// Xvfb on a free display, ended with this object.
class TestXServer {
public:
    explicit TestXServer(const QString& screen = QStringLiteral("1024x768x24")) {
        missing_ = MissingPrograms({QStringLiteral("Xvfb")});
        if (!missing_.empty()) return;
        server_ = std::make_unique<QProcess>();
        server_->setStandardInputFile(QProcess::nullDevice());
        server_->setStandardErrorFile(QProcess::nullDevice());
        EndWithTestProgram(*server_);
        // -displayfd writes the number of the free display it chose on standard output;
        // -terminate ends the server when its last client goes.
        server_->start(
            QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
             QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
             QStringLiteral("-terminate")});
        QByteArray number;
        QElapsedTimer clock;
        clock.start();
        while (!number.contains('\n') && clock.elapsed() < 30000 &&
               server_->state() != QProcess::NotRunning) {
            server_->waitForReadyRead(100);
            number += server_->readAllStandardOutput();
        }
        if (!number.contains('\n')) {
            missing_ = "Xvfb did not start";
            End();
            return;
        }
        name_ = u':' + QString::fromLatin1(number.trimmed());
    }
    ~TestXServer() { End(); }
    TestXServer(const TestXServer&) = delete;
    TestXServer& operator=(const TestXServer&) = delete;

    // ":N", or empty when there is no server; then missing() says why.
    const QString& name() const { return name_; }
    const std::string& missing() const { return missing_; }
    bool running() const { return server_ && server_->state() != QProcess::NotRunning; }
    void End() {
        if (server_) EndProgram(*server_);
    }

private:
    std::unique_ptr<QProcess> server_;
    QString name_;
    std::string missing_;
};

}  // namespace korvane::testing

#endif  // KORVANE_TESTS_SUPPORT_X_DISPLAY_H
