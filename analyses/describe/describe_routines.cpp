// describe_routines.cpp: binds the descriptive and parametric routines to their menu rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/describe_routines.h"

#include "analyses/describe/frequency_analysis_window.h"
#include "analyses/describe/poisson_interval_window.h"
#include "analyses/describe/quick_summary_window.h"
#include "analyses/describe/reference_range_window.h"
#include "analyses/describe/shapiro_wilk_window.h"
#include "analyses/describe/t_test_window.h"
#include "analyses/describe/univariate_summary_window.h"
#include "analyses/describe/variance_ratio_window.h"
#include "analyses/frame/analysis_frame.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::describe {

// Ties the routine names used by menu rows to the functions that run them, in four groups that can
// be registered in any order relative to one another. Routines that need only a help context are
// passed directly to RegisterAnalysisRoutine. Those that also need the menu call's k, or only
// that, go through RegisterMenuRoutine with a small lambda that unpacks the call. The strings are
// the lookup keys, so renaming a C++ function must leave its string as the menu row has it.
void RegisterDescriptiveRoutines() {
    using worksheet::MenuCall;
    worksheet::RegisterMenuRoutine(QStringLiteral("RunUnivariateDescriptives"),
                                   [](const MenuCall& call) {
                                       // The help context comes first here, while RunZTest below
                                       // takes k first.
                                       RunUnivariateDescriptives(call.help, call.k);
                                       return false;
                                   });
    worksheet::RegisterMenuRoutine(QStringLiteral("ShowQuickSummary"), [](const MenuCall& call) {
        ShowQuickSummary(call.k);
        return false;
    });
}

// Both routines take just the help context, so no lambda is needed.
void RegisterFrameRoutines() {
    RegisterAnalysisRoutine(QStringLiteral("RunVarianceRatioTest"), RunVarianceRatioTest);
    RegisterAnalysisRoutine(QStringLiteral("RunFrequencyAnalysis"), RunFrequencyAnalysis);
}

void RegisterRangeRoutines() {
    RegisterAnalysisRoutine(QStringLiteral("RunReferenceRange"), RunReferenceRange);
    RegisterAnalysisRoutine(QStringLiteral("RunPoissonConfidenceInterval"),
                            RunPoissonConfidenceInterval);
    RegisterAnalysisRoutine(QStringLiteral("RunShapiroWilkTest"), RunShapiroWilkTest);
}

// Five of the six tests fit the plain analysis form; the z test is the exception because it also
// takes k.
void RegisterTTestRoutines() {
    using worksheet::MenuCall;
    RegisterAnalysisRoutine(QStringLiteral("RunUnpairedTTest"), RunUnpairedTTest);
    RegisterAnalysisRoutine(QStringLiteral("RunUnpairedTFromSummary"), RunUnpairedTFromSummary);
    RegisterAnalysisRoutine(QStringLiteral("RunSingleSampleTTest"), RunSingleSampleTTest);
    RegisterAnalysisRoutine(QStringLiteral("RunSingleSampleTFromSummary"),
                            RunSingleSampleTFromSummary);
    RegisterAnalysisRoutine(QStringLiteral("RunPairedTTest"), RunPairedTTest);
    // The lambda captures nothing, so it can be kept after this function returns.
    worksheet::RegisterMenuRoutine(QStringLiteral("RunZTest"), [](const MenuCall& c) {
        RunZTest(c.k, c.help);
        return false;
    });
}

}  // namespace korvane::analyses::describe
