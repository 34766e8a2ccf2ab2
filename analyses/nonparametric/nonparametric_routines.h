// nonparametric_routines.h: binds the nonparametric analyses to their menu rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::analyses::nonparametric {

// "RunMannWhitney", "RunWilcoxonSignedRanks", "RunKendallCorrelation",
// "RunSpearmanCorrelation", "RunNonparametricRegression", "RunCuzickTrendTest",
// "RunSmirnovTwoSample", "RunQuantileConfidenceInterval", "RunGiniCoefficient" and
// "RunDiversityIndices".
void RegisterNonparametricRoutines();

}  // namespace korvane::analyses::nonparametric
