// pairwise_computation.h: every pairwise difference of two samples, every pairwise mean of
// one sample (Walsh averages) and every slope between two points, with the median slope and
// its Kendall interval (Theil's estimator).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::worksheet::tools {

// Each from index 1. x and y packed (no missing values).
std::vector<double> PairwiseDifferences(const std::vector<double>& x, const std::vector<double>& y);
std::vector<double> PairwiseMeans(const std::vector<double>& y);
// Points (x[j], y[j]); a pair with equal x gives no slope.
std::vector<double> PairwiseSlopes(const std::vector<double>& x, const std::vector<double>& y);

// The count of results before any is made: p q, k (k + 1) / 2 or k (k - 1) / 2 (the slopes'
// upper bound), in 64 bits so that no column length overflows it.
int64_t PairwiseCount(int16_t mode, int64_t p, int64_t q);

struct MedianSlope {
    double median = 0;
    double lower = 0;  // MissingValue when its rank falls outside the slopes
    double upper = 0;
};

// slopes from index 1 (any order); S Kendall's critical score for the points.
MedianSlope MedianWithInterval(std::vector<double> slopes, int32_t S);

}  // namespace korvane::worksheet::tools
