// i_squared.h: I-squared, the share of variation between studies due to heterogeneity, with
// its test-based or non-central chi-square confidence interval.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::numeric {

// In percent; all three MissingValue for q < 0, fewer than three studies or a confidence
// outside 0.1..0.99. exact: bounds from non-central chi-square quantiles. A bound never leaves
// 0..100, and Q = 0 gives 0 %.
void ComputeISquared(double q, int32_t k, double confidence, double z, bool exact, double& iSquared,
                     double& lower, double& upper);

// x with NCHI2(df, lambda, x) = probability by Brent's zero finder over [low, high]; fault 1
// after 300 iterations. A library failure gives 0 with fault left as it was.
double FindNoncentralChiSquareQuantile(double low, double high, double lambda, double df,
                                       double probability, int32_t& fault);

}  // namespace korvane::numeric
