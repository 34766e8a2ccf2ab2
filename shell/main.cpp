// main.cpp: entry point of Korvane.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <cstdlib>

#include "shell/shell_utils.h"
#include "shell/startup.h"

int main(int argc, char* argv[]) {
    QStringList raw;
    for (int i = 1; i < argc; ++i) raw << QString::fromLocal8Bit(argv[i]);
    // A conversion shows no window, so it runs without a display too.
    const bool display =
        std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (!display && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        korvane::shell::ParseCommandText(korvane::shell::CommandLineText(raw)).form ==
            korvane::shell::CommandForm::FileConvert)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return korvane::shell::RunProgram(app, QCoreApplication::arguments().mid(1));
}
