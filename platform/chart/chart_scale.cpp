// chart_scale.cpp: round-number axis ranges.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/chart/chart_scale.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace korvane::platform::chart {

int ChartScale::intervals() const {
    if (!(step > 0)) return 1;
    return static_cast<int>(std::lround((maximum - minimum) / step));
}

ChartScale NiceScale(double low, double high, int maxIntervals) {
    if (!std::isfinite(low) || !std::isfinite(high)) return {};
    if (maxIntervals < 1) maxIntervals = 1;
    if (low > high) std::swap(low, high);
    if (high - low <= std::fabs(high) * 1e-12) {
        // One value: a unit range around it (or around its own size).
        const double half = low == 0 ? 1.0 : std::fabs(low) * 0.5;
        low -= half;
        high += half;
    }
    const double raw = (high - low) / maxIntervals;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    ChartScale s;
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        s.step = m * magnitude;
        s.minimum = std::floor(low / s.step) * s.step;
        s.maximum = std::ceil(high / s.step) * s.step;
        if (s.intervals() <= maxIntervals) break;
    }
    // Values within rounding of zero print as 0, not as -1E-17.
    if (std::fabs(s.minimum) < s.step * 1e-9) s.minimum = 0;
    if (std::fabs(s.maximum) < s.step * 1e-9) s.maximum = 0;
    return s;
}

}  // namespace korvane::platform::chart
