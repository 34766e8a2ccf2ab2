// spread_plot.cpp: the spread plot command.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/spread_plot.h"

#include <QStringList>
#include <cmath>

#include "graphics/axis_scaling.h"
#include "graphics/chart_options_dialog.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_command_frame.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_layout_rules.h"
#include "graphics/graph_state.h"
#include "graphics/scale_limits_dialog.h"
#include "worksheet/analysis_data.h"
#include "worksheet/grouped_selection.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::graphics {

namespace {

constexpr double kHalfPitch = 7;           // r
constexpr double kPitch = 2 * kHalfPitch;  // d, the stacking pitch
// Dots 12 units across at a pitch of 14 leave a gap of 2 between neighbours in an uncompressed
// stack.
constexpr int32_t kDotRadius = 6;          // r - 1

// A dot with the metafile's own ellipse, inside painted with the current brush.
void DrawDot(double x, double y) {
    DrawEllipseBox(RoundPosition(x - kDotRadius), RoundPosition(y + kDotRadius),
                   RoundPosition(x + kDotRadius), RoundPosition(y - kDotRadius));
}

// Each column gets a band of equal height, the first one lowest. The values must already be
// sorted, as the dataLimits step of PlotSpread leaves them, because FindSpreadRuns relies on it.
void DrawBands() {
    GraphState& g = Graph();
    const AxisScale& s = Scale();
    worksheet::AnalysisData& data = worksheet::analysisData();
    const int32_t c = data.Bounds.DataLastColumn + 1;
    const double xRange = s.XScaleEnd - s.XScaleStart;
    // x0 is where the value 0 would fall, possibly outside the plot. With a scale from 10 to 20
    // and a width of 1000 it lies 1000 left of PlotLeft, and the value 15 lands 1500 - 1000 = 500
    // right of PlotLeft.
    const double x0 = g.PlotLeft - s.XScaleStart / xRange * g.PlotWidth;
    const double band = double(g.PlotHeight) / c;
    const double usable = band - 2 * kHalfPitch;
    // The tolerance is one dot pitch in data units: a range of 10 over a width of 1400 holds 100
    // pitches, giving 0.1.
    const double tol = xRange / (g.PlotWidth / kPitch);
    for (int32_t i = 0; i < c && size_t(i) < data.DataMatrix.size(); ++i) {
        const std::vector<double>& v = data.DataMatrix[size_t(i)];
        // Values start at index 1, so the last usable index is one less than the vector's size.
        const int32_t n = std::min<int32_t>(data.ColumnRecords[size_t(i)].N, int32_t(v.size()) - 1);
        const SpreadRuns runs = FindSpreadRuns(v, n, tol);
        // One factor serves the whole band, so its stacks stay comparable. In a band of 100, 86 is
        // usable; a tallest run of 10 needs 140, so the pitch shrinks to 8.6.
        const double scale =
            runs.tallest * kPitch > usable ? usable / (runs.tallest * kPitch) : 1.0;
        const double yc = (i + 0.5) / c * g.PlotHeight + g.PlotBottom;
        SelectSeriesPen(StyleThroughAxisStyle(i), true);
        for (int32_t j = 1; j <= n;) {
            const int32_t k = runs.runEnd[size_t(j)];
            const int32_t run = k - j;
            // The whole stack stands at the position of its first value, the others being within
            // tol of it.
            const double x = v[size_t(j)] / xRange * g.PlotWidth + x0;
            // Starting one step below the lowest dot centres the stack on yc: a run of 3 at full
            // scale starts at yc - 28 and puts dots at yc - 14, yc and yc + 14.
            double y = yc - (run + 1) * kHalfPitch * scale;
            double lastY = 0;
            for (int32_t m = 1; m <= run; ++m) {
                y += kPitch * scale;
                // Under strong compression a dot within 2 units of the last one is left out.
                if (std::abs(lastY - y) > 2) {
                    DrawDot(x, y);
                    lastY = RoundPosition(y);
                }
            }
            j = k;
        }
    }
}

}  // namespace

// Runs are measured from every index, though DrawBands jumps from one run's end to the next. With
// values 0, 0.9, 1.5, 1.8 and tol 1, the stacks drawn hold 2 and 2, but the run from 0.9 makes
// tallest 3. The height is thus never underestimated.
SpreadRuns FindSpreadRuns(const std::vector<double>& v, int32_t n, double tol) {
    SpreadRuns out;
    n = std::clamp<int32_t>(n, 0, int32_t(v.size()) - 1);
    out.runEnd.assign(size_t(n) + 2, n + 1);
    int32_t k = 1;
    for (int32_t j = 1; j <= n; ++j) {
        // A run holds at least its own value, so runEnd[j] is above j and the loop in DrawBands
        // always advances.
        if (k <= j) k = j + 1;
        while (k <= n && !(std::abs(v[size_t(j)] - v[size_t(k)]) > tol)) ++k;
        out.runEnd[size_t(j)] = k;
        out.tallest = std::max(out.tallest, k - j);
    }
    return out;
}

bool PlotSpread() {
    QString title, xLabel;
    GraphCommand c;
    c.groupingChoice = true;
    c.select = [](bool byGroups) {
        if (byGroups) return worksheet::SelectGroupedData(1, 1, 100, 0, QString());
        return worksheet::FetchWorksheetData(1, 1, 100, QStringLiteral("Select DATA for PLOT"),
                                             true);
    };
    c.dataLimits = [] {
        GrowCanvasForRows(worksheet::analysisData().Bounds.DataLastColumn + 1);
        AxisScale& s = Scale();
        // The sort must come before drawing: FindSpreadRuns never moves its end index back, which
        // is right only for ascending values.
        worksheet::SortDataColumns(s.XDataMin, s.XDataMax);
    };
    c.options = [&] {
        title = QStringLiteral("Spread plot from ") + ActiveWorkbookCaption();
        worksheet::AnalysisData& data = worksheet::analysisData();
        QStringList labels;
        for (int32_t i = 0; i <= data.Bounds.DataLastColumn; ++i)
            labels << data.ColumnRecords[size_t(i)].Title;
        if (!ShowSpreadPlotOptions(title, xLabel, labels)) return false;
        // Edited labels go back into the column records, where the draw step reads them; a refused
        // dialog returns earlier and leaves the titles alone.
        for (int32_t i = 0; i <= data.Bounds.DataLastColumn && i < labels.size(); ++i)
            data.ColumnRecords[size_t(i)].Title = labels[i].trimmed();
        return true;
    };
    c.requestScales = [] {
        AxisScale& s = Scale();
        // Only X is asked for, since the vertical position is a band number and not a data value.
        RequestScaleLimits(s.XDataMin, s.XDataMax, s.YDataMin, s.YDataMax, true, false);
    };
    c.draw = [&] {
        ResetPlotArea();
        QStringList labels;
        const worksheet::AnalysisData& data = worksheet::analysisData();
        for (int32_t i = 0; i <= data.Bounds.DataLastColumn; ++i)
            labels << data.ColumnRecords[size_t(i)].Title;
        const int32_t extra = LegendLeftMargin(labels, 20);
        int32_t mode = Graph().Options.BoxIn ? 8 : 1;
        DrawAxes(true, title, mode, extra);
        if (!xLabel.isEmpty()) DrawXAxisTitle(xLabel);
        // The clip starts after the axes and titles, so it covers only the dots, some of which may
        // lie beyond limits the user has narrowed.
        const FrameClipScope clip;
        DrawBands();
    };
    return RunGraphCommand(c);
}

}  // namespace korvane::graphics
