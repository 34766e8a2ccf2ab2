// series_line.h: one XY series: a polyline through its points in the order given, then one
// plot symbol for every distinct point.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::graphics {

// A point in logical units; x < 0 or y < 0 marks a missing point (under the frame clip only
// (-1, -1) does).
struct SeriesPoint {
    int32_t x = -1;
    int32_t y = -1;
    bool operator==(const SeriesPoint&) const = default;
};

// points holds elements 0..n: element 0 is scratch (set to (-1, -1)), 1..n the series; they
// end sorted by x and then y. False (nothing drawn) when the array is shorter than n + 1.
bool DrawSeriesLine(std::vector<SeriesPoint>& points, int32_t n, int32_t radius, int32_t styleIndex,
                    bool join, bool keepPen = false);

}  // namespace korvane::graphics
