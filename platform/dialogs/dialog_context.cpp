// dialog_context.cpp: main window, twips, screen pointer and busy cursor.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/dialog_context.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "platform/dialogs/file_dialog.h"
#include "platform/runtime/program_state.h"

namespace korvane::platform::dialogs {

namespace {

struct Context {
    QPointer<QWidget> mainWindow;
    std::function<int()> gridGet;
    std::function<void(int)> gridSet;
};

Context& State() {
    static Context c;
    return c;
}

}  // namespace

void SetMainWindow(QWidget* window) { State().mainWindow = window; }

void ResetState() {
    SetMainWindow(nullptr);
    FileDialogRequest() = FileDialogRequestRecord{};
}

namespace {
[[maybe_unused]] const bool kStateResetRegistered =
    platform::runtime::RegisterStateReset(&ResetState);
}  // namespace
QWidget* MainWindow() { return State().mainWindow.data(); }

double TwipsPerPixel() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

int TwipsToPixels(double twips) {
    return static_cast<int>(std::nearbyint(twips / TwipsPerPixel()));
}
double PixelsToTwips(int pixels) { return pixels * TwipsPerPixel(); }

QSize ScreenSizeTwips() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize px = screen != nullptr ? screen->geometry().size() : QSize(1920, 1080);
    return {static_cast<int>(std::nearbyint(PixelsToTwips(px.width()))),
            static_cast<int>(std::nearbyint(PixelsToTwips(px.height())))};
}

QRect FrameTwips(const QWidget* w) {
    if (w == nullptr) return {};
    const QRect f = w->frameGeometry();
    return {static_cast<int>(std::nearbyint(PixelsToTwips(f.left()))),
            static_cast<int>(std::nearbyint(PixelsToTwips(f.top()))),
            static_cast<int>(std::nearbyint(PixelsToTwips(f.width()))),
            static_cast<int>(std::nearbyint(PixelsToTwips(f.height())))};
}

int ScreenPointer() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return 0;
    const QCursor* c = QGuiApplication::overrideCursor();
    return (c != nullptr && c->shape() == Qt::WaitCursor) ? 11 : 0;
}

void SetScreenPointer(int pointer) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
    if (pointer == 11) {
        if (QGuiApplication::overrideCursor() == nullptr)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        while (QGuiApplication::overrideCursor() != nullptr)
            QGuiApplication::restoreOverrideCursor();
    }
}

void SetBusyCursor() {
    SetScreenPointer(11);
    if (State().gridGet && State().gridSet && State().gridGet() >= 0) State().gridSet(11);
}

void ClearBusyCursor() {
    if (ScreenPointer() != 0) SetScreenPointer(0);
    if (State().gridGet && State().gridSet) {
        const int p = State().gridGet();
        if (p > 0) State().gridSet(0);
    }
}

void SetGridPointerHooks(std::function<int()> get, std::function<void(int)> set) {
    State().gridGet = std::move(get);
    State().gridSet = std::move(set);
}

}  // namespace korvane::platform::dialogs
