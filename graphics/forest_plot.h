// forest_plot.h: the general forest plot of the forest command and of the generic, proportion
// and standardised-rate meta-analyses: study, subgroup and pooled rows, a log (ratio) or linear
// (difference) axis, the numbers of each row at the right.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace korvane::graphics {

// What the caller fills. Rows are counted from 0, row 0 at the top; their number is
// estimates.size(), and a shorter vector reads as MissingValue (0 for pooling, an empty
// label) past its end.
struct ForestPlotArgs {
    QStringList labels;
    std::vector<double> estimates;  // MissingValue: the row is not drawn and takes no space
    // Where a row's lower limit exceeds its upper one, the plot swaps the two here.
    std::vector<double> lowerLimits, upperLimits;
    std::vector<double> weights;   // study rows' squares follow them; MissingValue: smallest
    std::vector<int32_t> pooling;  // 0 study row (square), 1 subgroup, -1 pooled (diamonds)
    // The graph title; also the method text whose pooled label the left margin must hold.
    QString title;
    // Given: true a log axis, false linear, and axisLabel is the text under the axis of a plot
    // with a pooled row. Not given: the user chooses the axis type ("Select axis scale type")
    // and, for a plot with a pooled row, types the axis label ("Horizontal axis label").
    std::optional<bool> logScale;
    QString axisLabel;
    // The values the measure can take (a proportion's 0 to 1): a linear axis chosen from the
    // data that would run past them stops at them. Limits the user types are kept.
    std::optional<std::pair<double, double>> range;
    // Where the estimates, lower and upper limits came from (in that order), for the message
    // that names a value a log axis cannot show: the column title and the worksheet row of
    // row 0. Absent: the values are named by their kind and row number.
    struct Source {
        QString title;
        int32_t firstRow = 1;
    };
    std::vector<Source> sources;
};

// Usage (a "drawn and closed" plot: the caller inserts):
//   if (DrawForestPlot(args)) InsertGraphInReport(target, ...);  // picture sized by the canvas
//   RestoreStandardCanvas();
//
// Grows the canvas for the rows, opens the graph metafile, draws and closes it. True when the
// plot was drawn and closed; the canvas stays grown for the picture. False, with the standard
// canvas back, when the metafile could not be opened (the kit has said so), when no row has an
// estimate with a place on the axis (nothing is drawn), or when the user cancelled the
// axis-type choice or the axis-label prompt (the analysis data are then released, as an
// analysis that the user stops). A log axis the user chose for an estimate or upper limit of 0
// or below, or a negative lower limit, is refused with a message naming the first such value,
// which offers the linear axis instead; declining it stops the plot.
bool DrawForestPlot(ForestPlotArgs& args);

// Aspect factor 1 and canvas height 800: the standard canvas after a grown plot's picture has
// been inserted.
void RestoreStandardCanvas();

}  // namespace korvane::graphics
