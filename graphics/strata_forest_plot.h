// strata_forest_plot.h: the forest plots of stratified analyses, appended to the caller's
// report: a ratio measure on a logarithmic axis (odds ratio, Peto odds ratio, relative risk,
// incidence rate ratio) and a difference measure on a linear axis (risk difference, incidence
// rate difference).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "numeric/stratified_tables.h"
#include "platform/runtime/missing_value.h"

class QWidget;

namespace korvane::graphics {

// What the caller fills. Strata are counted from 0 as in the numeric layer's per-stratum
// vectors (StratumLimitArrays): element i is the i-th row from the top. The number of strata
// is estimates.size(); a shorter vector reads as MissingValue (limits, weights), 0 (flags) or
// an empty label past its end.
struct StrataForestPlotArgs {
    // Ratio plot: the cells of each stratum; one that IsStratumIncluded rejects is listed as
    // "* (excluded)" with no square. A stratum past the table's end counts as included. The
    // difference plot does not read it.
    numeric::MetaStratumTable table;
    std::vector<double> weights;  // the plotted method's weights; size the squares
    QStringList labels;
    std::vector<double> estimates;  // MissingValue: the stratum is "* (excluded)"
    // Limits: 0 and MissingValue allowed below, InfinityCode and MissingValue above.
    std::vector<double> lowerLimits, upperLimits;
    // Non-zero where the caller could not compute that limit: an arrowhead at that end.
    std::vector<int32_t> lowerOpen, upperOpen;
    double pooledEstimate = platform::runtime::MissingValue;
    double pooledLower = platform::runtime::MissingValue;
    double pooledUpper = platform::runtime::MissingValue;
    double confidenceLevel = 0.95;  // a fraction; the caption prints it in percent
    // The graph title; "fixed effects" / "random effects" in it label the pooled row
    // (MakePooledLabel).
    QString title;
    QString measureName;     // the caption under the axis: "odds ratio (95% confidence interval)"
    int32_t pooledRows = 1;  // empty rows kept below the strata; 1 draws the pooled row
    QWidget* target = nullptr;  // report editor or "RTF" result box; null: the current report
};

// Each plot opens the graph metafile itself, draws one row per stratum (square sized by
// weight, interval line, arrowheads at open or off-axis ends, label left, "est (lower, upper)"
// right), the pooled row as a hollow diamond with a dotted line up the plot, the reference line
// (ratio 1, or difference 0 with "  0  " under it) and the caption, closes the metafile and
// appends the picture to the target without a help marker. The canvas grows with the strata
// (beyond 10, up to five times) and is back to the standard 1132 x 800, with the busy pointer
// cleared, on every way out.
//
// True when the picture was inserted. False, with nothing inserted, when the metafile could not
// be opened (the kit has said so), when nothing has a place on the axis (no drawable stratum
// and no usable pooled value), or when there is no target.
//
// A pooled value with no place on the axis (missing; not positive on the ratio axis) is left
// out: no diamond for a missing estimate; a missing limit ends the interval at the plot edge
// with an arrowhead, as a stratum's open limit does.
bool DrawStrataForestPlot(const StrataForestPlotArgs& args);

// As DrawStrataForestPlot on a linear axis from the automatic scale, which the scale request
// may replace (typed limits whose maximum is not above the minimum keep the automatic scale);
// the ticks stay those of the automatic scale. Every stratum with an estimate is drawn; the
// arrowheads follow lowerOpen and upperOpen alone, and a missing or infinite limit runs to the
// plot edge.
bool DrawDifferenceForestPlot(const StrataForestPlotArgs& args);

}  // namespace korvane::graphics
