// i_squared.h: I-squared, the share of variation between studies due to heterogeneity, with
// its test-based (Higgins and Thompson) or non-central chi-square confidence interval.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::numeric {

// In percent; all three MissingValue for a missing q or q < 0, fewer than two studies or a
// confidence outside 0.1..0.99. exact: the bounds are lambda / (lambda + df) at the
// non-centralities lambda at which q is the (1 + confidence) / 2 and the (1 - confidence) / 2
// quantile (0 when q lies below that quantile of the central distribution). A bound never leaves
// 0..100, Q = 0 gives 0 %, and a bound the method does not define (the test-based ones of two
// studies with q <= 2) is MissingValue.
void ComputeISquared(double q, int32_t k, double confidence, double z, bool exact, double& iSquared,
                     double& lower, double& upper);

// x with NCHI2(df, lambda, x) = probability by Brent's zero finder over [low, high]; fault 1
// after 300 iterations. A library failure gives 0 with fault left as it was.
double FindNoncentralChiSquareQuantile(double low, double high, double lambda, double df,
                                       double probability, int32_t& fault);

// The non-centrality lambda >= 0 with NCHI2(df, lambda, q) = probability, 0 when even lambda = 0
// gives no more than probability; MissingValue when the search fails.
double FindNoncentrality(double q, double df, double probability);

}  // namespace korvane::numeric
