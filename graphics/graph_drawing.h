// graph_drawing.h: fonts and pens with per-metafile caches, the fixed colours, the plot
// symbols and the polygons of forest and box plots.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "graphics/graph_state.h"

namespace korvane::graphics {

void SelectGraphFont(const GraphFont& font, int32_t escapement = 0, double sizeFactor = 1.0);
void SelectGraphPen(const SeriesStyle& style, bool forceSolid);
void SelectSolidPen(int32_t width, int32_t colour);

int32_t GetBlackColour();
int32_t GetRedColour();
int32_t GetMagentaColour();
int32_t GetGreenColour();

void DrawPlotSymbol(int32_t x, int32_t y, int32_t radius, int32_t styleIndex, bool keepPen = false);
// Under the frame clip the diamond and the square are drawn whole when their centre lies in
// the frame, and the outline is cut at it.
void DrawDiamond(int32_t x, int32_t y, int32_t width, bool filled);
void DrawFilledSquare(int32_t x, int32_t y, int32_t width);
void DrawRectangleOutline(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// An ellipse in its box (logical units, top above bottom), painted with the current brush;
// under the frame clip drawn whole when its centre lies in the frame.
void DrawEllipseBox(int32_t left, int32_t top, int32_t right, int32_t bottom);
void DrawHorizontalRefLine(int32_t y);

}  // namespace korvane::graphics
