// variance_routines.cpp: menu bindings of the variance-ratio test and the frequency analysis.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/variance_routines.h"

#include "analyses/describe/frequency_analysis_window.h"
#include "analyses/describe/variance_ratio_window.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::describe {

void RegisterFrameRoutines() {
    worksheet::RegisterMenuRoutine(QStringLiteral("RunVarianceRatioTest"), [](const worksheet::MenuCall& call) {
        RunVarianceRatioTest(call.help);
        return false;
    });
    worksheet::RegisterMenuRoutine(QStringLiteral("RunFrequencyAnalysis"), [](const worksheet::MenuCall& call) {
        RunFrequencyAnalysis(call.help);
        return false;
    });
}

}  // namespace korvane::analyses::describe
