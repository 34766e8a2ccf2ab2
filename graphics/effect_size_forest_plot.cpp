// effect_size_forest_plot.cpp: the effect-size meta-analysis's forest plot.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/effect_size_forest_plot.h"

#include <algorithm>
#include <cmath>

#include "graphics/axis_scaling.h"
#include "graphics/forest_drawing.h"
#include "graphics/forest_layout.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_host.h"
#include "graphics/graph_layout_rules.h"
#include "graphics/graph_state.h"
#include "graphics/scale_limits_dialog.h"
#include "graphics/text_metrics.h"
#include "report/report_numbers.h"

namespace korvane::graphics {

namespace {

using platform::runtime::MissingValue;

// Draws a forest plot in two passes over the studies. The first finds the largest group size and
// the range of estimates and limits, from which the axis is chosen; the second places one row per
// study with an estimate, from the bottom up, above any rows reserved for the pooled result. The
// plot area, the axis range in Scale() and the selected pen and font are shared drawing state, so
// the order of the steps matters. The metafile has to be closed on each path after it opens, and
// before the picture is inserted.
double At(const std::vector<double>& v, size_t i) { return i < v.size() ? v[i] : MissingValue; }
// NaN needs its own test, as it compares unequal to everything, MissingValue included.
bool Present(double v) { return v != MissingValue && !std::isnan(v); }

}  // namespace

bool DrawEffectSizeForestPlot(const EffectSizeForestPlotArgs& a) {
    CurrentGraphHost().SetBusyCursor();
    const size_t n = a.estimates.size();
    // Enlarged before the metafile is opened; the scope object undoes it on every return.
    ForestCanvasScope canvas{static_cast<int32_t>(n)};
    if (!OpenCloseGraphMetafile(true)) return false;
    // Both arms are required: one missing size makes the whole sum missing rather than counting
    // the other arm alone.
    auto size = [&](size_t i) {
        const double first = At(a.firstSizes, i), second = At(a.secondSizes, i);
        return Present(first) && Present(second) ? first + second : MissingValue;
    };
    auto label = [&](size_t i) {
        return qsizetype(i) < a.labels.size() ? a.labels[qsizetype(i)] : QString();
    };
    // Minima start at MissingValue and maxima at its negative, so the first real value replaces
    // them and an untouched one can be recognised later.
    double largest = -MissingValue, estMax = -MissingValue, estMin = MissingValue;
    double lowerMin = MissingValue, upperMax = -MissingValue;
    int32_t drawn = 0;
    for (size_t i = 0; i < n; ++i) {
        // A missing group size would dominate every other square.
        if (Present(size(i))) largest = std::max(largest, size(i));
        const double e = a.estimates[i];
        // A study without an estimate adds neither its limits to the range nor a row to the count.
        if (!Present(e)) continue;
        ++drawn;
        estMax = std::max(estMax, e);
        estMin = std::min(estMin, e);
        if (Present(At(a.lowerLimits, i))) lowerMin = std::min(lowerMin, At(a.lowerLimits, i));
        if (Present(At(a.upperLimits, i))) upperMax = std::max(upperMax, At(a.upperLimits, i));
    }
    const bool pooled = a.pooledRows == 1;
    double dataMax = estMax, dataMin = estMin;
    // Present keeps MissingValue from winning as a huge maximum. An upperMax that was never set is
    // still the negative start value and loses the comparison.
    for (double v : {a.pooledEstimate, a.pooledUpper, upperMax})
        if (Present(v) && v > dataMax) dataMax = v;
    for (double v : {a.pooledEstimate, a.pooledLower, lowerMin})
        if (Present(v) && v < dataMin) dataMin = v;
    // Both ends are checked because they can fail separately: a pooled upper limit alone sets the
    // maximum but leaves no minimum.
    if (dataMin == MissingValue || dataMax == -MissingValue) {
        OpenCloseGraphMetafile(false);
        return false;
    }
    int32_t intervals = 0;
    double start = 0, step = 0;
    ChooseAxisScale(dataMin, dataMax, intervals, start, step);
    AxisScale& s = Scale();
    // The request works on local copies so that unusable limits can be dropped before they reach
    // the shared scale. The Y values only fill the call and are not stored back.
    double lo = start, hi = start + intervals * step, y0 = s.YDataMin, y1 = s.YDataMax;
    RequestScaleLimits(lo, hi, y0, y1, true, false);
    // Limits the wrong way round give no mapping; the automatic ones stay. Typed limits get the
    // ticks of their own range.
    if (!(hi > lo)) {
        lo = start;
        hi = start + intervals * step;
    } else if (lo != start || hi != start + intervals * step) {
        // Inside this block a is the axis minimum, not the arguments. Only the ticks are taken
        // from the new scale; the axis still ends at the typed lo and hi.
        double a = lo, b = hi;
        ChooseAxisScale(a, b, intervals, start, step);
    }
    s.XDataMin = lo;
    s.XDataMax = hi;

    ResetPlotArea();
    GraphState& g = Graph();
    TextMetricsProvider& t = MeasuringSurface();
    // The left margin grows to fit the labels of studies that get a row; the others are not
    // measured.
    int32_t margin = 0;
    for (size_t i = 0; i < n; ++i)
        if (Present(a.estimates[i])) WidenForestMargin(margin, t.textWidth(label(i)), g.PlotLeft);
    int32_t mode = 6;
    DrawAxes(true, a.title, mode, margin);
    // Made after DrawAxes, which is given the margin, so that it uses the plot's left edge and
    // width as they stand after that call.
    const ForestXMapping m = MakeForestXMapping(false, lo, hi, g.PlotLeft, g.PlotWidth);
    DrawForestLinearTicks(start, step, intervals, m);

    SelectGraphFont(g.LabelFont);
    SelectSeriesPen(10, true);
    const double textHeight = t.textHeight(label(0));
    // Five drawn studies with pooledRows 1 make six rows: the pooled result in row 1 and the
    // studies in rows 2 to 6. A negative pooledRows reserves nothing.
    const int32_t reserved = std::max(a.pooledRows, 0), rows = drawn + reserved;
    const int32_t left = g.PlotLeft, right = g.PlotLeft + g.PlotWidth;
    int32_t topY = 0, topHalf = 0, k = 0;
    // Typed limits inside the data cut the rows at the frame.
    BeginFrameClip();
    // The test comes before the decrement, so the unsigned index stops after 0 without wrapping.
    // Going backwards puts the last study lowest and study 0 at the top.
    for (size_t i = n; i-- > 0;) {
        const double e = a.estimates[i];
        if (!Present(e)) continue;
        ++k;
        const ForestRow r = ForestRowGeometry(k + reserved, rows, g.PlotHeight);
        const int32_t y = g.PlotBottom + r.centre, h = r.half;
        // Overwritten by each row, so after the loop these describe the topmost study, where the
        // vertical lines begin.
        topY = y;
        topHalf = h;
        const double low = At(a.lowerLimits, i), up = At(a.upperLimits, i);
        int32_t xL = Present(low) ? m.x(low) : left, xU = Present(up) ? m.x(up) : right;
        int32_t xE = m.x(e);
        // A limit past the axis ends at the frame, with an arrowhead saying it goes on; an
        // estimate past it has no square.
        bool lowerArrow = !Present(low), upperArrow = !Present(up), beyond = false;
        // The sign tells which end was passed. Only a lower limit off the left end or an upper
        // limit off the right end gets an arrowhead here.
        if (HoldForestXAtFrame(xL, left, right) < 0) lowerArrow = true;
        if (HoldForestXAtFrame(xU, left, right) > 0) upperArrow = true;
        beyond = HoldForestXAtFrame(xE, left, right) != 0;
        MoveToPoint(xL, y);
        LineToPoint(xU, y);
        if (!beyond) DrawFilledSquare(xE, y, ForestSquareSide(size(i), largest, h));
        if (lowerArrow) DrawForestArrowhead(xL, y, h, true);
        if (upperArrow) DrawForestArrowhead(xU, y, h, false);
        // The label stands in the left margin, outside the clipped frame. The pause ends with this
        // iteration, so the next row's interval is clipped again.
        const FrameClipPause beside;
        SetTextAlignment(TextAlignment::Right);
        DrawTextAt(left - 15, ForestTextY(y, textHeight), label(i));
    }
    // Drawn only when the axis starts at or below 0 and a study row exists, as topY and topHalf
    // would otherwise still be 0.
    if (lo <= 0 && drawn > 0) DrawForestZeroLine(m.x0, topY + topHalf);
    if (pooled) {
        // Row 1 is free because the study rows were shifted up by the reserved count.
        const ForestRow r = ForestRowGeometry(1, rows, g.PlotHeight);
        const int32_t y = g.PlotBottom + r.centre, h = r.half;
        const double pe = a.pooledEstimate, pl = a.pooledLower, pu = a.pooledUpper;
        int32_t xL = Present(pl) ? m.x(pl) : left, xU = Present(pu) ? m.x(pu) : right;
        bool lowerArrow = !Present(pl), upperArrow = !Present(pu);
        if (HoldForestXAtFrame(xL, left, right) < 0) lowerArrow = true;
        if (HoldForestXAtFrame(xU, left, right) > 0) upperArrow = true;
        SelectSeriesPen(10, true);
        if (Present(pe)) DrawDiamond(m.x(pe), y, 2 * h, false);
        MoveToPoint(xU, y);
        LineToPoint(xL, y);
        if (lowerArrow) DrawForestArrowhead(xL, y, h, true);
        if (upperArrow) DrawForestArrowhead(xU, y, h, false);
        // Links the pooled estimate to the studies with a vertical line from the top row's centre
        // down to the upper edge of the pooled row, then puts the pen back.
        if (Present(pe) && drawn > 0) {
            SelectSeriesPen(10, false);
            MoveToPoint(m.x(pe), topY);
            LineToPoint(m.x(pe), y + h);
            SelectSeriesPen(10, true);
        }
        // The sentence lies below the frame and would be cut away if the clip were still on.
        EndFrameClip();
        QString sentence = QStringLiteral("pooled ") + a.effectName + QStringLiteral(" = ") +
                           report::FormatStatDefault(pe) + QStringLiteral("  (") +
                           report::FormatStat(a.confidenceLevel * 100, 1) +
                           QStringLiteral("% CI = ") + report::FormatStatDefault(pl) +
                           QStringLiteral(" to ") + report::FormatStatDefault(pu) +
                           QStringLiteral(")");
        if (!a.title.contains(QStringLiteral("fixed"), Qt::CaseInsensitive) && a.insert)
            sentence.prepend(QStringLiteral("DL "));
        SetTextAlignment(TextAlignment::Centre);
        SelectGraphFont(g.LabelFont);
        DrawTextAt(RoundPosition(g.PlotLeft + g.PlotWidth / 2.0), 50, sentence);
    }
    EndFrameClip();
    OpenCloseGraphMetafile(false);
    // With insert, the result is that of the insertion, so a plot that was drawn can still return
    // false.
    return a.insert ? InsertAnalysisPlot(a.target) : true;
}

}  // namespace korvane::graphics
