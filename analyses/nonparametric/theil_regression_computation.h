// theil_regression_computation.h: the Theil line of an outcome on a predictor: the median of
// the pairwise slopes with limits from the critical value of Kendall's score, and the
// intercept from the medians of both variables.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::analyses::nonparametric {

struct TheilRegression {
    int32_t n = 0;
    int64_t slopes = 0;    // pairs with different x
    int32_t critical = 0;  // Kendall's critical score C
    // MissingValue where not computed: more than 2000 pairs, no slope, a limit whose index
    // falls outside the slopes, or no critical score.
    double slope = 0, lower = 0, upper = 0, intercept = 0;
    double medianX = 0, medianY = 0;
};

// The median of an ascending array by the position (m + 1)/2, interpolated.
double MedianOfSorted(const std::vector<double>& a);

// confidence a fraction; x predictor, y outcome, complete pairs.
TheilRegression ComputeTheilRegression(const std::vector<double>& x, const std::vector<double>& y,
                                       double confidence);

}  // namespace korvane::analyses::nonparametric
