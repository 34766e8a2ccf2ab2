// pairwise_computation.cpp: pairwise differences, means and slopes, and the median slope.
//
// Method: the slopes are sorted with the sorting library; the median is the middle slope or
//   the mean of the two middle ones; the interval takes the slopes of ranks
//   trunc((N - S) / 2) and round((N + S) / 2) (halves to even), S being Kendall's critical
//   score (Sen 1968, JASA 63:1379-1389; Hollander and Wolfe, Nonparametric Statistical
//   Methods, section 9.4).
// Special cases: a rank outside 1..N gives MissingValue for that limit; no slope at all gives
//   MissingValue for all three.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/pairwise_computation.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/missing_value.h"
#include "platform/sortlib/array_sort.h"

namespace korvane::worksheet::tools {

using platform::runtime::MissingValue;

std::vector<double> PairwiseDifferences(const std::vector<double>& x,
                                        const std::vector<double>& y) {
    std::vector<double> out{0.0};
    for (size_t i = 1; i < x.size(); ++i)
        for (size_t j = 1; j < y.size(); ++j) out.push_back(x[i] - y[j]);
    return out;
}

std::vector<double> PairwiseMeans(const std::vector<double>& y) {
    std::vector<double> out{0.0};
    for (size_t i = 1; i < y.size(); ++i)
        for (size_t j = i; j < y.size(); ++j) out.push_back((y[i] + y[j]) / 2);
    return out;
}

std::vector<double> PairwiseSlopes(const std::vector<double>& x, const std::vector<double>& y) {
    std::vector<double> out{0.0};
    const size_t k = std::min(x.size(), y.size());
    for (size_t i = 1; i + 1 < k; ++i)
        for (size_t j = i + 1; j < k; ++j)
            if (x[i] != x[j]) out.push_back((y[i] - y[j]) / (x[i] - x[j]));
    return out;
}

int64_t PairwiseCount(int16_t mode, int64_t p, int64_t q) {
    switch (mode) {
        case 1:
            return p * q;
        case 2:
            return q * (q + 1) / 2;
        default:
            return q * (q - 1) / 2;
    }
}

MedianSlope MedianWithInterval(std::vector<double> slopes, int32_t S) {
    MedianSlope out{MissingValue, MissingValue, MissingValue};
    const int32_t n = int32_t(slopes.size()) - 1;
    if (n < 1) return out;
    platform::sortlib::DxSortArray(slopes, 1, n);
    const double m = std::clamp((n + 1) / 2.0, 1.0, double(n));
    const int32_t whole = int32_t(std::floor(m));
    out.median = m == whole ? slopes[size_t(whole)]
                            : slopes[size_t(whole)] +
                                  (m - whole) * (slopes[size_t(whole) + 1] - slopes[size_t(whole)]);
    // Hollander and Wolfe: from slope (n - S)/2 to slope (n + S)/2 + 1, S being the critical
    // score less 2 as KendallCriticalTau gives it.
    const int32_t lower = (n - S) / 2;
    const int32_t upper = int32_t(std::nearbyint((n + S) / 2.0)) + 1;
    if (lower >= 1 && lower <= n) out.lower = slopes[size_t(lower)];
    if (upper >= 1 && upper <= n) out.upper = slopes[size_t(upper)];
    return out;
}

}  // namespace korvane::worksheet::tools
