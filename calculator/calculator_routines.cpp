// calculator_routines.cpp: the calculator windows' bindings in the main program.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calculator/calculator_routines.h"

#include <QPointer>
#include <QVariant>

#include "calculator/distribution_window.h"
#include "launch/calculator_launchers.h"
#include "report/report_output.h"
#include "services/busy_state.h"
#include "services/regional_check.h"
#include "services/window_placement.h"

namespace korvane::calculator {

namespace {

QPointer<CalculatorWindow>& Instance() {
    static QPointer<CalculatorWindow> window;
    return window;
}

}  // namespace

void RegisterCalculatorRoutines() {
    launch::RegisterCalculatorForm(launch::kDistributionCalculatorForm, MakeDistributionWindow);
}

CalculatorServices MainProgramCalculatorServices() {
    CalculatorServices s;
    s.restorePlacement = [](QWidget* w, bool keepSize) {
        services::RestoreFormPlacement(w, keepSize);
    };
    s.savePlacement = [](QWidget* w) { services::SaveFormPlacement(w); };
    s.clearBusyCursor = [] { services::ClearBusyCursor(); };
    s.focusCurrentDocument = [] { services::FocusCurrentDocument(); };
    s.sink = [](const QString& text) { report::AppendTextToChosenReport(text); };
    s.checkRegionalSettings = [] { return services::CheckRegionalSettings(); };
    s.evaluator = numeric::MainProgramParameters();
    s.evaluator.fullPrecision = true;
    return s;
}

void OpenCalculatorWindow() {
    QPointer<CalculatorWindow>& window = Instance();
    // A window closed without being released (hidden by Esc) has had its closing question.
    if (!window.isNull() && !window->isVisible()) delete window.data();
    if (window.isNull()) {
        window = new CalculatorWindow(MainProgramCalculatorServices());
        // Closing releases the instance: the next opening starts with an empty list.
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    services::RestoreFormPlacement(window.data(), true);
    window->setProperty("Tag", QStringLiteral("*"));
    services::ClearBusyCursor();
    window->show();
    window->raise();
    window->activateWindow();
}

CalculatorWindow* OpenedCalculatorWindow() { return Instance().data(); }

}  // namespace korvane::calculator
