// meta_routines.cpp: binds the meta-analysis routines to their menu rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/meta_routines.h"

#include "analyses/frame/analysis_frame.h"
#include "analyses/meta/effect_size_window.h"
#include "analyses/meta/incidence_rate_window.h"
#include "analyses/meta/meta_options_window.h"
#include "analyses/meta/odds_ratio_window.h"
#include "analyses/meta/peto_window.h"
#include "analyses/meta/proportion_window.h"
#include "analyses/meta/relative_risk_window.h"
#include "analyses/meta/risk_difference_window.h"
#include "analyses/meta/summary_statistic_window.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::meta {

// Ties the name of each meta-analysis menu row to the function that runs it, so that the worksheet
// menus can start an analysis by name alone. Functions handed over as they stand go through
// RegisterAnalysisRoutine; the two entries that need the call's k are wrapped in lambdas for
// RegisterMenuRoutine. The strings have to match the menu table's names exactly.
void RegisterMetaRoutines() {
    using worksheet::MenuCall;
    // The number k of the menu row becomes a flag here: 0 passes false, whatever else passes true.
    worksheet::RegisterMenuRoutine(QStringLiteral("EditMetaOptions"), [](const MenuCall& call) {
        EditMetaOptions(call.k != 0);
        return false;
    });
    RegisterAnalysisRoutine(QStringLiteral("RunPetoOddsRatioMeta"), RunPetoOddsRatioMeta);
    RegisterAnalysisRoutine(QStringLiteral("RunRiskDifferenceMeta"), RunRiskDifferenceMeta);
    RegisterAnalysisRoutine(QStringLiteral("RunEffectSizeMeta"), RunEffectSizeMeta);
    RegisterAnalysisRoutine(QStringLiteral("RunProportionMeta"), RunProportionMeta);
    RegisterAnalysisRoutine(QStringLiteral("RunSummaryStatisticMeta"), RunSummaryStatisticMeta);
    // Unlike the options entry, this one hands k on as a number, next to the help context.
    worksheet::RegisterMenuRoutine(QStringLiteral("RunIncidenceRateMeta"),
                                   [](const MenuCall& call) {
                                       RunIncidenceRateMeta(call.help, call.k);
                                       return false;
                                   });
    RegisterAnalysisRoutine(QStringLiteral("RunRelativeRiskMeta"), RunRelativeRiskMeta);
    RegisterAnalysisRoutine(QStringLiteral("RunMantelHaenszelOddsRatioMeta"),
                            RunMantelHaenszelOddsRatioMeta);
}

}  // namespace korvane::analyses::meta
