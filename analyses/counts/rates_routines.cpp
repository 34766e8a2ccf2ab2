// rates_routines.cpp: binds the rates analyses on worksheet columns to their menu rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/rates_routines.h"

#include "analyses/counts/standardisation_window.h"
#include "analyses/frame/analysis_frame.h"

namespace korvane::analyses::counts {

void RegisterRatesRoutines() {
    RegisterAnalysisRoutine(QStringLiteral("RunIndirectStandardization"),
                            RunIndirectStandardization);
    RegisterAnalysisRoutine(QStringLiteral("RunDirectStandardization"), RunDirectStandardization);
    RegisterAnalysisRoutine(QStringLiteral("RunStandardizedRateComparison"),
                            RunStandardizedRateComparison);
}

}  // namespace korvane::analyses::counts
