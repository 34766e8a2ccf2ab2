// box_statistics.h: the centre, edges and outlier fences of one box of the box and whisker plot.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace korvane::graphics {

enum class BoxKind : int32_t {
    Quartiles = 1,           // median and quartiles, fences 1.5 IQR beyond the quartiles
    StandardDeviation = 2,   // mean -/+ SD, fences mean -/+ 2 SD
    ConfidenceInterval = 3,  // mean -/+ t SD / sqrt(n), fences mean -/+ 2 SD
};

struct BoxStatistics {
    double centre = 0, lower = 0, upper = 0;
    double lowerFence = 0, upperFence = 0;
};

// Quantile at p of ascending values by position p (n + 1), held to 1..n, interpolated between
// neighbours (R's quantile type 6). Empty input gives 0.
double PositionQuantile(const std::vector<double>& sorted, double p);

// values: in any order, read where they lie: the quartiles are order statistics found by
// selection, the same figures as read from a sorted copy. tailProbability is the upper-tail
// probability of the t quantile of ConfidenceInterval. One value gives a zero-width box with
// its fences on it; a sum of squares beyond 1E+300 does too, at the mean.
BoxStatistics ComputeBoxStatistics(std::span<const double> values, BoxKind kind,
                                   double tailProbability);
BoxStatistics ComputeBoxStatistics(const std::vector<double>& values, BoxKind kind,
                                   double tailProbability);
// The same, given the least and greatest of the values (which the plot has from its own pass).
BoxStatistics ComputeBoxStatistics(std::span<const double> values, double least, double greatest,
                                   BoxKind kind, double tailProbability);

}  // namespace korvane::graphics
