// box_whisker_plot.cpp: the box and whisker plot command.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/box_whisker_plot.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "graphics/axis_scaling.h"
#include "graphics/box_whisker_options.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_command_frame.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_layout_rules.h"
#include "graphics/graph_state.h"
#include "graphics/plot_kernels.h"
#include "graphics/scale_limits_dialog.h"
#include "graphics/text_canvas.h"
#include "launch/confidence_options.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"
#include "worksheet/analysis_data.h"
#include "worksheet/grouped_selection.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::graphics {

namespace {

using platform::runtime::MissingValue;

// Draws one horizontal box per fetched worksheet column against a shared numeric scale, as a
// picture or as rows of characters. PlotBoxAndWhisker hands the stages of a BoxRun to
// RunGraphCommand as callbacks: selection sets the column count, the data range goes into the
// shared Scale(), and the options settle titles, gates and kind of box before drawing. Both
// drawing paths get their numbers from ComputeBoxFigures, so they agree on whisker ends and
// outliers. Values stay in the shared analysis data and are read in place through ColumnValues, so
// that data must not change while a span from it is in use.
constexpr int32_t kOutlierRadius = 7;

// The corners are given upper left first: y grows upwards in this drawing space, so y + radius is
// the top.
void DrawCircle(int32_t x, int32_t y, int32_t radius) {
    DrawEllipseBox(x - radius, y + radius, x + radius, y - radius);
}

void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    MoveToPoint(x1, y1);
    LineToPoint(x2, y2);
}

// The fetched values of column i (from 0), in the order they were fetched.
std::span<const double> ColumnValues(int32_t i) {
    // Element 0 of a matrix column is not a value, so the span starts at 1 and N is held to size -
    // 1: a column vector of 11 elements yields at most 10 values. A column index past either
    // table, or a column without values, gives an empty span, which the drawing loops use to skip
    // the row.
    const worksheet::AnalysisData& d = worksheet::analysisData();
    if (size_t(i) >= d.DataMatrix.size() || size_t(i) >= d.ColumnRecords.size()) return {};
    const std::vector<double>& col = d.DataMatrix[size_t(i)];
    const int32_t n = std::min<int32_t>(d.ColumnRecords[size_t(i)].N, int32_t(col.size()) - 1);
    if (n <= 0) return {};
    return std::span<const double>(col).subspan(1, size_t(n));
}

// A gate stops a whisker only when some value lies beyond it and the gate itself is outside the
// box. With least 2 and box.lower 8, a lower gate of 5 ends the whisker at 5 and marks outliers,
// while a gate of 9 would fall inside the box and leaves the whisker at 2. Both comparisons are
// strict, so a value equal to the gate is no outlier.
BoxWhiskerEnds WhiskerEnds(double least, double greatest, const BoxStatistics& box,
                           double lowerGate, double upperGate) {
    BoxWhiskerEnds e;
    e.low = least;
    e.high = greatest;
    if (least < lowerGate && lowerGate < box.lower) {
        e.low = lowerGate;
        e.lowOutliers = true;
    }
    if (greatest > upperGate && upperGate > box.upper) {
        e.high = upperGate;
        e.highOutliers = true;
    }
    return e;
}

// State of one run of the command, filled stage by stage: count by select(), the shared X range by
// dataLimits(), the rest by options(). The confidence and tail defaults belong together, since
// 0.95 leaves 0.025 on each side; whoever changes one must change the other.
struct BoxRun {
    bool textMode = false;
    int32_t count = 0;
    QString title = QStringLiteral("Box and Whisker Plot");
    BoxWhiskerChoice choice;
    double tail = 0.025;
    double confidence = 0.95;
    QString legend;

    bool select(bool byGroups) {
        // A text graph takes at most 12 columns, a picture 100.
        const int32_t most = textMode ? 12 : 100;
        const bool ok = byGroups ? worksheet::SelectGroupedData(1, 1, most, 0, QString())
                                 : worksheet::FetchWorksheetData(
                                       1, 1, most, QStringLiteral("Select DATA for PLOT"), true);
        // DataLastColumn counts from 0, so the number of columns is one more. An accepted
        // selection that leaves no column still fails the stage.
        if (ok) count = worksheet::analysisData().Bounds.DataLastColumn + 1;
        return ok && count >= 1;
    }

    // Must run before options(), which shows this range in the dialog, and after select(), whose
    // count sets the canvas growth.
    void dataLimits() {
        if (!textMode) GrowCanvasForRows(count);
        AxisScale& s = Scale();
        worksheet::GetDataMatrixRange(s.XDataMin, s.XDataMax);
    }

    bool options() {
        worksheet::AnalysisData& d = worksheet::analysisData();
        QStringList labels;
        for (int32_t i = 0; i < count; ++i) labels << d.ColumnRecords[size_t(i)].Title;
        const AxisScale& s = Scale();
        if (!ShowBoxWhiskerOptions(ActiveWorkbookCaption(), labels, s.XDataMin, s.XDataMax, choice))
            return false;
        // The edited labels go back into the column records because drawPicture() reads its row
        // labels from there, not from the dialog.
        for (int32_t i = 0; i < count && i < labels.size(); ++i)
            d.ColumnRecords[size_t(i)].Title = labels[i];
        title = choice.title;
        const BoxKind kind = BoxKind(choice.plotType);
        if (kind == BoxKind::ConfidenceInterval) {
            const std::optional<double> c = launch::AskConfidenceLevel();
            if (!c) return false;
            confidence = *c;
            // Splits what the interval leaves out evenly over both sides: a level of 0.90 gives (1
            // - 0.90) / 2 = 0.05. The next line mirrors a tail above one half, so 0.6 would become
            // 0.4.
            tail = (1 - confidence) / 2;
            if (!(1 - tail > tail)) tail = 1 - tail;
        }
        legend =
            BoxWhiskerLegend(kind, confidence, choice.fences,
                             choice.lowerGate != MissingValue || choice.upperGate != MissingValue);
        return true;
    }

    void requestScales() {
        AxisScale& s = Scale();
        RequestScaleLimits(s.XDataMin, s.XDataMax, s.YDataMin, s.YDataMax, true, false);
    }

    // Recomputed from the fetched values at each call, so the result follows the current choice
    // and tail; nothing is cached.
    BoxFigures figures(int32_t i) const {
        return FetchedColumnBoxFigures(i, BoxKind(choice.plotType), tail, choice.fences,
                                       choice.lowerGate, choice.upperGate);
    }

    void drawPicture() {
        GraphState& g = Graph();
        ResetPlotArea();
        const worksheet::AnalysisData& d = worksheet::analysisData();
        QStringList labels;
        for (int32_t i = 0; i < count; ++i) labels << d.ColumnRecords[size_t(i)].Title;
        SelectGraphFont(g.LabelFont);
        // The margin is worked out from the row labels and handed to DrawAxes as extra room on the
        // left, so it has to be known before the axes are drawn.
        const int32_t extra = LegendLeftMargin(labels, 20);
        int32_t mode = 1;
        DrawAxes(true, title, mode, extra);
        SetTextAlignment(TextAlignment::Centre);
        SelectGraphFont(g.LabelFont);
        DrawTextAt(g.PlotLeft + RoundPosition(g.PlotWidth / 2.0),
                   g.PlotBottom - 2 * g.LabelFont.Size - 12, legend);
        const PlotMapping map = CurrentPlotMapping();
        // The clip lasts until the method returns, so boxes and outliers are drawn under it. The
        // legend lies below the plot's bottom edge and is therefore written before the clip is set
        // up.
        const FrameClipScope clip;
        for (int32_t i = 0; i < count; ++i) {
            // An empty column is skipped but keeps its slot, because positions depend on i and
            // count alone; the other boxes stay beside their own labels.
            if (ColumnValues(i).empty()) continue;
            const BoxFigures f = figures(i);
            const BoxStatistics& b = f.box;
            const BoxWhiskerEnds& ends = f.ends;
            // y0 is the middle of the column's slot and y1 its upper edge, so h is two thirds of
            // half a slot and neighbouring boxes stay apart. With 2 columns and a plot height of
            // 600, the first slot runs from 0 to 300: y0 = 150, y1 = 300, h = 100, and the box
            // spans 50 to 250 above the plot's bottom.
            const int32_t y0 = RoundPosition((i + 0.5) / count * g.PlotHeight);
            const int32_t y1 = RoundPosition((i + 1.0) / count * g.PlotHeight);
            const int32_t h = RoundPosition((y1 - y0) / 1.5);
            const int32_t cy = g.PlotBottom + y0, top = cy + h, bottom = cy - h;
            SelectSeriesPen(10, true);
            DrawRectangleOutline(map.x(b.lower), top, map.x(b.upper), bottom);
            DrawDiamond(map.x(b.centre), cy, 21, true);
            SelectSeriesPen(StyleThroughAxisStyle(i), true);
            Line(map.x(b.centre), top, map.x(b.centre), bottom);
            SelectSeriesPen(10, true);
            // Each cap reaches about a third of h from the centre line: with h = 100 it runs some
            // 33 units up and down.
            const int32_t capTop = RoundPosition(top - h / 1.5);
            const int32_t capBottom = RoundPosition(bottom + h / 1.5);
            const int32_t xL = map.x(ends.low), xU = map.x(ends.high);
            // A whisker ending at an actual extreme gets a bracket whose 9-unit tips point towards
            // the box. At a gate the tips have no length, leaving a plain upright bar that tells a
            // cut whisker from a whole one.
            const int32_t dL = ends.lowOutliers ? 0 : 9, dU = ends.highOutliers ? 0 : 9;
            MoveToPoint(xL + dL, capTop);
            LineToPoint(xL, capTop);
            LineToPoint(xL, capBottom);
            LineToPoint(xL + dL, capBottom);
            Line(xL, cy, map.x(b.lower), cy);
            for (const double x : f.below) DrawCircle(map.x(x), cy, kOutlierRadius);
            MoveToPoint(xU - dU, capTop);
            LineToPoint(xU, capTop);
            LineToPoint(xU, capBottom);
            LineToPoint(xU - dU, capBottom);
            Line(xU, cy, map.x(b.upper), cy);
            for (const double x : f.above) DrawCircle(map.x(x), cy, kOutlierRadius);
        }
    }

    void drawText() {
        ClearTextCanvas(30);
        int32_t mode = 1;
        DrawAxes(false, title + QStringLiteral("\r\n"), mode, 0);
        // Centres the legend on column 45: a legend of 50 characters starts at column 20.
        WriteTextCanvas(0, 45 - RoundPosition(legend.size() / 2.0), legend);
        const AxisScale& s = Scale();
        const double range = s.XScaleEnd - s.XScaleStart;
        // Whole, in a double: beside a scale far from 0 it lies beyond int32_t.
        const double offset = std::nearbyint(16 - s.XScaleStart / range * 60);
        auto X = [&](double v) { return RoundPosition(v / range * 60 + offset); };
        // The scale's columns; a box beyond typed limits is cut at them, and the labels on its
        // left stay whole. A piece beyond the scale goes to a column of its own past the
        // scale's end, in the order of the pieces, where the box can be written whole and is
        // then taken away again.
        const int32_t first = X(s.XScaleStart), last = X(s.XScaleEnd);
        QStringList& canvas = Graph().TextCanvas;
        for (int32_t i = 0; i < count; ++i) {
            if (ColumnValues(i).empty()) continue;
            const BoxFigures f = figures(i);
            const BoxStatistics& b = f.box;
            const BoxWhiskerEnds& ends = f.ends;
            const double pieces[5] = {ends.low, b.lower, b.centre, b.upper, ends.high};
            int32_t at[5];
            bool cut = false;
            for (int32_t k = 0; k < 5; ++k) {
                at[k] = X(pieces[k]);
                // With first = 16 and last = 76, pieces left of the scale take columns 11 to 15
                // and pieces right of it 77 to 81. Adding k keeps the five pieces in ascending
                // order, which WriteTextBox needs for its run lengths.
                if (at[k] < first) at[k] = first - 5 + k;
                if (at[k] > last) at[k] = last + 1 + k;
                cut = cut || at[k] != X(pieces[k]);
            }
            const int32_t line = 2 * i + 3;
            // Copied before the box is written, so that the columns outside the scale can be put
            // back afterwards.
            const QString before = line < canvas.size() ? canvas[line] : QString();
            WriteTextBox(line, at[0], at[1], at[2], at[3], at[4], ends.lowOutliers,
                         ends.highOutliers);
            // String positions count from 0 and canvas columns from 1, hence c + 1. Only the
            // columns outside first to last are restored; the part of the box within the scale
            // remains.
            if (cut && line < canvas.size())
                for (qsizetype c = 0; c < canvas[line].size() && c < before.size(); ++c)
                    if (c + 1 < first || c + 1 > last) canvas[line][c] = before[c];
            // Outliers come after the restoring step and are tested against the scale themselves;
            // one outside it is left out, not moved to the edge.
            for (const std::vector<double>* beyond : {&f.below, &f.above})
                for (const double x : *beyond)
                    if (X(x) >= first && X(x) <= last)
                        WriteTextCanvas(line, X(x), QStringLiteral("."));
        }
    }
};

}  // namespace

BoxWhiskerEnds FindWhiskerEnds(std::span<const double> values, const BoxStatistics& box,
                               double lowerGate, double upperGate) {
    const auto [least, greatest] = LeastAndGreatest(values);
    return WhiskerEnds(least, greatest, box, lowerGate, upperGate);
}

BoxFigures ComputeBoxFigures(std::span<const double> values, BoxKind kind, double tailProbability,
                             bool fences, double lowerGate, double upperGate) {
    BoxFigures f;
    if (values.empty()) return f;
    const auto [least, greatest] = LeastAndGreatest(values);
    // The box comes first because the fences are part of its statistics and the gates may be taken
    // from them. Fences take precedence: typed gates are ignored while fences is true.
    f.box = ComputeBoxStatistics(values, least, greatest, kind, tailProbability);
    f.lowGate = fences ? f.box.lowerFence : lowerGate;
    f.highGate = fences ? f.box.upperFence : upperGate;
    f.ends = WhiskerEnds(least, greatest, f.box, f.lowGate, f.highGate);
    // Few values lie beyond a gate: they are gathered in one pass and put in order, and drawn
    // from the smallest up.
    if (f.ends.lowOutliers || f.ends.highOutliers) {
        // Outliers are collected only for a side whose whisker stops at its gate. If a gate lies
        // inside the box, values beyond it are not listed, in line with the whisker running on to
        // the extreme.
        for (const double x : values) {
            if (f.ends.lowOutliers && x < f.lowGate) f.below.push_back(x);
            if (f.ends.highOutliers && x > f.highGate) f.above.push_back(x);
        }
        std::sort(f.below.begin(), f.below.end());
        std::sort(f.above.begin(), f.above.end());
    }
    return f;
}

BoxFigures FetchedColumnBoxFigures(int32_t column, BoxKind kind, double tailProbability,
                                   bool fences, double lowerGate, double upperGate) {
    return ComputeBoxFigures(ColumnValues(column), kind, tailProbability, fences, lowerGate,
                             upperGate);
}

QString BoxWhiskerLegend(BoxKind kind, double confidence, bool fences, bool gateSet) {
    QString legend;
    switch (kind) {
        case BoxKind::Quartiles:
            legend = QStringLiteral("min -[ lower quartile - median - upper quartile ]- max");
            break;
        case BoxKind::StandardDeviation:
            legend = QStringLiteral("min -[ mean \u00B1 standard deviation ]- max");
            break;
        case BoxKind::ConfidenceInterval:
            legend = QStringLiteral("min -[ mean \u00B1 ") +
                     report::FormatStat(confidence * 100, 1) +
                     QStringLiteral("% confidence interval ]- max");
            break;
    }
    // Relies on each legend above starting with "min" and ending with "max", three letters each,
    // which are cut off and replaced. Quartiles with fences become "min < fence -[ lower quartile
    // - median - upper quartile ]- fence > max". A new kind must keep both words at its ends.
    if (fences) {
        const bool quartiles = kind == BoxKind::Quartiles;
        legend = legend.left(legend.size() - 3) +
                 (quartiles ? QStringLiteral("fence > max") : QStringLiteral("2SD > max"));
        legend = (quartiles ? QStringLiteral("min < fence") : QStringLiteral("min < 2SD")) +
                 legend.mid(3);
    } else if (gateSet) {
        legend = QStringLiteral("min < limit") + legend.mid(3);
        legend = legend.left(legend.size() - 3) + QStringLiteral("limit > max");
    }
    return legend;
}

void WriteTextBox(int32_t line, int32_t xLow, int32_t xLower, int32_t xCentre, int32_t xUpper,
                  int32_t xHigh, bool lowAtGate, bool highAtGate) {
    // Later pieces overwrite earlier ones, so the order matters: dots, centre, then whiskers with
    // their brackets. Columns 20, 30, 35, 40, 50 give ">" at 20, "[" at 29, dots from 30 to 39
    // with "*" at 35, "]" at 40 and "<" at 49.
    WriteTextCanvas(line, xLower, QString(std::max(xUpper - xLower, 0), u'.'));
    WriteTextCanvas(line, xCentre, QStringLiteral("*"));
    // At least 2, so the end mark and the bracket both fit and the dash count cannot go negative.
    // A whisker of no length still shows as ">[".
    const int32_t nLow = std::max(xLower - xLow, 2);
    WriteTextCanvas(line, xLow,
                    (lowAtGate ? QStringLiteral("|") : QStringLiteral(">")) +
                        QString(nLow - 2, u'-') + QStringLiteral("["));
    const int32_t nHigh = std::max(xHigh - xUpper, 2);
    WriteTextCanvas(line, xUpper,
                    QStringLiteral("]") + QString(nHigh - 2, u'-') +
                        (highAtGate ? QStringLiteral("|") : QStringLiteral("<")));
}

bool PlotBoxAndWhisker(bool textMode) {
    BoxRun run;
    run.textMode = textMode;
    GraphCommand c;
    c.messageTitle = QStringLiteral("Box and Whisker Plot");
    c.groupingChoice = true;
    c.textGraph = textMode;
    // The callbacks hold run by reference, which is sound only while this call lasts; they must
    // not be kept after RunGraphCommand returns. All stages share that one object, so what
    // select() and options() store is there for drawing.
    c.select = [&](bool byGroups) { return run.select(byGroups); };
    c.dataLimits = [&] { run.dataLimits(); };
    c.options = [&] { return run.options(); };
    c.requestScales = [&] { run.requestScales(); };
    c.draw = [&] {
        if (run.textMode)
            run.drawText();
        else
            run.drawPicture();
    };
    return RunGraphCommand(c);
}

}  // namespace korvane::graphics
