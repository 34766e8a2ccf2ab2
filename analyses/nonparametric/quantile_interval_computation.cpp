// quantile_interval_computation.cpp: the sorted sample handed to the order-statistic limits.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/nonparametric/quantile_interval_computation.h"

#include "platform/sortlib/array_sort.h"

namespace korvane::analyses::nonparametric {

// Sorts its own copy of the sample, because order-statistic limits need ascending values, and
// leaves the caller's data in their order.
numeric::QuantileLimits ComputeQuantileInterval(std::vector<double> values, double p,
                                                double confidence, bool conservative) {
    platform::sortlib::DxSortArray(values, 0, int32_t(values.size()) - 1);
    return numeric::ComputeQuantileConfidenceLimits(p, values, confidence, conservative);
}

// 0.25 is kept, while 0, 1 and 25 all become 0.5; NaN fails both comparisons and does too.
double QuantileOrMedian(double typed) { return typed > 0 && typed < 1 ? typed : 0.5; }

}  // namespace korvane::analyses::nonparametric
