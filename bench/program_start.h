// program_start.h: the program as main() starts it, for the benchmarks of its windows: offscreen,
// in fresh settings and runtime folders, the opening dialog closed without a choice; and the
// process's resident memory, read between the windows' steps.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "shell/close_down.h"
#include "shell/main_window.h"
#include "shell/opening_dialog.h"
#include "shell/startup.h"

namespace korvane::bench {

// Runs what the windows posted, deferred deletes included.
inline void Flush() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The process's resident memory now, in megabytes (10^6 bytes).
inline double ResidentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ')[0].toDouble() * 1024 / 1e6;
    return 0;
}

// The opening dialog the start ends with is closed without a choice as soon as it is up.
inline void CloseOpeningDialogWhenShown() {
    if (shell::OpeningDialog* d = shell::CurrentOpeningDialog(); d && d->isVisible())
        d->done(0);
    else
        QTimer::singleShot(5, &CloseOpeningDialogWhenShown);
}

// The program started by main()'s own routine, offscreen, in fresh settings and runtime
// folders, and closed down as File > Exit closes it when the benchmark ends. main() is null when
// it did not start.
class StartedProgram {
public:
    explicit StartedProgram(const char* name) : name_(name) {
        ::chmod(QFile::encodeName(runtime_.path()).constData(), 0700);
        qputenv("KORVANE_SETTINGS_DIR", settings_.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        qputenv("KORVANE_NUMLIB_DIR", KORVANE_BENCH_BIN_DIR);
        QTimer::singleShot(5, &CloseOpeningDialogWhenShown);
        int code = 0;
        main_ = shell::StartProgram(app_, {}, code);
        if (main_ != nullptr) Flush();
    }
    ~StartedProgram() {
        if (main_ == nullptr) return;
        shell::QueryCloseDown();
        shell::FinishCloseDown();
        delete main_;
        Flush();
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    shell::MainWindow* main() const { return main_; }

private:
    static bool Offscreen() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }

    // In the order they are made: the platform is chosen before the application exists.
    bool offscreen_ = Offscreen();
    QByteArray name_;
    int argc_ = 1;
    char* argv_[2] = {name_.data(), nullptr};
    QApplication app_{argc_, argv_};
    QTemporaryDir settings_, runtime_;
    shell::MainWindow* main_ = nullptr;
};

}  // namespace korvane::bench
