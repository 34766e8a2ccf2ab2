// forest_plot.cpp: the general forest plot.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/forest_plot.h"

#include <QLabel>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "graphics/axis_scaling.h"
#include "graphics/forest_drawing.h"
#include "graphics/forest_layout.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_command_frame.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_host.h"
#include "graphics/graph_layout_rules.h"
#include "graphics/graph_state.h"
#include "graphics/plot_kernels.h"
#include "graphics/scale_limits_dialog.h"
#include "graphics/text_metrics.h"
#include "launch/option_form.h"
#include "numeric/axis_scaling.h"
#include "numeric/proportion_intervals.h"
#include "platform/dialogs/input_box.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/vb_conversions.h"
#include "worksheet/analysis_data.h"

namespace korvane::graphics {

namespace {

using platform::runtime::MissingValue;

// Draws a whole forest plot from ForestPlotArgs, asking the user for what the caller left open.
// The data go through three stages: extremes and the formatting reference are gathered, labels and
// value texts are measured to fix margin and width, and the rows are drawn from the bottom up on
// the finished axis. Scale and frame live in global state, so each stage relies on the one before.
// Once the metafile is open, every way out closes it; failures also restore the canvas, while
// success leaves it grown for the caller's picture.
double At(const std::vector<double>& v, size_t i) { return i < v.size() ? v[i] : MissingValue; }
// Tells a usable number from the missing and infinity codes and from NaN. A limit that is not
// present is drawn as an open end.
bool Present(double v) { return v != MissingValue && v != numeric::InfinityCode && !std::isnan(v); }

// Asks for the axis type; nullopt when cancelled.
std::optional<bool> AskLogAxis() {
    launch::OptForm& form = launch::TheOptForm();
    form.Label(0)->setText(QString());
    form.Label(1)->setText(QString());
    if (!launch::RunOptionsDialog(QStringLiteral("^Log|^Linear"),
                                  QStringLiteral("Select axis scale type")))
        return std::nullopt;
    // Option 1 is the second caption, Linear, so the answer is a log axis unless that one is
    // checked.
    return !form.Opt(1)->isChecked();
}

// The first estimate or upper limit of 0 or below, or negative lower limit, that a log axis
// has no place for (a lower limit of 0 is drawn as an open end); empty when there is none.
QString ValueOffTheLogAxis(const ForestPlotArgs& a) {
    // The order matches the values array below and ForestPlotArgs::sources, so k picks the kind,
    // the value and its column alike.
    static const char* const kKinds[] = {"estimates", "lower limits", "upper limits"};
    for (size_t i = 0; i < a.estimates.size(); ++i) {
        if (a.estimates[i] == MissingValue) continue;
        const double values[] = {a.estimates[i], At(a.lowerLimits, i), At(a.upperLimits, i)};
        for (size_t k = 0; k < 3; ++k) {
            const double v = values[k];
            // For k = 1, the lower limit, 0 passes and -0.1 is reported; for the other two kinds 0
            // is reported as well.
            if (!Present(v) || (k == 1 ? v >= 0 : v > 0)) continue;
            const QString where =
                k < a.sources.size()
                    ? QStringLiteral("Row %1 of column \"%2\"")
                          .arg(a.sources[k].firstRow + int32_t(i))
                          .arg(a.sources[k].title)
                    : QStringLiteral("Row %1 of the %2").arg(i + 1).arg(QLatin1String(kKinds[k]));
            return where + QStringLiteral(" holds ") + platform::runtime::CStr(v) +
                   QStringLiteral(
                       ", which a log axis cannot show: only values above 0 have a "
                       "place on it.\r\n\r\nDraw the plot with a linear axis?");
        }
    }
    return {};
}

// No picture for the caller to insert, so the caller will not restore the canvas.
bool NotDrawn() {
    RestoreStandardCanvas();
    CurrentGraphHost().ClearBusyCursor();
    return false;
}

// A plot the user stopped: the analysis ends.
bool Stopped() {
    worksheet::ReleaseAnalysisData();
    return NotDrawn();
}

}  // namespace

// Changes the caller's arguments: the limit vectors are padded to the number of rows, and limits
// the wrong way round stay swapped after the call.
bool DrawForestPlot(ForestPlotArgs& a) {
    CurrentGraphHost().SetBusyCursor();
    const size_t n = a.estimates.size();
    GrowCanvasForRows(int32_t(n));
    const std::optional<bool> chosen = a.logScale ? a.logScale : AskLogAxis();
    if (!chosen) return Stopped();
    bool log = *chosen;
    // Only a log axis the user picked is checked. One set by the caller goes ahead, and values
    // without a logarithm are put at the left edge further down.
    if (log && !a.logScale) {
        const QString refusal = ValueOffTheLogAxis(a);
        if (!refusal.isEmpty()) {
            CurrentGraphHost().ClearBusyCursor();
            // Yes and No with the exclamation icon.
            if (CurrentGraphHost().ShowCenteredMessage(refusal, 4 + 48,
                                                       QStringLiteral("Forest Plot")) != 6)
                return Stopped();
            CurrentGraphHost().SetBusyCursor();
            log = false;
        }
    }
    // Opened after the axis questions, so a cancel up to here has no metafile to close.
    if (!OpenCloseGraphMetafile(true)) return NotDrawn();
    // Padding lets the code below index limits by row without a bounds check; the max keeps a
    // longer vector from being cut.
    a.lowerLimits.resize(std::max(a.lowerLimits.size(), n), MissingValue);
    a.upperLimits.resize(std::max(a.upperLimits.size(), n), MissingValue);
    auto pooling = [&](size_t i) { return i < a.pooling.size() ? a.pooling[i] : 0; };
    auto label = [&](size_t i) {
        return qsizetype(i) < a.labels.size() ? a.labels[qsizetype(i)] : QString();
    };

    // Minima start at MissingValue and maxima at its negative, so the first real value replaces
    // them. A minimum still at MissingValue later means that nothing was found.
    double largest = -MissingValue, estMax = -MissingValue, estMin = MissingValue;
    double lowerMin = MissingValue, upperMax = -MissingValue, reference = MissingValue;
    int32_t drawn = 0;
    for (size_t i = 0; i < n; ++i) {
        const double w = At(a.weights, i);
        // Subgroup and pooled weights are kept out, since a pooled total would shrink every study
        // square.
        if (pooling(i) == 0 && w != MissingValue) largest = std::max(largest, w);
        const double e = a.estimates[i];
        if (e == MissingValue) continue;
        ++drawn;
        estMax = std::max(estMax, e);
        // Values of 0 or below have no logarithm, so they must not become the start of a log axis.
        if (!log || e > 0) estMin = std::min(estMin, e);
        double& lo = a.lowerLimits[i];
        double& up = a.upperLimits[i];
        // Only two present limits can be the wrong way round; a missing one keeps its side.
        if (Present(lo) && Present(up) && lo > up) std::swap(lo, up);
        if (!log || lo > 0) lowerMin = std::min(lowerMin, lo);
        // A missing upper limit has to be skipped here, as its large code would become the
        // maximum; a missing lower limit cannot lower a minimum.
        if (Present(up)) upperMax = std::max(upperMax, up);
    }
    for (size_t i = 0; i < n; ++i)
        for (double v : {a.estimates[i], a.lowerLimits[i], a.upperLimits[i]})
            NarrowForestReference(reference, v);
    AxisScale& s = Scale();
    double dataMax = std::max(estMax, upperMax), dataMin = std::min(estMin, lowerMin);
    // Nothing with a place on the axis: no graph.
    if (drawn == 0 || dataMin == MissingValue) {
        OpenCloseGraphMetafile(false);
        return NotDrawn();
    }
    // Can matter on a log axis: a lone estimate of 0 with a lower limit of 0.5 and no upper limit
    // gives a maximum of 0 against a minimum of 0.5, and both become 0.5.
    dataMax = std::max(dataMax, dataMin);
    s.XDataMin = dataMin;
    s.XDataMax = dataMax;

    ResetPlotArea();
    GraphState& g = Graph();
    TextMetricsProvider& t = MeasuringSurface();
    int32_t margin = 0, widest = 0;
    // Needs the final reference and the swapped limits. The same text is measured here for the
    // width and drawn later beside the row.
    auto rowText = [&](size_t i) {
        return ForestValueText(a.estimates[i], a.lowerLimits[i], a.upperLimits[i], reference);
    };
    for (size_t i = 0; i < n; ++i) {
        if (a.estimates[i] == MissingValue) continue;
        WidenForestMargin(margin, t.textWidth(label(i)), g.PlotLeft);
        widest = std::max(widest, RoundPosition(t.textWidth(rowText(i))));
    }
    WidenForestMargin(margin, t.textWidth(MakePooledLabel(a.title)), g.PlotLeft);
    // The widest value text takes its room from the plot: at 200 units the frame is 740 wide.
    g.PlotWidth = 940 - widest;

    ForestLogAxis logAxis;
    double start = 0, end = 0;
    if (log) {
        logAxis = ChooseForestLogAxis(dataMin, dataMax);
        start = logAxis.start;
        end = logAxis.end;
        // The shared scale takes logarithms here, while start and end stay ratios because
        // MakeForestXMapping takes the logarithms itself.
        s.XDataMin = std::log(start);
        s.XDataMax = std::log(end);
        int32_t mode = -6;
        DrawAxes(true, a.title, mode, margin);
    } else {
        double lo = s.XDataMin, hi = s.XDataMax, y0 = s.YDataMin, y1 = s.YDataMax;
        RequestScaleLimits(lo, hi, y0, y1, true, false);
        // The request works on copies, so an exact comparison shows whether the user changed a
        // limit. Unchanged limits count as chosen from the data.
        const bool typed = lo != s.XDataMin || hi != s.XDataMax;
        // Limits the wrong way round give no scale; the data's stay.
        if (hi > lo) {
            s.XDataMin = lo;
            s.XDataMax = hi;
        }
        if (a.range && !typed && a.range->first < a.range->second) {
            // The scale the axis would choose; past the measure's range it is the range.
            double min = s.XDataMin, max = s.XDataMax, first = 0, step = 0;
            int32_t intervals = 0, labelEvery = 0;
            // A trial run on copies: its results only decide whether the measure's range replaces
            // the data ends.
            numeric::ChooseAxisScale(min, max, intervals, first, step, labelEvery);
            const double last = first + step * intervals;
            // Rounding in first + step * intervals may push an end a hair past the range; for a
            // range of 0 to 1 an excess up to 1e-9 is let through.
            const double tolerance = 1e-9 * (a.range->second - a.range->first);
            if (first < a.range->first - tolerance || last > a.range->second + tolerance) {
                s.XDataMin = a.range->first;
                s.XDataMax = a.range->second;
            }
        }
        int32_t mode = -4;
        DrawAxes(true, a.title, mode, margin);
        // The mapping must follow the ends of the scale that was drawn, which can differ from the
        // data's, or rows and ticks would not line up.
        start = s.XDataMin = s.XScaleStart;
        end = s.XDataMax = s.XScaleEnd;
    }
    // Built after DrawAxes, so that it uses the frame the axes were drawn with; the row loop takes
    // left and right from the same fields.
    const ForestXMapping m = MakeForestXMapping(log, start, end, g.PlotLeft, g.PlotWidth);
    if (log) DrawForestLogTicks(logAxis, m);

    SelectGraphFont(g.LabelFont);
    // One height, measured in the label font just selected, serves all rows.
    const double textHeight = t.textHeight(label(0));
    const int32_t left = g.PlotLeft, right = g.PlotLeft + g.PlotWidth;
    // The centre line of the top drawn row, where the pooled estimate's vertical line ends.
    const int32_t topCentre = g.PlotBottom + ForestRowGeometry(drawn, drawn, g.PlotHeight).centre;
    int32_t topY = 0, topHalf = 0;
    bool pooledRow = false;
    SelectSeriesPen(10, true);
    // Typed limits inside the data cut the rows at the frame.
    BeginFrameClip();
    int32_t k = 0;
    // Slots count from the bottom, so going backwards puts row 0 at the top. k advances only for
    // rows with an estimate, which leaves no gap for the others.
    for (size_t i = n; i-- > 0;) {
        const double e = a.estimates[i];
        if (e == MissingValue) continue;
        ++k;
        const ForestRow r = ForestRowGeometry(k, drawn, g.PlotHeight);
        const int32_t y = g.PlotBottom + r.centre, h = r.half;
        // Overwritten on each pass; after the loop they describe the top row, from which the
        // reference line starts.
        topY = y;
        topHalf = h;
        const double lo = a.lowerLimits[i], up = a.upperLimits[i];
        // Below the axis start (a ratio axis's first tick) a value sits at the left edge.
        auto placed = [&](double v) { return !(log && (v <= 0 || v < start)); };
        // On a log axis a lower limit of 0 lies infinitely far to the left, so it gets an
        // arrowhead just like a missing one.
        bool lowerOpen = !Present(lo) || (log && lo <= 0);
        bool upperOpen = !Present(up);
        int32_t xE = placed(e) ? m.x(e) : left;
        int32_t xL = lowerOpen || !placed(lo) ? left : m.x(lo);
        // m.x would take the logarithm of up, so an upper limit of 0 or below goes to the left
        // edge instead.
        int32_t xU = upperOpen ? right : log && up <= 0 ? left : m.x(up);
        // A limit past the axis ends at the frame, with an arrowhead saying it goes on; an
        // estimate past it has no square or diamond.
        if (HoldForestXAtFrame(xL, left, right) < 0) lowerOpen = true;
        if (HoldForestXAtFrame(xU, left, right) > 0) upperOpen = true;
        // An estimate that was set to the left edge above counts as inside the frame and keeps its
        // square or diamond.
        const bool beyond = HoldForestXAtFrame(xE, left, right) != 0;
        if (pooling(i) == 0) {
            MoveToPoint(xL, y);
            LineToPoint(xU, y);
            if (!beyond) DrawFilledSquare(xE, y, ForestSquareSide(At(a.weights, i), largest, h));
        } else {
            if (!beyond) DrawDiamond(xE, y, 2 * h, false);
            MoveToPoint(xU, y);
            LineToPoint(xL, y);
            if (pooling(i) == -1) {
                if (!beyond) {
                    // The vertical line from the pooled diamond up through the rows uses the other
                    // pen style; the solid pen has to come back for the arrowheads and the rows
                    // still to be drawn.
                    SelectSeriesPen(10, false);
                    MoveToPoint(xE, y + h);
                    LineToPoint(xE, topCentre);
                    SelectSeriesPen(10, true);
                }
                // Set even when the estimate lies beyond the frame, because the axis label depends
                // on having a pooled row, not on its diamond.
                pooledRow = true;
            }
        }
        if (lowerOpen) DrawForestArrowhead(xL, y, h, true);
        if (upperOpen) DrawForestArrowhead(xU, y, h, false);
        DrawForestRowTexts(ForestTextY(y, textHeight), label(i), rowText(i));
    }
    // The line of no effect, at ratio 1 or difference 0. Only the left end is tested: on an axis
    // from 0.1 to 0.5 the ratio 1 falls past the right end, and the frame clip, still on, cuts the
    // line off.
    if (start <= (log ? 1 : 0)) {
        SelectSeriesPen(10, true);
        const int32_t x = log ? m.x(1) : m.x0;
        MoveToPoint(x, topY + topHalf);
        LineToPoint(x, g.PlotBottom);
    }
    EndFrameClip();
    if (pooledRow) {
        QString axisLabel = a.axisLabel;
        // An unset logScale means the user chooses, for the label as for the axis type; otherwise
        // the caller's axisLabel is used unchanged.
        if (!a.logScale) {
            axisLabel =
                platform::dialogs::AskValue(QStringLiteral("Horizontal axis label"),
                                            QStringLiteral("odds ratio (95% confidence interval)"),
                                            QStringLiteral("Forest plot"));
            if (IsCancelAnswer(axisLabel)) {
                // The metafile is still open during this question, so a cancel must close it
                // before the canvas is restored.
                OpenCloseGraphMetafile(false);
                return Stopped();
            }
        }
        SetTextAlignment(TextAlignment::Centre);
        SelectGraphFont(g.LabelFont);
        DrawTextAt(RoundPosition(g.PlotLeft + g.PlotWidth / 2.0), 50, axisLabel);
    }
    // Closed before returning, as the caller inserts the finished picture and only then restores
    // the canvas.
    OpenCloseGraphMetafile(false);
    CurrentGraphHost().ClearBusyCursor();
    return true;
}

}  // namespace korvane::graphics
