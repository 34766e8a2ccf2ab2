// box_whisker_plot.h: the Graphics menu's box and whisker plot: one horizontal box per column on
// a common numeric axis, as a picture or as a text graph.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/box_statistics.h"

namespace korvane::graphics {

// Where a box's whiskers end: at a gate (fence or typed limit) with the values beyond it
// marked as outliers, or at the smallest and largest value.
struct BoxWhiskerEnds {
    double low = 0, high = 0;
    bool lowOutliers = false, highOutliers = false;
};
// values in any order, not empty; a gate of MissingValue never cuts.
BoxWhiskerEnds FindWhiskerEnds(std::span<const double> values, const BoxStatistics& box,
                               double lowerGate, double upperGate);

// What the plot draws of one column's values (in any order, not empty): the box, the gates its
// whiskers may stop at (the fences, or the typed limits: MissingValue for none), where they end,
// and the values beyond each gate they stop at, ascending, marked as outliers.
struct BoxFigures {
    BoxStatistics box;
    double lowGate = 0, highGate = 0;
    BoxWhiskerEnds ends;
    std::vector<double> below, above;
};
BoxFigures ComputeBoxFigures(std::span<const double> values, BoxKind kind, double tailProbability,
                             bool fences, double lowerGate, double upperGate);
// The same of a fetched column (from 0) of the analysis data, read where it lies; empty
// figures for a column with no values.
BoxFigures FetchedColumnBoxFigures(int32_t column, BoxKind kind, double tailProbability,
                                   bool fences, double lowerGate, double upperGate);

// The legend under the plot for the kind of box, the confidence level c (kind 3), whether the
// whiskers end at fences, and whether a typed gate is set.
QString BoxWhiskerLegend(BoxKind kind, double confidence, bool fences, bool gateSet);

// One text-graph row of a box: whisker ends, box edges and centre in canvas columns (from 1).
// Writes into line of the text canvas.
void WriteTextBox(int32_t line, int32_t xLow, int32_t xLower, int32_t xCentre, int32_t xUpper,
                  int32_t xHigh, bool lowAtGate, bool highAtGate);

// textMode false: the picture in the graph metafile; true: the text canvas. True when drawn.
bool PlotBoxAndWhisker(bool textMode);

}  // namespace korvane::graphics
