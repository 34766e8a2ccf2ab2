// quantile_interval_computation.h: a sample quantile with its distribution-free limits from
// two order statistics, for one column's values.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "numeric/quantile_limits.h"

namespace korvane::analyses::nonparametric {

// values in any order (missing cells left out); p strictly between 0 and 1, confidence a
// fraction.
numeric::QuantileLimits ComputeQuantileInterval(std::vector<double> values, double p,
                                                double confidence, bool conservative);

// The quantile as typed: a value not strictly between 0 and 1 is the median.
double QuantileOrMedian(double typed);

}  // namespace korvane::analyses::nonparametric
