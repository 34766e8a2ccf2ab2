// anova_routines.cpp: binds the analysis-of-variance front ends to their menu rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/anova/anova_routines.h"

#include "analyses/anova/agreement_window.h"
#include "analyses/anova/anova_launch_window.h"
#include "analyses/anova/anova_window.h"
#include "analyses/anova/crossover_window.h"
#include "analyses/anova/latin_square_window.h"
#include "analyses/frame/analysis_frame.h"
#include "launch/calculator_launchers.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::anova {

// Ties the names that menu rows carry to the code that runs them, and makes the
// analysis-of-variance window available by its form name through a factory that builds a new
// window on each call. The names are plain strings matched at run time, so a changed spelling
// still compiles but no longer meets its menu row. It has to run before a menu row or launcher
// asks for one of these names.
void RegisterAnovaRoutines() {
    launch::RegisterCalculatorForm(kAnovaFormName, [] { return new AnovaWindow; });
    RegisterAnalysisRoutine(QStringLiteral("LaunchOneWayAnova"), LaunchOneWayAnova);
    RegisterAnalysisRoutine(QStringLiteral("LaunchKruskalWallisTest"), LaunchKruskalWallisTest);
    RegisterAnalysisRoutine(QStringLiteral("LaunchTwoWayAnova"), LaunchTwoWayAnova);
    RegisterAnalysisRoutine(QStringLiteral("LaunchFriedmanTest"), LaunchFriedmanTest);
    RegisterAnalysisRoutine(QStringLiteral("RunLatinSquare"), RunLatinSquare);
    RegisterAnalysisRoutine(QStringLiteral("RunCrossover"), RunCrossover);
    RegisterAnalysisRoutine(QStringLiteral("LaunchNestedAnova"), LaunchNestedAnova);
    // This one is bound as a worksheet menu routine instead, so a lambda adapts it: the menu call
    // is ignored and false is returned whatever the analysis did.
    worksheet::RegisterMenuRoutine(QStringLiteral("RunContinuousAgreement"),
                                   [](const worksheet::MenuCall&) {
                                       RunContinuousAgreement();
                                       return false;
                                   });
    RegisterAnalysisRoutine(QStringLiteral("LaunchReplicateTwoWayAnova"),
                            LaunchReplicateTwoWayAnova);
}

}  // namespace korvane::analyses::anova
