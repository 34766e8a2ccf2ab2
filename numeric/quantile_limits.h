// quantile_limits.h: a sample quantile with distribution-free confidence limits from two
// order statistics.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::numeric {

struct QuantileLimits {
    double estimate = 0.0;
    double lower = 0.0;
    double upper = 0.0;
    double achieved = 0.0;  // confidence reached, per cent
    bool upperCapped = false;
    bool lowerCapped = false;
    int32_t error = 0;  // library fault; non-zero makes both limits MissingValue; -1 no data
};

// x is the sorted sample x[0] <= ... <= x[n-1]; q a fraction; confidence two-sided.
QuantileLimits ComputeQuantileConfidenceLimits(double q, const std::vector<double>& x,
                                               double confidence, bool conservative);

}  // namespace korvane::numeric
