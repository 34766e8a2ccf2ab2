// xy_scatter_plot.h: a complete XY scatter (frame, axes, titles, optional zero line, one marker
// per point) drawn into the graph an analysis has opened.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::graphics {

// How a plot takes its data limits into the axis scale.
enum : int32_t {
    kRangeFromCaller = -99,  // every data limit of Scale() as the caller set it
    kRangeFromData = 0,      // X and Y limits from the data
    // any other value: X limits from the data, the caller's Y limits kept
};

// Usage: the caller opens the graph (OpenCloseGraphMetafile(true)), sets Scale()'s limits when
// rangeMode asks for them, calls DrawXYScatter, may draw more with the scales and plot area it
// leaves, then closes the graph and sends or inserts the picture. It sets the busy pointer and
// leaves it on.
//
// x and y are used from index 1 to n (index 0 is unused); MissingValue in either leaves the
// point out. The data limits come from every element 1..size - 1 of the arrays, not only the
// first n, skipping MissingValue. Points are drawn as SeriesStyle 0 markers of radius 6 in
// sorted order, one per distinct logical position; a position left of or below the canvas
// origin is skipped. zeroLine draws the reference line at Y = 0, also outside the Y scale.
void DrawXYScatter(const std::vector<double>& x, const std::vector<double>& y, int32_t n,
                   const QString& xTitle, const QString& yTitle, const QString& title,
                   bool zeroLine, int32_t rangeMode);

}  // namespace korvane::graphics
