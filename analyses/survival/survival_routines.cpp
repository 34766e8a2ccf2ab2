// survival_routines.cpp: binds the survival analyses to their menu rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/survival/survival_routines.h"

#include "analyses/frame/analysis_frame.h"
#include "analyses/survival/kaplan_meier_window.h"
#include "analyses/survival/life_table_window.h"
#include "analyses/survival/log_rank_window.h"
#include "analyses/survival/wei_lachin_window.h"

namespace korvane::analyses::survival {

// Ties each survival command's function to the name string by which the menu table refers to it,
// so a changed name must change in both places and a new survival analysis needs its own line
// here.
void RegisterSurvivalRoutines() {
    RegisterAnalysisRoutine(QStringLiteral("RunKaplanMeier"), RunKaplanMeier);
    RegisterAnalysisRoutine(QStringLiteral("RunLogRankTests"), RunLogRankTests);
    RegisterAnalysisRoutine(QStringLiteral("RunFollowUpLifeTable"), RunFollowUpLifeTable);
    RegisterAnalysisRoutine(QStringLiteral("RunAbridgedLifeTable"), RunAbridgedLifeTable);
    RegisterAnalysisRoutine(QStringLiteral("RunWeiLachin"), RunWeiLachin);
}

}  // namespace korvane::analyses::survival
