// main.cpp: entry point of KorvaneUpdater.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <memory>

#include "updater/updater_start.h"

// Shows the updater window and runs the event loop, or exits with 0 when StartUpdater returns
// null.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KorvaneUpdater"));
    // Declared after app, so the window is destroyed while the QApplication still exists.
    std::unique_ptr<korvane::updater::UpdaterWindow> window(korvane::updater::StartUpdater(
        QApplication::arguments().mid(1), korvane::updater::DefaultUpdaterSetup()));
    if (!window) return 0;
    return QApplication::exec();
}
