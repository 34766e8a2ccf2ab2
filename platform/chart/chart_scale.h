// chart_scale.h: the round-number axis range and step the chart control draws with.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::platform::chart {

struct ChartScale {
    double minimum = 0;
    double maximum = 1;
    double step = 0.2;
    // Number of steps from minimum to maximum.
    int intervals() const;
};

// A range that covers low..high with at most maxIntervals round steps (1, 2 or 5 times a
// power of ten). An empty or single-valued range is widened around its value; non-finite
// limits give 0..1.
ChartScale NiceScale(double low, double high, int maxIntervals = 6);

}  // namespace korvane::platform::chart
