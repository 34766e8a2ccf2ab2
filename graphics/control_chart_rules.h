// control_chart_rules.h: the arithmetic of the control chart that needs no canvas: the
// complete pairs of the two columns, the date guess, the order of typed limits and how many
// leading pairs the statistics come from.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane::graphics {

// The rows 1..n of both columns where neither value is missing, in worksheet row order; both
// vectors are used from 1 (element 0 holds 0).
struct ControlChartPairs {
    std::vector<double> y = {0};
    std::vector<double> x = {0};
    int32_t count() const { return int32_t(y.size()) - 1; }
};
ControlChartPairs PackCompletePairs(const std::vector<double>& y, const std::vector<double>& x,
                                    int32_t n);

// Every X value of the pairs is a date serial of 3 October 1954 or later (20000 and above);
// false when there are no pairs.
bool GuessDateAxis(const ControlChartPairs& pairs);

// Puts typed limits in the order lower control <= lower warning <= upper warning <= upper
// control as far as the four exchanges reach.
void OrderControlLimits(double& lowerWarning, double& upperWarning, double& lowerControl,
                        double& upperControl);

// The leading pairs the statistics come from: a typed k above the number of pairs means all.
int32_t LeadingPairCount(int32_t k, int32_t pairs);

// The shrink factor of the turned date labels: start at 1 and take 0.9 of it whenever some
// label is higher than the gap to the point before it, at most 17 passes. height(factor)
// gives the label height at that factor; xs are the points' positions, used from 1.
template <typename Height>
double DateLabelFactor(const std::vector<int32_t>& xs, Height height) {
    double factor = 1.0;
    for (int pass = 0; pass < 17; ++pass) {
        bool overlap = false;
        for (std::size_t i = 2; i < xs.size() && !overlap; ++i)
            overlap = height(factor, i) > double(xs[i] - xs[i - 1]);
        if (!overlap) break;
        factor *= 0.9;
    }
    return factor;
}

}  // namespace korvane::graphics
