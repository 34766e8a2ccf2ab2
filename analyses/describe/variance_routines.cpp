// variance_routines.cpp: menu bindings of the variance-ratio test and the frequency analysis.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/variance_routines.h"

#include "analyses/describe/frequency_analysis_window.h"
#include "analyses/describe/variance_ratio_window.h"
#include "analyses/frame/analysis_frame.h"

namespace korvane::analyses::describe {

void RegisterFrameRoutines() {
    RegisterAnalysisRoutine(QStringLiteral("RunVarianceRatioTest"), RunVarianceRatioTest);
    RegisterAnalysisRoutine(QStringLiteral("RunFrequencyAnalysis"), RunFrequencyAnalysis);
}

}  // namespace korvane::analyses::describe
