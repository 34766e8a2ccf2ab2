// roc_statistics.h: the figures of one ROC series, all taken from its two samples sorted once:
// the 2 x 2 counts at a cut-off, the weighted optimum over the pooled values, the curve points,
// the area under the drawn curve, and the Mann-Whitney area with its DeLong standard error.
// Each walk over the candidates is linear in the series' size; no figure visits all pairs.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/roc_cutoff.h"

namespace korvane::graphics {

// One series with both samples sorted ascending (0-based), and the pooled values as the
// candidate cut-offs, ascending, duplicates kept.
struct SortedRocSeries {
    std::vector<double> present;
    std::vector<double> absent;
    std::vector<double> pooled;
};
SortedRocSeries SortRocSeries(std::vector<double> present, std::vector<double> absent);

struct RocCounts {
    int32_t truePositives = 0, falsePositives = 0, falseNegatives = 0, trueNegatives = 0;
    double sensitivity = 0, specificity = 0;
};
RocCounts CountAtCutoff(const SortedRocSeries& s, double cutoff, CutoffRule rule);

// The first candidate, in ascending order, whose weight x sensitivity + specificity is strictly
// greater than every one before it (and than 0); found is false when none is.
struct RocOptimum {
    bool found = false;
    double cutoff = 0;
    RocCounts counts;
};
RocOptimum FindOptimumCutoff(const SortedRocSeries& s, CutoffRule rule, double weight);

// The ROC point (1 - specificity, sensitivity) of every candidate, in ascending candidate order.
struct RocPoint {
    double x = 0, y = 0;
};
std::vector<RocPoint> RocCurvePoints(const SortedRocSeries& s, CutoffRule rule);

// The trapezoid area under the curve (numeric::RocAreaTrapezoid), its points taken from the
// (1, 1) end: in candidate order under rules 1 and 2, reversed under rules 3 and 4.
double RocCurveArea(const std::vector<RocPoint>& points, CutoffRule rule);

// U counts the (present, absent) pairs with the present value larger, ties one half; area =
// U / (n1 n2), theta the larger of area and 1 - area. se is the DeLong standard error from the
// placement values, MissingValue when either sample has fewer than two values (a variance
// term is then undefined) or is empty.
struct RocAreaEstimate {
    double U = 0;
    double area = 0;
    double theta = 0;
    double se = 0;
};
RocAreaEstimate EstimateRocArea(const SortedRocSeries& s);

}  // namespace korvane::graphics
