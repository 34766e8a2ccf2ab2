// histogram_counts.h: the counts of a histogram's bins, with the values that lie outside them.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace korvane::graphics {

struct HistogramCounts {
    std::vector<int64_t> counts;    // bin k (from 0): lower edge < v <= upper edge, bin 0 closed
    std::vector<double> midPoints;  // firstMid + k x interval
    int64_t below = 0, above = 0;   // values below the first lower edge, above the last
    int64_t largest = 0;            // the largest count
};

// Bins of mid-points firstMid + k x interval, k = 0..bins - 1, each bin reaching half an
// interval either side; a value on an edge belongs to the bin below it, and one on the first
// bin's lower edge to the first bin (closed on both sides). The values may be in any order:
// values not ascending are counted one by one, to the same counts.
// Fewer than one bin: no bins, every value counted below or above the first mid-point.
HistogramCounts CountHistogramBins(std::span<const double> values, int32_t bins, double firstMid,
                                   double interval);
HistogramCounts CountHistogramBins(const std::vector<double>& values, int32_t bins, double firstMid,
                                   double interval);

}  // namespace korvane::graphics

namespace korvane::graphics {

// The fitted normal curve over a histogram's mid-points, in counts: mean and sd of the n
// values, the curve scaled by interval x n / (sd sqrt(2 pi)), sampled from the first mid-point
// in stepsPerInterval steps per interval across lastIndex intervals (lastIndex x steps + 1
// heights). Empty when there is no interval to cross (one bin), no step or no spread.
std::vector<double> NormalCurveHeights(double mean, double sd, int64_t n, double firstMid,
                                       double interval, int32_t lastIndex,
                                       int32_t stepsPerInterval);

}  // namespace korvane::graphics
