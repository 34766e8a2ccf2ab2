// series_line.cpp: series lines and their symbols.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/series_line.h"

#include <algorithm>

#include "graphics/graph_drawing.h"
#include "graphics/graph_state.h"

namespace korvane::graphics {
namespace {

// Under the frame clip a point left of or below the canvas is a value beyond an axis limit,
// which the line runs towards; only the marker (-1, -1) is missing there.
bool Missing(const SeriesPoint& p) {
    if (Graph().FrameClip) return p == SeriesPoint{-1, -1};
    return p.x < 0 || p.y < 0;
}

}  // namespace

bool DrawSeriesLine(std::vector<SeriesPoint>& points, int32_t n, int32_t radius, int32_t styleIndex,
                    bool join, bool keepPen) {
    if (n < 0 || points.size() < static_cast<size_t>(n) + 1) return false;
    GraphState& g = Graph();
    points[0] = SeriesPoint{-1, -1};
    int32_t lineStyle = 0;
    if (join) {
        lineStyle = styleIndex < 0 ? 10 : styleIndex > 10 ? styleIndex % 10 : styleIndex;
        if (!keepPen) SelectGraphPen(g.SeriesStyles[lineStyle], false);
        const SeriesPoint* previous = nullptr;
        for (int32_t i = 1; i <= n; ++i) {
            const SeriesPoint& p = points[i];
            if (Missing(p)) continue;
            if (previous && !(*previous == p)) {
                MoveToPoint(p.x, p.y);
                LineToPoint(previous->x, previous->y);
            }
            previous = &p;
        }
    }
    std::sort(points.begin() + 1, points.begin() + 1 + n,
              [](const SeriesPoint& a, const SeriesPoint& b) {
                  return a.x != b.x ? a.x < b.x : a.y < b.y;
              });
    if (!keepPen) SelectGraphPen(g.SeriesStyles[join ? lineStyle : 0], true);
    for (int32_t i = 1; i <= n; ++i) {
        const SeriesPoint& p = points[i];
        if (p == points[i - 1] || Missing(p)) continue;
        DrawPlotSymbol(p.x, p.y, radius, styleIndex, keepPen);
    }
    return true;
}

}  // namespace korvane::graphics
