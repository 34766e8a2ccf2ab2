// histogram_plot.cpp: the histogram command.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/histogram_plot.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "graphics/axis_scaling.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_host.h"
#include "graphics/graph_state.h"
#include "graphics/graph_to_report.h"
#include "graphics/histogram_bin_dialog.h"
#include "graphics/histogram_bins.h"
#include "graphics/scale_limits_dialog.h"
#include "graphics/text_canvas.h"
#include "graphics/text_graph_report.h"
#include "graphics/text_metrics.h"
#include "numeric/numeric_utilities.h"
#include "numeric/shifted_sums.h"
#include "platform/dialogs/input_box.h"
#include "platform/help/help_service.h"
#include "platform/runtime/vb_conversions.h"
#include "report/report_table.h"
#include "worksheet/analysis_data.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::graphics {

namespace {

// Draws one histogram for each selected column and sends each to a report, as a picture or as
// lines of text. PlotHistogram fetches the data and wraps the run in fault handling; HistogramRun
// then walks the columns. The bins are chosen once, on the first column, and kept in the run so
// that later columns are counted into the same bins. Data limits and the chosen axis scale pass
// through the shared Scale() and Graph() objects, so the order matters: limits are set first,
// DrawAxes comes next, and only then are bar lengths or heights worked out.
const QString kCaption = QStringLiteral("Histogram");

// The input box signals a cancel through this marker text, so an empty answer is not a cancel.
bool Cancelled(const QString& answer) {
    return platform::runtime::TextEquals(answer, QStringLiteral("~~Cancel"));
}

// The fetched values of column i (from 0), in the order they were fetched.
std::span<const double> ColumnValues(int32_t i) {
    // Row 0 of a column holds no value, so the view starts at row 1. The record's count is held to
    // the rows really there: with N = 5 and a column of size 4, n = 3 and rows 1..3 are returned.
    // A column of size 0 gives n = -1 and so an empty span. The span points into the shared matrix
    // and is valid only while that matrix stays unchanged.
    const worksheet::AnalysisData& d = worksheet::analysisData();
    if (size_t(i) >= d.DataMatrix.size() || size_t(i) >= d.ColumnRecords.size()) return {};
    const std::vector<double>& col = d.DataMatrix[size_t(i)];
    const int32_t n = std::min<int32_t>(d.ColumnRecords[size_t(i)].N, int32_t(col.size()) - 1);
    if (n <= 0) return {};
    return std::span<const double>(col).subspan(1, size_t(n));
}

// The choices that hold for the whole run. binSetup fills them on the first column, and the other
// methods only read them.
struct HistogramRun {
    bool textMode = false;
    int32_t bins = 0;
    double interval = 0, firstMid = 0;
    bool overlay = false;
    QString tickFormat;

    bool binSetup() {
        AxisScale& s = Scale();
        // This call writes the data range into the scale as well, so it must come before the
        // dialog that reads XDataMin and XDataMax.
        const std::span<const double> values = HistogramWindowValues(s.XDataMin, s.XDataMax);
        CurrentGraphHost().ClearBusyCursor();
        if (!ShowHistogramBinSetup(values, s.XDataMin, s.XDataMax, bins, interval, firstMid))
            return false;
        // The text graph has no curve, so it does not ask and overlay stays false.
        if (!textMode)
            overlay = CurrentGraphHost().ShowCenteredMessage(
                          QStringLiteral("Overlay a normal curve?"), 16676, kCaption) == 6;
        // One label format is built from the shared mid-points, so the labels of all the columns
        // look alike.
        MakeTickLabelFormat(interval, firstMid, bins, 1, tickFormat);
        return true;
    }

    // False when the graph did not reach a report: the run ends.
    bool sendText(const QString& title, const HistogramCounts& h) {
        AxisScale& s = Scale();
        ClearTextCanvas(bins + 6);
        // The bars run sideways here, so the counts belong to the X scale. This overwrites the
        // data range the bin dialog read, which is no longer needed once the bins are chosen.
        s.XDataMin = 0;
        s.XDataMax = double(h.largest);
        int32_t mode = 4;
        // DrawAxes has to run before the rows are built, because the bars are scaled by the
        // XScaleEnd read just after it.
        DrawAxes(false, title, mode, 0);
        const QStringList rows = TextHistogramRows(h, tickFormat, s.XScaleEnd);
        for (int32_t j = 1; j <= bins && j <= rows.size(); ++j)
            WriteTextCanvas(j + 3, 1, rows[j - 1]);
        WriteTextCanvas(bins + 4, 16, QStringLiteral("Mid-points"));
        WriteTextCanvas(bins + 4, 1, QStringLiteral("Counts"));
        // Moves these two lines five columns to the right and cuts them at 85 characters, the
        // width the bin rows also use.
        QStringList& canvas = Graph().TextCanvas;
        for (int line : {2, 1})
            if (line < canvas.size())
                canvas[line] = (QStringLiteral("     ") + canvas[line]).left(85);
        WriteTextCanvas(0, 1, OutsideBinsNote(h));
        return SendTextGraphToReport(platform::help::CurrentHelpContext());
    }

    // A count or curve height in logical units on the Y scale the axis chose.
    static int32_t CountY(double h) {
        // A linear map that needs the Y scale DrawAxes has set, with different start and end
        // values. On a scale of 0 to 50, a plot height of 1000 and a bottom of 200, a count of 20
        // lands at 20 / 50 x 1000 + 200 = 600.
        const GraphState& g = Graph();
        const AxisScale& s = Scale();
        return RoundPosition((h - s.YScaleStart) / (s.YScaleEnd - s.YScaleStart) * g.PlotHeight +
                             g.PlotBottom);
    }

    void drawCurve(const std::vector<double>& heights) {
        const GraphState& g = Graph();
        // A run with one bin gives no heights, and then there is no line to draw.
        if (heights.size() < 2) return;
        const int32_t total = int32_t(heights.size()) - 1;
        MoveToPoint(g.PlotLeft, CountY(heights[0]));
        // Each position is computed from j / total instead of adding up rounded steps, so rounding
        // errors do not build up along the curve.
        for (int32_t j = 1; j <= total; ++j)
            LineToPoint(RoundPosition(double(j) / total * g.PlotWidth + g.PlotLeft),
                        CountY(heights[size_t(j)]));
    }

    std::vector<double> curve(int32_t column) const {
        const worksheet::AnalysisData& d = worksheet::analysisData();
        const worksheet::ColumnRecord& r = d.ColumnRecords[size_t(column)];
        const std::span<const double> v = ColumnValues(column);
        // The curve's centre as its spread is taken: about the first value, in two passes.
        const double mean = v.empty() ? 0
                                      : v[0] + numeric::ShiftedMean(
                                                   [&v](auto&& f) {
                                                       for (double x : v) f(x);
                                                   },
                                                   v[0]);
        const double sd = numeric::ColumnStdDev(v.data(), int32_t(v.size()));
        const int32_t lastIndex = bins - 1;
        // Aims at one sample about every 5 logical units. A plot 1000 wide with 11 bins has 10
        // intervals, so 1000 / 10 / 5 = 20 steps each and 201 heights in all. With one bin the
        // test avoids dividing by zero, and 0 steps yields an empty curve.
        const int32_t steps =
            lastIndex >= 1 ? RoundPosition(Graph().PlotWidth / double(lastIndex) / 5) : 0;
        return NormalCurveHeights(mean, sd, r.N, firstMid, interval, lastIndex, steps);
    }

    // False when the graph did not reach a report; skipped (true) when no graph could open.
    bool sendPicture(int32_t column, const QString& title, const QString& axisTitle,
                     const HistogramCounts& h) {
        GraphHost& host = CurrentGraphHost();
        if (!OpenCloseGraphMetafile(true)) return true;
        host.ClearBusyCursor();
        GraphState& g = Graph();
        AxisScale& s = Scale();
        ResetPlotArea();
        std::vector<double> heights;
        // The curve is computed before the scale is settled because its peak can rise above the
        // tallest bar. With a largest count of 18 and a peak of 20.4, YDataMax becomes 20.4.
        if (overlay) {
            heights = curve(column);
            for (double v : heights) s.YDataMax = std::max(s.YDataMax, v);
        }
        // These X limits are local and are not read again: bars are placed by bin number, not by
        // an X scale.
        double xMin = 0, xMax = 1;
        RequestScaleLimits(xMin, xMax, s.YDataMin, s.YDataMax, false, true);
        host.SetBusyCursor();
        int32_t mode = 5;
        DrawAxes(true, title, mode, 0);
        MoveToPoint(g.PlotLeft, g.PlotBottom);
        LineToPoint(g.PlotLeft + g.PlotWidth, g.PlotBottom);
        if (bins >= 1) {
            // Each bin gets an equal slot, with a tenth left as a gap and the rest as the bar.
            // With a width of 1000 and 10 bins the slot is 100, the gap 10 and the bar 90, so bar
            // 3 runs from 210 to 300 right of the plot's left edge.
            const double w = double(g.PlotWidth) / bins;
            const int32_t gap = RoundPosition(w * 0.1), barWidth = RoundPosition(w * 0.9);
            const int32_t half = RoundPosition(w / 2);
            SetTextAlignment(TextAlignment::Centre);
            const QString last = platform::runtime::CStr(h.midPoints.back());
            // The width of the last mid-point's text stands for all the labels. If it and a margin
            // of 20 do not fit a bar, neighbouring labels are put at two heights so that they do
            // not run together.
            const bool alternate = MeasuringSurface().textWidth(last) + 20 > barWidth;
            for (int32_t k = 1; k <= bins; ++k) {
                const int32_t left = RoundPosition(w * (k - 1)) + g.PlotLeft + gap;
                {
                    // A bar taller than the Y scale is cut at the top of the frame, and one on
                    // a scale that starts above 0 at its bottom.
                    const FrameClipScope clip;
                    DrawRectangleOutline(left, CountY(double(h.counts[size_t(k - 1)])),
                                         left + barWidth, CountY(0));
                }
                // When staggered, odd bins sit lower: at font size 40 they drop 60 units and even
                // bins 6.
                const int32_t drop =
                    alternate && k % 2 == 1 ? RoundPosition(1.5 * g.LabelFont.Size) : 6;
                DrawTextAt(left + half, g.PlotBottom - drop,
                           FormatTickLabel(h.midPoints[size_t(k - 1)], tickFormat));
            }
        }
        DrawTextAt(RoundPosition(g.PlotWidth / 2.0 + g.PlotLeft),
                   g.PlotBottom - 3 * g.LabelFont.Size, axisTitle);
        const QString note = OutsideBinsNote(h);
        if (!note.isEmpty()) {
            SetTextAlignment(TextAlignment::Right);
            DrawTextAt(g.PlotLeft + g.PlotWidth - 10, g.PlotBottom + g.PlotHeight - 10, note);
        }
        // Drawn after the bars so that the line lies over them.
        if (overlay) {
            const FrameClipScope clip;
            drawCurve(heights);
        }
        // The metafile opened above is closed before the graph is sent.
        OpenCloseGraphMetafile(false);
        return SendGraphToReport(platform::help::CurrentHelpContext());
    }

    void run() {
        const worksheet::AnalysisData& d = worksheet::analysisData();
        const int32_t columns = d.Bounds.DataLastColumn + 1;
        GraphHost& host = CurrentGraphHost();
        for (int32_t i = 0; i < columns; ++i) {
            const QString columnTitle = d.ColumnRecords[size_t(i)].Title;
            QString title = QStringLiteral("Histogram for ") + columnTitle;
            // Titles are asked for only when there is a single column; several columns take the
            // default titles without a prompt for each.
            if (columns == 1) {
                title =
                    platform::dialogs::AskValue(QStringLiteral("Histogram title"), title, kCaption);
                if (Cancelled(title)) return;
            }
            if (i == 0 && !binSetup()) return;
            AxisScale& s = Scale();
            // Counting comes before the mid-points are tidied below, so that the tidying changes
            // labels and never moves a value to another bin.
            HistogramCounts h = CountFetchedColumn(i, bins, firstMid, interval);
            // The mid-points as their labels give them: one within rounding of zero is 0.
            for (size_t k = 0; k < h.midPoints.size(); ++k)
                h.midPoints[k] = TickValue(firstMid, interval, int32_t(k));
            // Set again for each column, since the previous column's curve may have raised
            // YDataMax.
            s.YDataMin = 0;
            s.YDataMax = double(h.largest);
            bool reached = false;
            if (textMode) {
                reached = sendText(title, h);
            } else {
                QString axisTitle = QStringLiteral("Mid-points for ") + columnTitle;
                if (columns == 1) {
                    axisTitle = platform::dialogs::AskValue(QStringLiteral("Axis title"), axisTitle,
                                                            kCaption);
                    if (Cancelled(axisTitle)) return;
                }
                reached = sendPicture(i, title, axisTitle, h);
            }
            // A cancelled report choice ends the run; later graphs would go nowhere chosen.
            if (!reached) return;
            // Set once a graph has reached a report, so that the remaining columns follow it
            // there. PlotHistogram releases it when the run ends.
            report::reportOutputState().ReportChoiceLocked = true;
            host.SetBusyCursor();
        }
    }
};

}  // namespace

std::span<const double> HistogramWindowValues(double& min, double& max) {
    worksheet::GetDataMatrixRange(min, max);
    const worksheet::AnalysisData& d = worksheet::analysisData();
    // Only the row counts are copied. The returned span looks into the data matrix, so it outlives
    // this local vector.
    std::vector<int32_t> counts;
    for (const worksheet::ColumnRecord& r : d.ColumnRecords) counts.push_back(r.N);
    // The fetch drops missing cells.
    return HistogramDataColumn(d.DataMatrix, counts);
}

HistogramCounts CountFetchedColumn(int32_t column, int32_t bins, double firstMid, double interval) {
    return CountHistogramBins(ColumnValues(column), bins, firstMid, interval);
}

QString OutsideBinsNote(const HistogramCounts& h) {
    if (h.below == 0 && h.above == 0) return {};
    return QStringLiteral("Outside the bins: %1 below, %2 above").arg(h.below).arg(h.above);
}

QStringList TextHistogramRows(const HistogramCounts& h, const QString& tickFormat,
                              double scaleEnd) {
    QStringList rows;
    for (size_t j = 0; j < h.counts.size(); ++j) {
        // The parts are written over a blank line, later ones covering earlier ones where they
        // meet: bar, then mid-point, then count.
        QString line(85, u' ');
        const int64_t count = h.counts[j];
        // With scaleEnd = 50 a count of 12 gives 14.4, a bar of 14. With scaleEnd = 200 a count of
        // 1 gives 0.3, no bar, and the ':' shows that the bin is not empty. A scale end of 0 or
        // less gives no bar instead of a division by zero.
        const int32_t L = scaleEnd > 0 ? RoundPosition(double(count) / scaleEnd * 60) : 0;
        line.replace(19, std::max(L, 0), QString(std::max(L, 0), u'='));
        if (count >= 1 && L == 0) line[19] = u':';
        const QString mid = FormatTickLabel(h.midPoints[j], tickFormat) + QStringLiteral("|");
        // Right-aligns the label: "12.5|" has 5 characters and starts at index 14, so its mark
        // stands at index 18, just before the bar. A label longer than 19 characters starts at
        // index 0 and runs into the bar.
        const qsizetype from = std::max<qsizetype>(19 - mid.size(), 0);
        line.replace(from, mid.size(), mid);
        const QString c = platform::runtime::CStr(count);
        line.replace(0, c.size(), c);
        rows << line.left(85);
    }
    return rows;
}

void PlotHistogram(bool textMode) {
    GraphHost& host = CurrentGraphHost();
    platform::runtime::PendingFault& fault = worksheet::pendingAnalysisFault();
    // Drops any fault left from earlier work, so that the message below can only concern this run.
    fault.Clear();
    host.SetBusyCursor();
    HistogramRun run;
    run.textMode = textMode;
    try {
        if (worksheet::FetchWorksheetData(1, 1, 100, QStringLiteral("Select data for Histogram"),
                                          false))
            run.run();
    } catch (const std::exception& e) {
        // An exception is put in the same record the analysis uses, so both kinds of failure reach
        // the single message below.
        fault.Record(1004, QString::fromLocal8Bit(e.what()));
    }
    if (fault.HasFault())
        host.ShowCenteredMessage(QStringLiteral("Error: ") + fault.Description(), 48, kCaption);
    // Everything from here on also runs after a cancel or a caught exception, so the cursor and
    // the report lock are not left set for the next command.
    fault.Clear();
    host.EndCalculation();
    host.ClearBusyCursor();
    report::reportOutputState().ReportChoiceLocked = false;
}

}  // namespace korvane::graphics
