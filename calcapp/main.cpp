// main.cpp: entry point of KorvaneCalculator, which lives as long as its one window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include "calcapp/calc_main.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvane::calculator::CalculatorWindow* window = korvane::calcapp::StartCalculatorProgram();
    if (window == nullptr) return 0;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QApplication::setQuitOnLastWindowClosed(true);
    window->show();
    return QApplication::exec();
}
