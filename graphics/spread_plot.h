// spread_plot.h: the Graphics menu's spread plot: a dot plot of each selected column (or
// group) in its own horizontal band along a common X axis, close values stacked.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::graphics {

// The stacks of one sorted column: runEnd[j] is the first index after j whose value lies more
// than tol from v[j] (n + 1 when none), for every j in 1..n; tallest is the largest
// runEnd[j] - j. Found in one pass, since runEnd never decreases along a sorted column.
struct SpreadRuns {
    std::vector<int32_t> runEnd;  // index 0 unused
    int32_t tallest = 0;
};
SpreadRuns FindSpreadRuns(const std::vector<double>& sorted, int32_t n, double tol);

// Asks for the columns (or groups by identifier), sorts them, offers the spread options and
// the scale request, and draws; true when the graph was drawn and closed. It makes the canvas
// taller for more than ten columns and leaves it so: the menu handler resets it.
bool PlotSpread();

}  // namespace korvane::graphics
