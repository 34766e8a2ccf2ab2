// graph_layout_rules.h: the layout rules that several plots share: which series style a series
// draws in, how far a canvas grows for many rows, the left legend and its margin, and the
// mapping of data values to logical units by the scales the axes chose.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace korvane::graphics {

// Series styles. Series 0..10 take styles 0..10 (the eleventh series draws in the black style
// of the axes), later ones index % 10: survival curves, spread-plot bands.
int32_t StyleThroughAxisStyle(int32_t index);
// Groups counted from 1 cycle through the ten user styles: (group - 1) % 10.
int32_t StyleCyclingUserStyles(int32_t group);
// Selects the pen of a style of the table.
void SelectSeriesPen(int32_t styleIndex, bool forceSolid);

// The canvas growth rule for plots with one band or row per series: up to 10 rows the
// standard canvas; beyond, (rows - 10) / 20 + 1 times taller, at most 5 times.
double CanvasAspectForRows(int32_t rows);
// Sets the aspect factor and the canvas height (aspect x 800, whole) of the graph state.
void GrowCanvasForRows(int32_t rows);

// The left legend: rows counted from 1 down from the top of the plot area, two label-font
// sizes apart; the marker centred at x 12, the text hanging from x 24.
int32_t LegendRowStep();
int32_t LegendMarkerY(int32_t row);  // top - row x step - 22
int32_t LegendTextY(int32_t row);    // top - row x step - 10
void DrawLegendMarker(int32_t row, int32_t styleIndex);
// In place of a marker, a small step in the style's solid pen: across 10 units, then down 10.
void DrawLegendStep(int32_t row, int32_t styleIndex);
// Left-aligned, top reference; the label font must be selected.
void DrawLegendText(int32_t row, const QString& text);
// The extra left margin that leaves the widest label plus padding left of the plot: the
// largest whole (label width + padding) minus the plot's left, never below 0. The widths are
// measured in the font last selected, so the label font must be.
int32_t LegendLeftMargin(const QStringList& labels, double padding);

// Data values to logical units by the scales the axes chose: the offset of value 0 is made
// whole first, then each position (halves to even). The offsets are kept whole in doubles as
// well: beside a scale from 1e9 the position of value 0 lies beyond int32_t, where x0 and y0
// (the positions of 0, for its reference lines) are clamped.
struct PlotMapping {
    double xRange = 0, yRange = 0;
    int32_t x0 = 0, y0 = 0;
    double xOrigin = 0, yOrigin = 0;
    int32_t x(double v) const;
    int32_t y(double v) const;
};
PlotMapping CurrentPlotMapping();

}  // namespace korvane::graphics
