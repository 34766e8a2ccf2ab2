// graph_axes.h: the frame of a graph: title, axis lines, optional box, numeric and category
// scales with ticks and labels, and the axis titles; on the metafile or the text canvas.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace korvane::graphics {

// axisMode: 1 X numeric / Y categories, 2 X categories / Y numeric, 3 both numeric, 4 X only,
// 5 Y only, 6 X line only, 7-9 as 3, 1, 2 with a box, 23 as 3 with Y labels reversed. A
// negative mode keeps the caller's plot area and is made positive in the caller's variable.
void DrawAxes(bool graphicMode, const QString& title, int32_t& axisMode, int32_t extraLeftMargin);
void DrawXNumericAxis(bool graphicMode, bool plain = false);
void DrawYNumericAxis(bool graphicMode, bool reverse = false);
void DrawXCategoryAxis(bool graphicMode);
void DrawYCategoryAxis(bool graphicMode);
void DrawXAxisTitle(const QString& text);
void DrawXAxisEndTitle(const QString& text);
void DrawYAxisTitle(const QString& text, int32_t position);

}  // namespace korvane::graphics
