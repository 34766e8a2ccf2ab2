// describe_routines.h: binds the descriptive and parametric routines to their menu rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::analyses::describe {

// "RunUnivariateDescriptives" (help context, menu index 1 or 2) and "ShowQuickSummary"
// (a column number, -1 to ask for a selection). The worksheet paste of the univariate summary
// is its last step and has no menu row of its own.
void RegisterDescriptiveRoutines();

// "RunVarianceRatioTest" and "RunFrequencyAnalysis".
void RegisterFrameRoutines();

// "RunReferenceRange", "RunPoissonConfidenceInterval" and "RunShapiroWilkTest".
void RegisterRangeRoutines();

// "RunUnpairedTTest", "RunUnpairedTFromSummary", "RunSingleSampleTTest",
// "RunSingleSampleTFromSummary", "RunPairedTTest" and "RunZTest".
void RegisterTTestRoutines();

}  // namespace korvane::analyses::describe
