// regression_routines.cpp: binds the regression commands to their menu rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/regression_routines.h"

#include "analyses/frame/analysis_frame.h"
#include "analyses/regression/probit_window.h"
#include "analyses/regression/regression_launch_window.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::regression {

// Connects six launch functions to the routine names that the analysis menus call, so a chosen
// command opens its regression window. The names are plain string keys, so renaming one here
// without changing its menu row breaks that command.
void RegisterRegressionRoutines() {
    RegisterAnalysisRoutine(QStringLiteral("LaunchSimpleRegression"), LaunchSimpleRegression);
    RegisterAnalysisRoutine(QStringLiteral("LaunchMultipleRegression"), LaunchMultipleRegression);
    RegisterAnalysisRoutine(QStringLiteral("LaunchLinearizedEstimates"), LaunchLinearizedEstimates);
    // This launcher and the probit one take the k and help of the menu call, so they are
    // registered through a lambda that unpacks the MenuCall instead of being passed directly.
    worksheet::RegisterMenuRoutine(QStringLiteral("LaunchPrincipalComponents"),
                                   [](const worksheet::MenuCall& call) {
                                       LaunchPrincipalComponents(call.k, call.help);
                                       return false;
                                   });
    RegisterAnalysisRoutine(QStringLiteral("LaunchPolynomialRegression"),
                            LaunchPolynomialRegression);
    worksheet::RegisterMenuRoutine(QStringLiteral("LaunchProbitAnalysis"),
                                   [](const worksheet::MenuCall& call) {
                                       LaunchProbitAnalysis(call.k, call.help);
                                       return false;
                                   });
}

}  // namespace korvane::analyses::regression
