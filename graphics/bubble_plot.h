// bubble_plot.h: an XY plot whose symbol sizes follow a third variable, drawn into the graph an
// analysis has opened; plain, or as percentages with the lines of equality and of a slope.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvane::graphics {

// The symbol radius of each size (index 0 unused, 1..n used): a point of the reference size
// gets 6, the reference size is the mean of the sizes but at least a fifth of the largest, and
// no radius is below 3. A MissingValue size takes no part in the mean or the largest and gets
// radius 3, as does a size whose radius cannot be computed. Empty when n is negative.
std::vector<int32_t> BubbleRadii(const std::vector<double>& sizes, int32_t n);

// Usage: the caller opens the graph, sets Scale()'s limits when rangeMode asks for them (see
// kRangeFromCaller in xy_scatter_plot.h), calls DrawBubblePlot, then closes the graph and
// inserts the picture.
//
// x, y and sizes are used from index 1 to n. Plain mode (no referenceSlope): the data limits
// follow rangeMode (X from every element of x, Y from y when rangeMode is 0), both axes
// numeric. With referenceSlope, x and y are proportions drawn as percentages on two 0 to 100
// axes in a closed box, rangeMode unused, followed by the solid line of equality and the
// dotted line Y = referenceSlope x X from the lower left corner; with oddsCurve the slope is an
// odds ratio and the dotted line is the curve of that odds ratio, Y = r X / (1 - X + r X) on
// the proportions, from corner to corner. A point with x or y missing is not drawn (its size
// still counts). Markers are SeriesStyle 0 in array order. zeroLine draws
// the reference line at Y = 0.
void DrawBubblePlot(const std::vector<double>& x, const std::vector<double>& y,
                    const std::vector<double>& sizes, int32_t n, const QString& xTitle,
                    const QString& yTitle, const QString& title, bool zeroLine, int32_t rangeMode,
                    std::optional<double> referenceSlope = std::nullopt, bool oddsCurve = false);

}  // namespace korvane::graphics
