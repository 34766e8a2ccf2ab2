// control_chart.cpp: the control chart command.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/control_chart.h"

#include <QPoint>
#include <algorithm>

#include "graphics/axis_scaling.h"
#include "graphics/chart_options_dialog.h"
#include "graphics/control_chart_rules.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_command_frame.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_layout_rules.h"
#include "graphics/graph_option_rules.h"
#include "graphics/graph_state.h"
#include "graphics/scale_limits_dialog.h"
#include "graphics/series_line.h"
#include "graphics/text_metrics.h"
#include "launch/numeric_services.h"
#include "numeric/graph_routines.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"
#include "report/report_numbers.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::graphics {

namespace {

using platform::runtime::MissingValue;

// Plots one worksheet column against another as a joined series and adds either four typed limit
// lines or mean and SD lines. PlotControlChart fills one ChartRun through callbacks handed to
// RunGraphCommand: the columns are fetched, packed into complete pairs, summarised, then drawn by
// Draw. The axis range travels separately in the shared Scale(), which is reset first and then
// widened by the data and by the limit lines. Statistics must run before the pairs are sorted by
// X, while Draw and its date labels need them sorted.
struct ChartRun {
    std::vector<double> y = {0}, x = {0};
    int32_t rows = 0;
    ControlChartPairs pairs;
    QString title, yTitle, xTitle;
    ControlChartValues values;
    bool external = false, firstK = false, externalMean = false;
};

// Only ever extends the shared Y range. With data from 5 to 14, a call with 4 and 16 gives 4 to
// 16, and a call with 6 and 12 changes nothing.
void WidenY(double low, double high) {
    AxisScale& s = Scale();
    if (low < s.YDataMin) s.YDataMin = low;
    if (high > s.YDataMax) s.YDataMax = high;
}

// Works on the first count pairs in their present order, so count must lie between 0 and
// run.pairs.count(). The pairs are used from 1, hence the + 1 on both iterators; the copy in v
// starts at 0.
void Statistics(const ChartRun& run, int32_t count, double& mean, double& sd) {
    std::vector<double> v(run.pairs.y.begin() + 1, run.pairs.y.begin() + 1 + count);
    int32_t n = count;
    mean = MissingValue;
    sd = MissingValue;
    numeric::MeanSdIgnoringMissing(v, n, mean, sd);
    // A single value is its own mean; its SD stays undefined.
    if (mean == MissingValue &&
        std::count_if(v.begin(), v.end(), [](double y) { return y != MissingValue; }) == 1)
        mean = *std::find_if(v.begin(), v.end(), [](double y) { return y != MissingValue; });
}

bool Present(double v) { return v != MissingValue; }

// A line across the plot at value v with its label at the right; a value beyond the Y scale
// has neither.
void DrawLimitLine(const PlotMapping& m, double v, int32_t colour, const QString& suffix) {
    if (!Present(v)) return;
    const GraphState& g = Graph();
    const int32_t y = m.y(v);
    // The test is made on the mapped position, and a line exactly on the bottom or top edge is
    // still drawn.
    if (y < g.PlotBottom || y > g.PlotBottom + g.PlotHeight) return;
    SelectSolidPen(1, colour);
    MoveToPoint(g.PlotLeft, y);
    LineToPoint(g.PlotLeft + g.PlotWidth, y);
    const QString label = report::FormatStatDefault(v) + suffix;
    SetTextAlignment(TextAlignment::Left);
    // The label starts 7 units right of the plot, and half its height is added to y so that it
    // sits centred on the line.
    DrawTextAt(g.PlotLeft + g.PlotWidth + 7,
               RoundPosition(y + MeasuringSurface().textHeight(label) / 2), label);
}

// Needs points in X order with element i belonging to pair i, because the gap between neighbours
// decides how small the font gets.
void DrawDateLabels(const ChartRun& run, const std::vector<SeriesPoint>& points) {
    GraphState& g = Graph();
    const int32_t n = run.pairs.count();
    std::vector<int32_t> xs(size_t(n) + 1, 0);
    std::vector<QString> texts(size_t(n) + 1);
    for (int32_t i = 1; i <= n; ++i) {
        xs[size_t(i)] = points[size_t(i)].x;
        texts[size_t(i)] = platform::runtime::FormatShortDate(run.pairs.x[size_t(i)]);
    }
    // The labels are turned, so the text height is what they occupy along the axis. The font has
    // to be selected at f before measuring. If heights shrink in proportion, a height of 20 in a
    // gap of 17 goes 20, 18, 16.2 and settles at 0.81. Two samples with the same X leave no gap,
    // so all 17 passes run and the factor ends near 0.17.
    const double factor = DateLabelFactor(xs, [&](double f, size_t i) {
        SelectGraphFont(g.LabelFont, 900, f);
        return MeasuringSurface().textHeight(texts[i]);
    });
    // Selected again because the measuring may have stopped at another size: after 17 failed
    // passes the returned factor is one step below the last one measured.
    SelectGraphFont(g.LabelFont, 900, factor);
    SetTextAlignment(TextAlignment::Right);
    // The slack keeps a point that rounding put just outside the edge. Testing with the frame's
    // own bottom as the height leaves the decision to x alone.
    const FrameRect frame = PlotFrame().grown(kFrameSlack);
    for (int32_t i = 1; i <= n; ++i) {
        // A sample beyond the X scale has no place for its date.
        if (!frame.contains(xs[size_t(i)], frame.bottom)) continue;
        const double h = MeasuringSurface().textHeight(texts[size_t(i)]);
        DrawTextAt(RoundPosition(xs[size_t(i)] - h / 2), g.PlotBottom - 14, texts[size_t(i)]);
    }
    SelectGraphFont(g.LabelFont);
}

// The margins are settled first, since the axes, the mapping and every label position are derived
// from PlotLeft, PlotBottom and PlotWidth.
void Draw(ChartRun& run) {
    ResetPlotArea();
    GraphState& g = Graph();
    const GraphOptions& o = g.Options;
    const ControlChartValues& v = run.values;
    const double mean = v.mean, sd = v.sd;
    const bool anyLine = o.ShowMean || o.Show1SD || o.Show2SD || o.Show3SD;
    // Values that are all equal put every band on the mean, and a single value has no SD to
    // draw bands with: one line at the mean says which.
    const bool flat = !run.external && Present(mean) && sd == 0;
    // With the one value 5 the SD is missing and this is true; with 5, 5, 5 the SD is 0 and flat
    // is true instead.
    const bool single = !run.external && Present(mean) && !Present(sd);
    const QString meanSuffix = flat     ? QStringLiteral(" (mean, SD = 0)")
                               : single ? QStringLiteral(" (mean, SD undefined)")
                                        : QStringLiteral(" (mean)");
    // Leaves room at the right for the label expected to be widest, the one at mean + 3 SD, or the
    // mean's own when it stands alone. A label 150 wide gives a plot width of 800.
    if (anyLine && Present(mean) && (Present(sd) || single))
        g.PlotWidth =
            RoundPosition(950 - MeasuringSurface().textWidth(
                                    single ? report::FormatStatDefault(mean) + meanSuffix
                                           : report::FormatStatDefault(mean + 3 * sd) +
                                                 (flat ? meanSuffix : QStringLiteral(" (+3 SD)"))));
    // Turned dates hang below the axis, so the bottom margin follows the text width of the first
    // date, which stands in for the others. Element 1 exists only when there is a pair.
    if (o.DateX && run.pairs.count() > 0)
        g.PlotBottom = RoundPosition(
            MeasuringSurface().textWidth(platform::runtime::FormatShortDate(run.pairs.x[1])) + 30);
    const int32_t needed = RoundPosition(MeasuringSurface().textWidth(run.yTitle) + 30);
    // The left edge moves right and the width shrinks by the same amount, so the right edge and
    // the label room beside it stay put: left 100 and width 800 with 130 needed become 130 and
    // 770.
    if (needed > g.PlotLeft) {
        g.PlotWidth -= needed - g.PlotLeft;
        g.PlotLeft = needed;
    }
    SelectGraphFont(g.TitleFont);
    SetTextAlignment(TextAlignment::Centre);
    DrawTextAt(RoundPosition(g.PlotLeft + g.PlotWidth / 2.0), g.PlotHeight + 180, run.title);
    SelectGraphFont(g.LabelFont);

    const int32_t left = g.PlotLeft, bottom = g.PlotBottom, right = left + g.PlotWidth,
                  top = bottom + g.PlotHeight;
    SelectGraphPen(g.SeriesStyles[10], true);
    MoveToPoint(left, top);
    LineToPoint(left, bottom);
    LineToPoint(right, bottom);
    if (o.BoxIn) {
        LineToPoint(right, top);
        LineToPoint(left, top);
    }
    DrawYNumericAxis(true);
    DrawXNumericAxis(true, o.DateX);
    DrawYAxisTitle(run.yTitle, 1);
    DrawXAxisEndTitle(run.xTitle);

    // Taken only now, after the plot area has reached its final place; a mapping made earlier
    // would put the points off the axes.
    const PlotMapping m = CurrentPlotMapping();
    const int32_t n = run.pairs.count();
    std::vector<SeriesPoint> points(size_t(n) + 1);
    for (int32_t i = 1; i <= n; ++i)
        points[size_t(i)] = {m.x(run.pairs.x[size_t(i)]), m.y(run.pairs.y[size_t(i)])};
    // The pairs are sorted already, so the series keeps their order.
    std::vector<SeriesPoint> drawn = points;
    {
        // The clip lasts for this block only. The date and limit labels drawn later lie outside
        // the frame and would be cut off by it.
        const FrameClipScope clip;
        DrawSeriesLine(drawn, n, 6, 0, true);
    }
    SelectGraphFont(g.LabelFont);
    if (o.DateX) DrawDateLabels(run, points);

    const QPoint corner(right + 7, top);
    auto cornerText = [&](const QString& text) {
        SetTextAlignment(TextAlignment::Left);
        DrawTextAt(corner.x(), corner.y(), text);
    };
    // Typed limits replace the mean and SD lines altogether, whatever the Show options say. The
    // control lines come last, so red covers black where two coincide.
    if (run.external) {
        DrawLimitLine(m, v.upperWarning, GetBlackColour(), QStringLiteral(" (warn)"));
        DrawLimitLine(m, v.lowerWarning, GetBlackColour(), QStringLiteral(" (warn)"));
        DrawLimitLine(m, v.upperControl, GetRedColour(), QStringLiteral(" (ctrl)"));
        DrawLimitLine(m, v.lowerControl, GetRedColour(), QStringLiteral(" (ctrl)"));
        cornerText(QStringLiteral("External:"));
        return;
    }
    // A flat or single-valued series shows its mean line even if only an SD line was chosen, since
    // otherwise the chart would have no line at all.
    if ((o.ShowMean || ((flat || single) && anyLine)) && Present(mean)) {
        DrawLimitLine(m, mean, GetBlackColour(), meanSuffix);
        if (run.firstK)
            cornerText(QStringLiteral("On first %1 points:").arg(v.k));
        else if (run.externalMean)
            cornerText(QStringLiteral("External:"));
    }
    // Without an SD there is nothing to multiply, and with an SD of 0 the bands would repeat the
    // mean line under other labels.
    if (!Present(mean) || !Present(sd) || flat) return;
    const struct {
        bool on;
        int multiple;
        int32_t colour;
    } bands[] = {{o.Show1SD, 1, GetGreenColour()},
                 {o.Show2SD, 2, GetBlackColour()},
                 {o.Show3SD, 3, GetRedColour()}};
    // With mean 10 and SD 2 the second band draws lines at 14 and 6. Each is tested against the Y
    // scale separately, so one may appear without the other.
    for (const auto& b : bands) {
        if (!b.on) continue;
        DrawLimitLine(m, mean + b.multiple * sd, b.colour,
                      QStringLiteral(" (+%1 SD)").arg(b.multiple));
        DrawLimitLine(m, mean - b.multiple * sd, b.colour,
                      QStringLiteral(" (-%1 SD)").arg(b.multiple));
    }
}

}  // namespace

// The callbacks hold run by reference, so they may be used only until this function returns. Each
// relies on what the ones assigned before it left behind.
bool PlotControlChart() {
    ChartRun run;
    GraphCommand c;
    c.beforeSelection = [] {
        AxisScale& s = Scale();
        // The range starts inside out, minimum at MissingValue and maximum at its negative, so
        // that the first real value replaces both ends.
        s.XDataMin = s.YDataMin = MissingValue;
        s.XDataMax = s.YDataMax = -MissingValue;
        worksheet::CollapseSelectionToActiveCell();
        return true;
    };
    c.select = [&](bool) {
        if (!worksheet::FetchWorksheetData(
                2, 1, 1, QStringLiteral("Select data for Y (process) axis"), false))
            return false;
        worksheet::AnalysisData& data = worksheet::analysisData();
        AxisScale& s = Scale();
        double low = MissingValue, high = -MissingValue;
        worksheet::GetColumnRange(0, low, high);
        WidenY(low, high);
        run.rows = data.ColumnRecords[0].N;
        // Rows, values, title and range of Y are copied out before X is requested, because the X
        // column is then read from the same element 0 of the shared data.
        run.y = data.DataMatrix[0];
        run.yTitle = data.ColumnRecords[0].Title;
        worksheet::CollapseSelectionToActiveCell();
        if (!worksheet::CheckEqualColumns(
                run.rows, 2, 1, 1, QStringLiteral("Select data for X (sequence) axis"), false))
            return false;
        low = MissingValue;
        high = -MissingValue;
        worksheet::GetColumnRange(0, low, high);
        if (low < s.XDataMin) s.XDataMin = low;
        if (high > s.XDataMax) s.XDataMax = high;
        run.x = data.DataMatrix[0];
        run.xTitle = data.ColumnRecords[0].Title;
        return true;
    };
    c.dataLimits = [&] {
        run.pairs = PackCompletePairs(run.y, run.x, run.rows);
        Graph().Options.DateX = GuessDateAxis(run.pairs);
    };
    c.options = [&] {
        const int32_t n = run.pairs.count();
        ControlChartValues& v = run.values;
        v.k = n;
        // These figures over all pairs are what the dialog starts from. The copies of mean and SD
        // below are kept to notice whether it changed them.
        Statistics(run, n, v.mean, v.sd);
        // Cleared so that a value found after the dialog was entered there. All four are needed
        // for external limits; with three, the chart falls back to mean and SD.
        v.lowerWarning = v.upperWarning = v.lowerControl = v.upperControl = MissingValue;
        const double mean = v.mean, sd = v.sd;
        run.title = QStringLiteral("Control chart from ") + ActiveWorkbookCaption();
        if (!ShowControlChartOptions(run.title, run.yTitle, run.xTitle, v)) return false;
        run.external = Present(v.lowerWarning) && Present(v.upperWarning) &&
                       Present(v.lowerControl) && Present(v.upperControl);
        if (run.external) {
            // Ordering comes before widening, because WidenY takes the lower control limit as the
            // low end and the upper one as the high end.
            OrderControlLimits(v.lowerWarning, v.upperWarning, v.lowerControl, v.upperControl);
            WidenY(v.lowerControl, v.upperControl);
        } else {
            v.k = LeadingPairCount(v.k, n);
            if (v.k != n) {
                // A k below the number of pairs recomputes both figures, replacing any mean or SD
                // entered in the dialog. Entered values therefore count only when k covers all
                // pairs.
                Statistics(run, v.k, v.mean, v.sd);
                run.firstK = true;
            } else {
                run.externalMean = v.mean != mean || v.sd != sd;
            }
            // Makes room for the 3 SD lines whether or not they are shown: mean 10 and SD 2 widen
            // Y to at least 4 to 16.
            if (Present(v.sd) && Present(v.mean)) WidenY(v.mean - 3 * v.sd, v.mean + 3 * v.sd);
        }
        // Sorted last on purpose: the first k points are the first k in worksheet order, and
        // sorting by X earlier could select different ones.
        launch::SortDoublePairs(run.pairs.x, run.pairs.y);
        return true;
    };
    c.requestScales = [] {
        AxisScale& s = Scale();
        // The shared limits are passed directly, so an accepted entry is what Draw maps with.
        RequestScaleLimits(s.XDataMin, s.XDataMax, s.YDataMin, s.YDataMax, true, true);
    };
    c.draw = [&] { Draw(run); };
    return RunGraphCommand(c);
}

}  // namespace korvane::graphics
