// qt_test_app.h: one QApplication for widget tests, and answering modal windows from a test.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>

namespace korvane::testing {

inline void EnsureApp() {
    if (QApplication::instance() != nullptr) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "korvane_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// A member declared before any widget member, so the application exists first.
struct AppGuard {
    AppGuard() { EnsureApp(); }
};

// Runs action on the modal window once it is up. exec() blocks the caller, so this polls;
// the limit is in time, not tries, so a loaded machine gets as long as an idle one.
// With a title, only the modal window of that title counts: another one up first (a dialog that
// a script answers a moment later, on a loaded machine) is passed over.
inline void WhenModalShown(std::function<void(QWidget*)> action, int timeoutMs = 30000,
                           const QString& title = QString()) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [action, timeoutMs, clock, poll, title] {
        QWidget* w = QApplication::activeModalWidget();
        if (w != nullptr && w->isVisible() && (title.isEmpty() || w->windowTitle() == title)) {
            action(w);
            *poll = nullptr;  // breaks the self-reference
        } else if (clock->elapsed() < timeoutMs) {
            QTimer::singleShot(5, *poll);
        } else {
            *poll = nullptr;
        }
    };
    QTimer::singleShot(5, *poll);
}

}  // namespace korvane::testing
