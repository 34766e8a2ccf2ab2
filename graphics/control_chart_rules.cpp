// control_chart_rules.cpp: the control chart's pairs, date guess and limit order.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/control_chart_rules.h"

#include <algorithm>
#include <utility>

#include "platform/runtime/missing_value.h"

namespace korvane::graphics {

using platform::runtime::MissingValue;

// Prepares the control chart's input: it drops incomplete rows, guesses whether X holds dates,
// orders typed limits and bounds the count of leading pairs. The functions share no state; the
// pairs packed here are what the date guess reads.
ControlChartPairs PackCompletePairs(const std::vector<double>& y, const std::vector<double>& x,
                                    int32_t n) {
    ControlChartPairs out;
    // Element 0 is unused, so a vector of size 8 offers rows 1 to 7. An empty vector gives -1 and
    // the loop does not run.
    const int32_t last = std::min<int32_t>(n, int32_t(std::min(y.size(), x.size())) - 1);
    for (int32_t r = 1; r <= last; ++r) {
        if (y[size_t(r)] == MissingValue || x[size_t(r)] == MissingValue) continue;
        out.y.push_back(y[size_t(r)]);
        out.x.push_back(x[size_t(r)]);
    }
    return out;
}

bool GuessDateAxis(const ControlChartPairs& pairs) {
    // Needed because all_of is true for an empty range.
    if (pairs.count() < 1) return false;
    return std::all_of(pairs.x.begin() + 1, pairs.x.end(), [](double v) { return v >= 20000; });
}

void OrderControlLimits(double& lowerWarning, double& upperWarning, double& lowerControl,
                        double& upperControl) {
    // Each pair is ordered first, then the two are compared. Control 3 and 7 with warning 2 and 8
    // become control 2 and 8 with warning 3 and 7.
    if (lowerControl > upperControl) std::swap(lowerControl, upperControl);
    if (lowerWarning > upperWarning) std::swap(lowerWarning, upperWarning);
    if (lowerControl > lowerWarning) std::swap(lowerControl, lowerWarning);
    if (upperWarning > upperControl) std::swap(upperWarning, upperControl);
}

// A negative k becomes 0, so the result can serve directly as a count.
int32_t LeadingPairCount(int32_t k, int32_t pairs) { return std::clamp(k, 0, pairs); }

}  // namespace korvane::graphics
