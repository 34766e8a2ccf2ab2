// xy_series_plots.cpp: the scatter and error bar plot commands.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/xy_series_plots.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "graphics/axis_scaling.h"
#include "graphics/chart_options_dialog.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_command_frame.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_host.h"
#include "graphics/graph_layout_rules.h"
#include "graphics/graph_state.h"
#include "graphics/scale_limits_dialog.h"
#include "graphics/series_line.h"
#include "graphics/text_canvas.h"
#include "platform/dialogs/input_box.h"
#include "platform/runtime/missing_value.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/xy_selection.h"

namespace korvane::graphics {

namespace {

using platform::runtime::MissingValue;

// Runs the scatter and error bar commands: a run object gathers XY series from worksheet
// selections, widens the data limits in Scale() as it reads, and then draws a picture or a text
// plot. RunXY hands these steps to the graph command as callbacks working on one shared run.
// Selection has to come first, since the options, the scale request and the drawing all use the
// series and limits it leaves behind.
constexpr int32_t kMaxSeries = 10;
constexpr int32_t kCapHalfWidth = 10;  // an error bar's caps reach this far each way

// In a scatter, x and y end up equally long without MissingValue, and upper and lower stay empty.
// In an error bar run the four columns keep their worksheet rows, so one index means the same row
// in each, and incomplete rows are dropped at drawing time.
struct XYSeries {
    QString title;
    std::vector<double> x, y, upper, lower;  // from 0
};

// Column 0 of one selection, rows kept in place (MissingValue where a cell is empty).
std::vector<double> SelectedColumn(QString* title) {
    const worksheet::AnalysisData& d = worksheet::analysisData();
    std::vector<double> out;
    // With nothing read the result is empty and the title keeps its former text.
    if (d.DataMatrix.empty() || d.ColumnRecords.empty()) return out;
    const std::vector<double>& col = d.DataMatrix[0];
    // The matrix column counts from 1, so size - 1 is its last usable index. With N = 5 and a
    // column of size 4, rows 1 to 3 are taken; an empty column gives -1 and the loop does not run.
    const int32_t n = std::min<int32_t>(d.ColumnRecords[0].N, int32_t(col.size()) - 1);
    for (int32_t j = 1; j <= n; ++j) out.push_back(col[size_t(j)]);
    if (title) *title = d.ColumnRecords[0].Title;
    return out;
}

// The first column asked for may be the one the user selected before the command.
bool SelectOne(int32_t rows, const QString& prompt, bool groupingChoice, bool first = false) {
    if (first)
        worksheet::KeepFittingSelection(1, 1);
    else
        worksheet::CollapseSelectionToActiveCell();
    return worksheet::CheckEqualColumns(rows, 2, 1, 1, prompt, groupingChoice);
}

// Limits grow and never shrink: 2 to 8 widened by the values 5 and 11 becomes 2 to 11.
// MissingValue is passed over, as it would otherwise be taken for a data value.
void Widen(double& mn, double& mx, const std::vector<double>& v) {
    for (double a : v) {
        if (a == MissingValue) continue;
        mn = std::min(mn, a);
        mx = std::max(mx, a);
    }
}

struct XYRun {
    QString caption;
    QString title, xTitle, yTitle;
    std::vector<XYSeries> series;
    bool textMode = false;
    bool errorBars = false;

    // The limits start inverted, so the first real value replaces both ends. This relies on
    // MissingValue lying above the data and its negative below; with no data the limits stay
    // inverted.
    void resetLimits() {
        AxisScale& s = Scale();
        s.XDataMin = s.YDataMin = MissingValue;
        s.XDataMax = s.YDataMax = -MissingValue;
    }

    // Read column by column, the text plot takes a single series, so nothing is asked. A cancel
    // returns false and leaves n as it was.
    bool askCount(int32_t& n) {
        if (textMode) {
            n = 1;
            return true;
        }
        const std::optional<int32_t> count = platform::dialogs::AskWholeNumber(
            errorBars ? QStringLiteral("How many XY series to plot on graph? (Max =10)")
                      : QStringLiteral("How many XY series to plot on graph? (Max=10)"),
            QStringLiteral("1"), caption, 1, kMaxSeries);
        if (!count) return false;
        n = *count;
        return true;
    }

    // The identifier path: the rows arrive already split into groups, each of which becomes one
    // series titled after its group. The two axis titles come from the selection as a whole.
    bool selectGrouped() {
        worksheet::GroupedXYData data;
        if (!worksheet::SelectGroupedXYData(kMaxSeries, QString(), QString(), data)) return false;
        AxisScale& s = Scale();
        for (int32_t g = 0; g < data.groupCount; ++g) {
            XYSeries one;
            one.title = size_t(g) < data.groups.size() ? data.groups[size_t(g)].Title : QString();
            // A group without a record still becomes a series, with no title and no points, so
            // that series numbers stay in step with group numbers.
            const int32_t n = size_t(g) < data.groups.size() ? data.groups[size_t(g)].N : 0;
            const std::vector<double>& xs = data.x[size_t(g)];
            const std::vector<double>& ys = data.y[size_t(g)];
            for (int32_t j = 1; j <= n && size_t(j) < xs.size() && size_t(j) < ys.size(); ++j)
                if (xs[size_t(j)] != MissingValue && ys[size_t(j)] != MissingValue) {
                    one.x.push_back(xs[size_t(j)]);
                    one.y.push_back(ys[size_t(j)]);
                }
            // Here the limits come from complete pairs alone; the column by column path also
            // counts values whose partner is missing.
            Widen(s.XDataMin, s.XDataMax, one.x);
            Widen(s.YDataMin, s.YDataMax, one.y);
            series.push_back(std::move(one));
        }
        xTitle = data.xTitle;
        yTitle = data.yTitle;
        return !series.empty();
    }

    // Series and limits are cleared first, so a repeated selection does not add to the former one.
    // A cancel at a later series returns false with the earlier series and their limits still in
    // place.
    bool select(bool byGroups) {
        series.clear();
        resetLimits();
        if (byGroups) return selectGrouped();
        int32_t n = 0;
        if (!askCount(n)) return false;
        AxisScale& s = Scale();
        for (int32_t k = 1; k <= n; ++k) {
            CurrentGraphHost().SetBusyCursor();
            const QString suffix = QStringLiteral(": SERIES ") + QString::number(k);
            XYSeries one;
            if (!SelectOne(0, QStringLiteral("Select data for Y axis") + suffix, !errorBars,
                           k == 1))
                return false;
            one.y = SelectedColumn(&one.title);
            // Each series overwrites both axis titles, so the last one read supplies the texts
            // that the options dialog starts from.
            yTitle = one.title;
            // The length of the Y column, empty cells included, is passed on as the row count for
            // the X and error bar columns.
            const int32_t rows = int32_t(one.y.size());
            if (!SelectOne(rows, QStringLiteral("Select data for X axis") + suffix, !errorBars))
                return false;
            one.x = SelectedColumn(&xTitle);
            if (errorBars) {
                if (!SelectOne(rows, QStringLiteral("Select data for UPPER error bar") + suffix,
                               false))
                    return false;
                one.upper = SelectedColumn(nullptr);
                if (!SelectOne(rows, QStringLiteral("Select data for LOWER error bar") + suffix,
                               false))
                    return false;
                one.lower = SelectedColumn(nullptr);
                // Bar ends count towards the Y limits: points up to 10 with a bar reaching 14 give
                // a data maximum of 14.
                Widen(s.YDataMin, s.YDataMax, one.upper);
                Widen(s.YDataMin, s.YDataMax, one.lower);
            } else {
                // The limits take every value of both columns; only complete pairs are plotted.
                Widen(s.YDataMin, s.YDataMax, one.y);
                Widen(s.XDataMin, s.XDataMax, one.x);
                // With x = 1, missing, 3 and y = 10, 90, 50 the pairs (1, 10) and (3, 50) are
                // kept, while the Y maximum stays 90.
                XYSeries kept;
                kept.title = one.title;
                for (size_t j = 0; j < one.y.size() && j < one.x.size(); ++j)
                    if (one.x[j] != MissingValue && one.y[j] != MissingValue) {
                        kept.x.push_back(one.x[j]);
                        kept.y.push_back(one.y[j]);
                    }
                one = std::move(kept);
            }
            // For error bars this is where the X and Y values enter the limits; for a scatter the
            // kept pairs were counted above and change nothing.
            Widen(s.YDataMin, s.YDataMax, one.y);
            Widen(s.XDataMin, s.XDataMax, one.x);
            series.push_back(std::move(one));
        }
        return true;
    }

    bool options() {
        title = (errorBars ? QStringLiteral("Error bar plot from ")
                           : QStringLiteral("Scatter plot from ")) +
                ActiveWorkbookCaption();
        QStringList titles;
        for (const XYSeries& one : series) titles << one.title;
        if (!ShowXYPlotOptions(title, yTitle, xTitle, titles, textMode)) return false;
        // Titles return to the series by position; should the list be shorter, the remaining
        // series keep theirs.
        for (size_t i = 0; i < series.size() && qsizetype(i) < titles.size(); ++i)
            series[i].title = titles[qsizetype(i)];
        return true;
    }

    void requestScales() {
        AxisScale& s = Scale();
        RequestScaleLimits(s.XDataMin, s.XDataMax, s.YDataMin, s.YDataMax, true, true);
    }

    // Shared by both pictures. The plot area is reset before anything is drawn, and the legend's
    // margin has to be known before the axes, since DrawAxes takes it as an argument.
    void drawFrame(int32_t yTitlePosition) {
        GraphState& g = Graph();
        ResetPlotArea();
        const int32_t n = int32_t(series.size());
        int32_t extra = 0;
        if (n > 1) {
            QStringList titles;
            for (const XYSeries& one : series) titles << one.title;
            SelectGraphFont(g.LabelFont);
            extra = LegendLeftMargin(titles, 70);
        }
        int32_t mode = g.Options.BoxIn ? 7 : 3;
        DrawAxes(true, title, mode, extra);
        DrawYAxisTitle(yTitle, yTitlePosition);
        DrawXAxisTitle(xTitle);
        if (n < 2) return;
        SetTextAlignment(TextAlignment::Left);
        // The label font is selected again because the axes and titles have been drawn since the
        // margin was worked out.
        SelectGraphFont(g.LabelFont);
        for (int32_t k = 1; k <= n; ++k) {
            // A series without a title leaves its legend place vacant: with three series and the
            // second untitled, entries stand at places 1 and 3.
            if (series[size_t(k - 1)].title.isEmpty()) continue;
            // Legend places count from 1 and styles from 0. The drawing methods derive the style
            // from the same index, so a marker in the legend matches its series.
            DrawLegendMarker(k, StyleThroughAxisStyle(k - 1));
            DrawLegendText(k, series[size_t(k - 1)].title);
        }
    }

    void drawScatter() {
        drawFrame(int32_t(series.size()));
        // Read after drawFrame, which resets the plot area and draws the axes; taken earlier, it
        // could belong to the previous graph.
        const PlotMapping map = CurrentPlotMapping();
        const bool join = Graph().Options.Join;
        // The clip starts after the frame, so titles and legend are outside its reach, and lasts
        // to the end of the method.
        const FrameClipScope clip;
        for (size_t k = 0; k < series.size(); ++k) {
            const XYSeries& one = series[k];
            const int32_t n = int32_t(one.x.size());
            // Slot 0 stays unused, since DrawSeriesLine is given points numbered from 1: the value
            // at index 0 lands in slot 1.
            std::vector<SeriesPoint> points(size_t(n) + 1);
            for (int32_t j = 0; j < n; ++j)
                points[size_t(j) + 1] =
                    SeriesPoint{map.x(one.x[size_t(j)]), map.y(one.y[size_t(j)])};
            DrawSeriesLine(points, n, 6, StyleThroughAxisStyle(int32_t(k)), join);
        }
    }

    void drawTextScatter() {
        GraphState& g = Graph();
        ClearTextCanvas(30);
        int32_t mode = 3;
        DrawAxes(false, title, mode, 0);
        // Titles of up to 13 characters are set to end at column 13: one of 6 starts at 14 - 6 =
        // 8. A longer one starts at column 2 and runs on to the right.
        WriteTextCanvas(29, yTitle.size() > 13 ? 2 : 14 - int32_t(yTitle.size()), yTitle);
        // The X title ends at column 75, where the X scale ends too (15 + 60): one of 4 characters
        // starts at 72.
        WriteTextCanvas(0, 76 - int32_t(xTitle.size()), xTitle);
        const AxisScale& s = Scale();
        const double xr = s.XScaleEnd - s.XScaleStart, yr = s.YScaleEnd - s.YScaleStart;
        const int32_t k = g.YIntervals;
        // The positions of value 0 kept whole in doubles: beside a scale far from 0 they lie
        // beyond int32_t.
        const double x0 = std::nearbyint(15 - s.XScaleStart / xr * 60);
        // The Y scale spans k rows from row 3. On a scale of 0 to 50 with k = 20, y0 is 3 and the
        // value 25 falls on row 25 / 50 * 20 + 3 = 13.
        const double y0 = std::nearbyint(3 - s.YScaleStart / yr * k);
        // Only points on the scales are marked: one beyond a typed limit has no place. A scale
        // may end short of the data by a twentieth of a step; such a point is on it.
        const auto onScale = [](double v, double start, double end, double step) {
            // A scale of 0 to 100 with steps of 20 admits values from -1 to 101.
            return v >= start - step / 20 && v <= end + step / 20;
        };
        // Grouped data can bring several series here; the mark takes no series number, so they
        // look alike on the canvas.
        for (const XYSeries& one : series)
            for (size_t j = 0; j < one.x.size(); ++j)
                if (onScale(one.x[j], s.XScaleStart, s.XScaleEnd, s.XTickStep) &&
                    onScale(one.y[j], s.YScaleStart, s.YScaleEnd, s.YTickStep))
                    MarkTextCanvasPoint(RoundPosition(one.x[j] / xr * 60 + x0),
                                        RoundPosition(one.y[j] / yr * k + y0));
    }

    // For each series the bars come first, then the markers over them, then the joining lines. All
    // three use the same list of complete rows, so no value drawn here is MissingValue.
    void drawErrorBars() {
        drawFrame(1);
        const PlotMapping map = CurrentPlotMapping();
        const GraphState& g = Graph();
        const FrameClipScope clip;
        for (size_t k = 0; k < series.size(); ++k) {
            const XYSeries& one = series[k];
            const int32_t style = StyleThroughAxisStyle(int32_t(k));
            const std::vector<int32_t> rows =
                CompleteErrorBarRows(one.y, one.x, one.upper, one.lower);
            SelectGraphPen(g.SeriesStyles[size_t(style)], true);
            const FrameRect frame = PlotFrame();
            for (int32_t r : rows) {
                const int32_t x = map.x(one.x[size_t(r)]);
                const int32_t yu = map.y(one.upper[size_t(r)]), yl = map.y(one.lower[size_t(r)]);
                // Testing with the frame's own bottom leaves X alone to decide: a bar beside the X
                // scale gets no caps, while its height is left to the clip.
                if (frame.grown(kFrameSlack).contains(x, frame.bottom)) {
                    // The caps of a bar on the X scale are whole across, as its marker is;
                    // only the Y limits cut them.
                    const FrameClipScope across(FrameRect{frame.left - kCapHalfWidth, frame.bottom,
                                                          frame.right + kCapHalfWidth, frame.top});
                    // At x = 200 a cap runs from 190 to 210. The widened clip ends with this
                    // block, so the upright below is again held to the frame.
                    MoveToPoint(x - kCapHalfWidth, yu);
                    LineToPoint(x + kCapHalfWidth, yu);
                    MoveToPoint(x - kCapHalfWidth, yl);
                    LineToPoint(x + kCapHalfWidth, yl);
                }
                MoveToPoint(x, yu);
                LineToPoint(x, yl);
            }
            for (int32_t r : rows)
                DrawPlotSymbol(map.x(one.x[size_t(r)]), map.y(one.y[size_t(r)]), 6, style);
            if (!g.Options.Join || rows.empty()) continue;
            SelectGraphPen(g.SeriesStyles[size_t(style)], false);
            for (size_t i = 1; i < rows.size(); ++i) {
                MoveToPoint(map.x(one.x[size_t(rows[i])]), map.y(one.y[size_t(rows[i])]));
                LineToPoint(map.x(one.x[size_t(rows[i - 1])]), map.y(one.y[size_t(rows[i - 1])]));
            }
        }
    }
};

// The callbacks hold the run by reference, so it has to outlive the command; both callers keep it
// on their stack during the call. Splitting by groups is offered for scatters, and errorBars takes
// precedence over textMode when the drawing is chosen.
bool RunXY(XYRun& run) {
    GraphCommand c;
    c.messageTitle = run.caption;
    c.groupingChoice = !run.errorBars;
    c.textGraph = run.textMode;
    c.select = [&](bool byGroups) { return run.select(byGroups); };
    c.options = [&] { return run.options(); };
    c.requestScales = [&] { run.requestScales(); };
    c.draw = [&] {
        if (run.errorBars)
            run.drawErrorBars();
        else if (run.textMode)
            run.drawTextScatter();
        else
            run.drawScatter();
    };
    return RunGraphCommand(c);
}

}  // namespace

std::optional<int32_t> ParseSeriesCount(const QString& answer) {
    // A cancel is sorted out before the text is parsed as a number; the caller sees the same empty
    // result as for an unusable answer.
    if (IsCancelAnswer(answer)) return std::nullopt;
    return platform::dialogs::ParseWholeNumberAnswer(answer, 1, kMaxSeries);
}

std::vector<int32_t> CompleteErrorBarRows(const std::vector<double>& y,
                                          const std::vector<double>& x,
                                          const std::vector<double>& upper,
                                          const std::vector<double>& lower) {
    std::vector<int32_t> rows;
    // The shortest column sets the end: lengths 5, 5, 4 and 5 leave rows 0 to 3, and a missing
    // value in row 2 reduces the result to 0, 1, 3.
    const size_t n = std::min({y.size(), x.size(), upper.size(), lower.size()});
    for (size_t i = 0; i < n; ++i)
        if (y[i] != MissingValue && x[i] != MissingValue && upper[i] != MissingValue &&
            lower[i] != MissingValue)
            rows.push_back(int32_t(i));
    return rows;
}

bool PlotScatter(bool textMode) {
    XYRun run;
    run.caption = QStringLiteral("Scatter Plot");
    run.textMode = textMode;
    return RunXY(run);
}

bool PlotErrorBars() {
    XYRun run;
    run.caption = QStringLiteral("Error bar plot");
    run.errorBars = true;
    return RunXY(run);
}

}  // namespace korvane::graphics
