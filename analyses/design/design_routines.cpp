// design_routines.cpp: binds the sample-size and randomisation calculator and preference
// allocation.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/design/design_routines.h"

#include "analyses/design/formula_window.h"
#include "analyses/design/preference_allocation_window.h"
#include "analyses/frame/analysis_frame.h"
#include "launch/calculator_launchers.h"

namespace korvane::analyses::design {

void RegisterDesignRoutines() {
    launch::RegisterCalculatorForm(launch::kFormulaCalculatorForm,
                                   [] { return new FormulaWindow; });
    RegisterAnalysisRoutine(QStringLiteral("RunPreferenceAllocation"), RunPreferenceAllocation);
}

}  // namespace korvane::analyses::design
