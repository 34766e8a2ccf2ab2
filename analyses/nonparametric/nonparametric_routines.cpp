// nonparametric_routines.cpp: binds the nonparametric analyses to their menu rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/nonparametric/nonparametric_routines.h"

#include "analyses/frame/analysis_frame.h"
#include "analyses/nonparametric/cuzick_trend_window.h"
#include "analyses/nonparametric/diversity_window.h"
#include "analyses/nonparametric/gini_window.h"
#include "analyses/nonparametric/kendall_window.h"
#include "analyses/nonparametric/mann_whitney_window.h"
#include "analyses/nonparametric/quantile_interval_window.h"
#include "analyses/nonparametric/signed_rank_window.h"
#include "analyses/nonparametric/smirnov_window.h"
#include "analyses/nonparametric/spearman_window.h"
#include "analyses/nonparametric/theil_regression_window.h"

namespace korvane::analyses::nonparametric {

// Pairs ten routine names with the functions that run them, so that an analysis can be looked up
// by its text name. It holds no state of its own, and the registrations do not depend on one
// another.
void RegisterNonparametricRoutines() {
    // Name and function are separate arguments, so the compiler cannot notice a misspelt name or a
    // name paired with the wrong function. When a routine is added or renamed, change the string
    // here together with the list in the header and whatever refers to that name.
    RegisterAnalysisRoutine(QStringLiteral("RunMannWhitney"), RunMannWhitney);
    RegisterAnalysisRoutine(QStringLiteral("RunWilcoxonSignedRanks"), RunWilcoxonSignedRanks);
    RegisterAnalysisRoutine(QStringLiteral("RunKendallCorrelation"), RunKendallCorrelation);
    RegisterAnalysisRoutine(QStringLiteral("RunSpearmanCorrelation"), RunSpearmanCorrelation);
    RegisterAnalysisRoutine(QStringLiteral("RunNonparametricRegression"),
                            RunNonparametricRegression);
    RegisterAnalysisRoutine(QStringLiteral("RunCuzickTrendTest"), RunCuzickTrendTest);
    RegisterAnalysisRoutine(QStringLiteral("RunSmirnovTwoSample"), RunSmirnovTwoSample);
    RegisterAnalysisRoutine(QStringLiteral("RunQuantileConfidenceInterval"),
                            RunQuantileConfidenceInterval);
    RegisterAnalysisRoutine(QStringLiteral("RunGiniCoefficient"), RunGiniCoefficient);
    RegisterAnalysisRoutine(QStringLiteral("RunDiversityIndices"), RunDiversityIndices);
}

}  // namespace korvane::analyses::nonparametric
