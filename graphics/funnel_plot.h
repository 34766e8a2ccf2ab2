// funnel_plot.h: the bias-assessment (funnel) plot of a meta-analysis, and the Peto O-E vs. V
// plot, drawn into the graph the caller has opened.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::graphics {

// What the caller fills. Studies are counted from 0; their number is estimates.size(), and a
// shorter vector reads as MissingValue past its end.
struct FunnelPlotArgs {
    std::vector<double> estimates;  // natural scale (ratios as ratios); Peto plot: the weights V
    std::vector<double> sizes;      // study sizes (person-time for incidence rates)
    std::vector<double> weights;    // the method's weights; Peto plot: observed - expected
    // The X axis title. "Peto weights" (any case) makes the Peto plot's values; a label holding
    // "Incidence" turns "sample size" in the Y title into "person-time".
    QString estimateLabel;
    std::vector<double> lowerLimits, upperLimits;  // natural scale
    double confidenceLevel = 0.95;  // of the limits; 0 or less is read, and written back, as 0.95
    double z = 1.959963984540054;   // the pseudo-confidence lines' normal deviate
    double pooledEstimate = platform::runtime::MissingValue;  // natural scale
    bool logScale = false;  // ratio measures: estimates, limits and pooled value as logarithms
    // The Peto O-E vs. V plot: axes from the origin, the line O - E = ln(pooled) V, no funnel.
    bool peto = false;
    // The bias-plot settings (MetaPlot and MetaPlotCI of the settings file): the Y quantity
    // 1 standard error, 2 precision, 3 1/size, 4 size, 5 1/log10(size), 6 log10(size),
    // 7 1/weight (any other value reads as 1), and whether the pseudo-confidence lines show.
    int32_t plotMode = 1;
    bool showLimits = true;
};

// The Y values and titles of the plot, before any drawing.
struct FunnelValues {
    std::vector<double> y;  // per study; MissingValue where it cannot be formed
    QString title;          // "Bias assessment plot" or "Peto O-E vs. V plot"
    QString yTitle;
    int32_t mode = 1;  // the plot mode; 2 for the Peto plot
    bool reversed = false;
    bool showLimits = false;
    double level = 0.95;  // the confidence level used
};
FunnelValues PrepareFunnelValues(const FunnelPlotArgs& args);

// Usage: OpenCloseGraphMetafile(true); if (DrawFunnelPlot(args)) { close, insert the picture }
// else close and insert nothing.
//
// Draws the frame (Y reversed for the standard-error and reciprocal-size modes, a box for the
// Peto plot), the axis titles ("Log(label)" under log scale), one symbol per study with both
// values, the pooled estimate's vertical line and, in modes 1, 2 and 7 with showLimits, the two
// pseudo-confidence lines pooled +- z x standard error that open from it at 0 (in modes 1 and 7
// the Y axis then starts at 0; points outside the X scale are passed over). The
// X range is widened to hold the widest pseudo-confidence interval (or the pooled value) when
// showLimits is on. A pooled value with no place (missing; not positive under log scale) draws
// no pooled or funnel lines. The canvas stays as the caller opened it; Scale() and the plot area
// keep this plot's values; the level used is written back to args.confidenceLevel.
//
// False, with nothing drawn, when no study has both an X and a Y value.
bool DrawFunnelPlot(FunnelPlotArgs& args);

}  // namespace korvane::graphics
