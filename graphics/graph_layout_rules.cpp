// graph_layout_rules.cpp: series styles, canvas growth, the left legend and the value mapping.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/graph_layout_rules.h"

#include <algorithm>
#include <cmath>

#include "graphics/axis_scaling.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_state.h"
#include "graphics/text_metrics.h"

namespace korvane::graphics {

// Supplies the pens, legend positions and data coordinates that several plots share, all read from
// the common graph state at the moment of the call. GrowCanvasForRows writes the canvas size
// there, while the legend routines hang their rows from one top edge. CurrentPlotMapping captures
// the scale ranges and origins, but its x and y read the plot width and height afresh, so a
// mapping has to be taken again once the plot area or the scales change.
int32_t StyleThroughAxisStyle(int32_t index) { return index <= 10 ? index : index % 10; }

int32_t StyleCyclingUserStyles(int32_t group) { return (group - 1) % 10; }

void SelectSeriesPen(int32_t styleIndex, bool forceSolid) {
    // The clamp keeps the table index in range: -1 draws in style 0 and 15 in style 10.
    const int32_t i = std::clamp<int32_t>(styleIndex, 0, 10);
    SelectGraphPen(Graph().SeriesStyles[size_t(i)], forceSolid);
}

double CanvasAspectForRows(int32_t rows) {
    if (rows <= 10) return 1.0;
    // 30 rows give 2.0; from 90 rows on the cap of 5.0 holds.
    return std::min((rows - 10) / 20.0 + 1.0, 5.0);
}

void GrowCanvasForRows(int32_t rows) {
    GraphState& g = Graph();
    g.AspectFactor = CanvasAspectForRows(rows);
    g.CanvasHeight = RoundPosition(g.AspectFactor * 800);
}

int32_t LegendRowStep() { return 2 * Graph().LabelFont.Size; }

namespace {
int32_t LegendTop() {
    const GraphState& g = Graph();
    return g.PlotBottom + g.PlotHeight;
}
}  // namespace

int32_t LegendMarkerY(int32_t row) { return LegendTop() - row * LegendRowStep() - 22; }
int32_t LegendTextY(int32_t row) { return LegendTop() - row * LegendRowStep() - 10; }

void DrawLegendMarker(int32_t row, int32_t styleIndex) {
    DrawPlotSymbol(12, LegendMarkerY(row), 6, styleIndex);
}

void DrawLegendStep(int32_t row, int32_t styleIndex) {
    SelectSeriesPen(styleIndex, true);
    // The step runs from 18 to 28 below the row's top, about level with a marker's centre at 22.
    const int32_t y = LegendTop() - row * LegendRowStep() - 18;
    MoveToPoint(10, y);
    LineToPoint(20, y);
    LineToPoint(20, y - 10);
}

void DrawLegendText(int32_t row, const QString& text) {
    SetTextAlignment(TextAlignment::Left);
    DrawTextAt(24, LegendTextY(row), text);
}

int32_t LegendLeftMargin(const QStringList& labels, double padding) {
    const int32_t left = Graph().PlotLeft;
    int32_t extra = 0;
    for (const QString& label : labels) {
        const int32_t w = RoundPosition(MeasuringSurface().textWidth(label) + padding);
        // With the plot's left at 100, label widths 130 and 120 give 30: the second already fits.
        if (left + extra < w) extra = w - left;
    }
    return extra;
}

int32_t PlotMapping::x(double v) const {
    return RoundPosition(v / xRange * Graph().PlotWidth + xOrigin);
}

int32_t PlotMapping::y(double v) const {
    return RoundPosition(v / yRange * Graph().PlotHeight + yOrigin);
}

PlotMapping CurrentPlotMapping() {
    const GraphState& g = Graph();
    const AxisScale& s = Scale();
    PlotMapping m;
    m.xRange = s.XScaleEnd - s.XScaleStart;
    m.yRange = s.YScaleEnd - s.YScaleStart;
    // A scale of 10 to 20 with left 100 and width 500 gives origin -400, so value 15 lands at 750
    // - 400 = 350, mid-plot. The range is a divisor, so the scale's ends must differ.
    m.xOrigin = std::nearbyint(g.PlotLeft - s.XScaleStart / m.xRange * g.PlotWidth);
    m.yOrigin = std::nearbyint(g.PlotBottom - s.YScaleStart / m.yRange * g.PlotHeight);
    m.x0 = RoundPosition(m.xOrigin);
    m.y0 = RoundPosition(m.yOrigin);
    return m;
}

}  // namespace korvane::graphics
