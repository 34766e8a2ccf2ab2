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

// Call before the QApplication is made.
inline void UseOffscreenPlatform() { qputenv("QT_QPA_PLATFORM", "offscreen"); }

// The program started by main()'s own routine in the given fresh folders; null when it did not
// start.
inline shell::MainWindow* StartProgram(QApplication& app, const QTemporaryDir& settings,
                                       const QTemporaryDir& runtime) {
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    qputenv("KORVANE_SETTINGS_DIR", settings.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("KORVANE_NUMLIB_DIR", KORVANE_BENCH_BIN_DIR);
    QTimer::singleShot(5, &CloseOpeningDialogWhenShown);
    int code = 0;
    shell::MainWindow* main = shell::StartProgram(app, {}, code);
    if (main != nullptr) Flush();
    return main;
}

}  // namespace korvane::bench
