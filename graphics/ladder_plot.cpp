// ladder_plot.cpp: the ladder plot command.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/ladder_plot.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "graphics/axis_scaling.h"
#include "graphics/chart_options_dialog.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_command_frame.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_layout_rules.h"
#include "graphics/graph_state.h"
#include "graphics/scale_limits_dialog.h"
#include "platform/runtime/missing_value.h"
#include "worksheet/analysis_data.h"
#include "worksheet/grouped_selection.h"
#include "worksheet/selection_checks.h"

namespace korvane::graphics {

// Draws two paired columns as symbols on two verticals, with a line joining each pair. The work is
// split into callbacks handed to RunGraphCommand: the options step fills title and yTitle, which
// the drawing step reads by reference, while data and scale pass through the shared analysis data
// and Scale().
bool PlotLadder() {
    using platform::runtime::MissingValue;
    QString title, yTitle;
    GraphCommand c;
    c.messageTitle = QStringLiteral("Ladder Plot");
    c.groupingChoice = true;
    c.select = [](bool byGroups) {
        const bool ok = byGroups ? worksheet::SelectGroupedData(2, 2, 2, 0, QString())
                                 : worksheet::CheckEqualColumns(
                                       0, 2, 2, 2, QStringLiteral("Select DATA for PLOT"), true);
        // Later steps index columns 0 and 1 directly, so a selection with fewer is refused here.
        return ok && worksheet::analysisData().DataMatrix.size() >= 2;
    };
    c.dataLimits = [] {
        AxisScale& s = Scale();
        worksheet::GetDataMatrixRange(s.YDataMin, s.YDataMax);
    };
    c.options = [&] {
        worksheet::AnalysisData& d = worksheet::analysisData();
        title = QStringLiteral("Ladder plot from ") + ActiveWorkbookCaption();
        QStringList titles = {d.ColumnRecords[0].Title, d.ColumnRecords[1].Title};
        if (!ShowLadderPlotOptions(title, yTitle, titles)) return false;
        // Titles edited in the dialog go back to the column records; the size check covers a list
        // returned shorter.
        for (int i = 0; i < 2 && i < titles.size(); ++i)
            d.ColumnRecords[size_t(i)].Title = titles[i];
        return true;
    };
    c.requestScales = [] {
        AxisScale& s = Scale();
        RequestScaleLimits(s.XDataMin, s.XDataMax, s.YDataMin, s.YDataMax, false, true);
    };
    c.draw = [&] {
        GraphState& g = Graph();
        int32_t mode = g.Options.BoxIn ? 9 : 2;
        DrawAxes(true, title, mode, 0);
        if (!yTitle.isEmpty()) DrawYAxisTitle(yTitle, 1);
        const AxisScale& s = Scale();
        const double range = s.YScaleEnd - s.YScaleStart;
        // The position of value 0 kept whole in a double: beside a scale far from 0 it lies
        // beyond int32_t.
        const double y0 = std::nearbyint(g.PlotBottom - s.YScaleStart * g.PlotHeight / range);
        // Maps the scale's start to PlotBottom and its end to PlotBottom + PlotHeight. With 1000,
        // 800 and a scale from 20 to 60, y0 is 600, so 20 lands on 1000 and 60 on 1800.
        auto Y = [&](double v) {
            return RoundPosition(y0 + std::nearbyint(v * g.PlotHeight / range));
        };
        const int32_t xL = RoundPosition(g.PlotLeft + 0.25 * g.PlotWidth);
        const int32_t xR = RoundPosition(g.PlotLeft + 0.75 * g.PlotWidth);
        const worksheet::AnalysisData& d = worksheet::analysisData();
        const std::vector<double>& a = d.DataMatrix[0];
        const std::vector<double>& b = d.DataMatrix[1];
        const int32_t m = d.ColumnRecords[0].N;
        // The row count comes from the first column only, so the bounds test guards against a
        // shorter second one. A row missing either value gets neither symbol nor line.
        auto paired = [&](int32_t i) {
            return size_t(i) < a.size() && size_t(i) < b.size() && a[size_t(i)] != MissingValue &&
                   b[size_t(i)] != MissingValue;
        };
        // Created after the axes and titles, so only the symbols and lines are drawn within its
        // scope.
        const FrameClipScope clip;
        // Values start at index 1, hence the inclusive upper bound.
        for (int32_t i = 1; i <= m; ++i) {
            if (!paired(i)) continue;
            DrawPlotSymbol(xL, Y(a[size_t(i)]), 6, 0);
            DrawPlotSymbol(xR, Y(b[size_t(i)]), 6, 1);
        }
        SelectSeriesPen(10, true);
        // A second pass draws the lines after all the symbols, with the pen selected once; using
        // the same Y() makes each line end at its symbols' positions.
        for (int32_t i = 1; i <= m; ++i) {
            if (!paired(i)) continue;
            MoveToPoint(xL, Y(a[size_t(i)]));
            LineToPoint(xR, Y(b[size_t(i)]));
        }
    };
    return RunGraphCommand(c);
}

}  // namespace korvane::graphics
