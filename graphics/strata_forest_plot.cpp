// strata_forest_plot.cpp: the ratio and difference forest plots of stratified analyses.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/strata_forest_plot.h"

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
#include "graphics/plot_kernels.h"
#include "graphics/scale_limits_dialog.h"
#include "graphics/text_metrics.h"
#include "numeric/proportion_intervals.h"
#include "report/report_numbers.h"

namespace korvane::graphics {

namespace {

using numeric::InfinityCode;
using platform::runtime::MissingValue;

// Past the end of a shorter vector this gives MissingValue, so a weight or limit left out takes
// the same path below as one marked missing.
double At(const std::vector<double>& v, size_t i) { return i < v.size() ? v[i] : MissingValue; }
int32_t FlagAt(const std::vector<int32_t>& v, size_t i) { return i < v.size() ? v[i] : 0; }
QString LabelAt(const QStringList& v, size_t i) {
    return qsizetype(i) < v.size() ? v[qsizetype(i)] : QString();
}
// NaN compares unequal to everything, MissingValue included, so it needs its own test.
// InfinityCode is not looked for here; Place and Placed check for it themselves.
bool Present(double v) { return v != MissingValue && !std::isnan(v); }

// Where a row's pieces go across the plot.
struct RowPlace {
    // Graph positions of the estimate, the lower limit and the upper limit. When Place returns
    // them, each has been through HoldForestXAtFrame.
    int32_t xE = 0, xL = 0, xU = 0;
    bool leftArrow = false, rightArrow = false;
    bool estimateBeyond = false;  // past an end of the axis: no square
};

struct Layout {
    ForestLogAxis logAxis;
    double scaleStart = 0, scaleStep = 0;  // the linear axis's automatic scale
    // The linear axis ends at scaleStart + intervals * scaleStep: -0.2 with 5 steps of 0.1 ends at
    // 0.3. On the ratio axis these three stay 0 and logAxis is used.
    int32_t intervals = 0;
    double xMin = 0, xMax = 0;  // axis ends as values
};

// Carries one plot from the caller's arguments to the inserted picture, with log_ choosing between
// ratio and difference behaviour. The steps in Draw depend on their order: Scan collects the
// extremes, ChooseAxis turns them into axis ends, Margins settles the plot width, and only then
// can the mapping m_ be made that the rows, the reference line and the pooled row share. The
// arguments are held by reference, so they must outlive the object.
class StrataForest {
public:
    // A negative pooledRows is raised to 0, so Rows() never falls below the number of strata.
    StrataForest(const StrataForestPlotArgs& a, bool log)
        : a_(a), log_(log), k_(a.estimates.size()), reserved_(std::max(a.pooledRows, 0)) {}

    bool Draw() {
        CurrentGraphHost().SetBusyCursor();
        // A named object, so it lasts until Draw returns by whichever path; an unnamed temporary
        // would end on this same line.
        ForestCanvasScope canvas{static_cast<int32_t>(k_)};
        if (!OpenCloseGraphMetafile(true)) return false;
        Scan();
        if (!ChooseAxis()) {
            // The metafile is already open here, so this way out has to close it too.
            OpenCloseGraphMetafile(false);
            return false;
        }
        Margins();
        int32_t mode = -6;
        DrawAxes(true, a_.title, mode, extraLeft_);
        const GraphState& g = Graph();
        // Built from the plot area that Margins has narrowed; a mapping made earlier would place
        // the rows by the old width.
        m_ = MakeForestXMapping(log_, layout_.xMin, layout_.xMax, g.PlotLeft, g.PlotWidth);
        if (log_)
            DrawForestLogTicks(layout_.logAxis, m_);
        else
            DrawForestLinearTicks(layout_.scaleStart, layout_.scaleStep, layout_.intervals, m_);
        {
            // A pooled estimate or a reference line beyond typed limits is cut at the frame.
            const FrameClipScope clip;
            // Has to run before PooledRow, because it measures textHeight_, which PooledRow needs
            // to place its own texts.
            DrawRows();
            ReferenceLine();
            // Only a count of exactly 1 gives a pooled row and a caption. With 3, three empty rows
            // are kept at the bottom and neither is drawn.
            if (a_.pooledRows == 1) PooledRow();
        }
        // The clip scope has ended by now; the caption stands under the axis, outside the frame,
        // and would be cut inside it.
        if (a_.pooledRows == 1) Caption();
        OpenCloseGraphMetafile(false);
        return InsertAnalysisPlot(a_.target);
    }

private:
    // Scan uses this test as well as DrawRows, so an excluded stratum cannot stretch the axis. The
    // index must be below k_, since estimates is read without a bounds check.
    bool Drawable(size_t i) const {
        if (!Present(a_.estimates[i])) return false;
        if (!log_ || i >= a_.table.size()) return true;
        return numeric::IsStratumIncluded(a_.table[i]);
    }

    void Scan() {
        for (size_t i = 0; i < k_; ++i) {
            // Taken before the Drawable test, so the largest weight covers excluded strata too.
            const double w = At(a_.weights, i);
            if (Present(w)) wMax_ = std::max(wMax_, w);
            if (!Drawable(i)) continue;
            const double e = a_.estimates[i], lo = At(a_.lowerLimits, i),
                         up = At(a_.upperLimits, i);
            estMax_ = std::max(estMax_, e);
            estMin_ = std::min(estMin_, e);
            if (Present(up)) {
                upperMax_ = std::max(upperMax_, up);
                // limitMin_ is the smallest limit that has a logarithm. For an estimate of 0 with
                // limits 0 and 4, the lower limit is passed over and the 4 counts.
                if (up > 0) limitMin_ = std::min(limitMin_, up);
            }
            if (Present(lo)) {
                lowerMin_ = std::min(lowerMin_, lo);
                if (e > 0 && lo > 0) limitMin_ = std::min(limitMin_, lo);
            }
            // One reference_ serves the texts of the whole plot. It must have seen the drawable
            // rows before Margins first calls ValueText, or the width measured there could differ
            // from the text drawn later.
            NarrowForestReference(reference_, e);
            NarrowForestReference(reference_, lo);
            NarrowForestReference(reference_, up);
        }
    }

    // Sets the axis ends in layout_ and in the shared scale, or returns false when no value can be
    // placed. The ratio axis is always automatic; the linear one may be replaced through the scale
    // request.
    bool ChooseAxis() {
        const double pe = a_.pooledEstimate, pl = a_.pooledLower, pu = a_.pooledUpper;
        double dataMax = estMax_;
        for (double v : {pe, pu, upperMax_})
            if (Present(v) && v > dataMax && (!log_ || v > 0)) dataMax = v;
        AxisScale& s = Scale();
        if (log_) {
            double dataMin = limitMin_;
            // No positive limit among the strata: the positive estimates and pooled values
            // still have places, so they set the axis start.
            if (dataMin == MissingValue) {
                for (size_t i = 0; i < k_; ++i)
                    if (Drawable(i) && a_.estimates[i] > 0)
                        dataMin = std::min(dataMin, a_.estimates[i]);
                for (double v : {pe, pl, pu})
                    if (Present(v) && v > 0) dataMin = std::min(dataMin, v);
            }
            if (dataMin == MissingValue) return false;
            // Keeps the range from running backwards. If a pooled lower limit of 0.5 is the only
            // usable value, dataMin is 0.5 and dataMax still holds its starting value, so it is
            // raised to 0.5.
            dataMax = std::max(dataMax, dataMin);
            layout_.logAxis = ChooseForestLogAxis(dataMin, dataMax);
            layout_.xMin = layout_.logAxis.start;
            layout_.xMax = layout_.logAxis.end;
            // The shared scale gets natural logarithms while layout_ keeps the ratios: an axis
            // from 0.1 to 10 is stored here as about -2.303 and 2.303.
            s.XDataMin = std::log(layout_.xMin);
            s.XDataMax = std::log(layout_.xMax);
            return true;
        }
        double dataMin = estMin_;
        for (double v : {pe, pl, lowerMin_})
            if (Present(v) && v < dataMin) dataMin = v;
        // Untouched starting values mean that nothing was found. The negated comparison also turns
        // away a NaN.
        if (dataMin == MissingValue || !(dataMax > -MissingValue)) return false;
        ChooseAxisScale(dataMin, dataMax, layout_.intervals, layout_.scaleStart, layout_.scaleStep);
        double lo = layout_.scaleStart,
               hi = layout_.scaleStart + layout_.intervals * layout_.scaleStep;
        // The request works on copies, so the typed ends can be checked before they replace
        // anything, and the shared y limits are not touched.
        double typedLo = lo, typedHi = hi, y0 = s.YDataMin, y1 = s.YDataMax;
        RequestScaleLimits(typedLo, typedHi, y0, y1, true, false);
        // Limits the wrong way round give no mapping; the automatic ones stay. Typed limits
        // get the ticks of their own range.
        if (typedHi > typedLo && (typedLo != lo || typedHi != hi)) {
            lo = typedLo;
            hi = typedHi;
            // Separate copies go into the call, so lo and hi stay exactly as typed whatever it
            // does with its arguments.
            double a = lo, b = hi;
            ChooseAxisScale(a, b, layout_.intervals, layout_.scaleStart, layout_.scaleStep);
        }
        layout_.xMin = s.XDataMin = lo;
        layout_.xMax = s.XDataMax = hi;
        return true;
    }

    // Sizes both margins before anything is drawn: the row labels and the pooled label widen the
    // left one, and the widest value text is taken off the plot's width.
    void Margins() {
        ResetPlotArea();
        const GraphState& g = Graph();
        TextMetricsProvider& t = MeasuringSurface();
        int32_t valueWidth = 0;
        for (size_t i = 0; i < k_; ++i) {
            if (!Present(a_.estimates[i])) continue;
            WidenForestMargin(extraLeft_, t.textWidth(LabelAt(a_.labels, i)), g.PlotLeft);
            valueWidth = std::max(valueWidth, RoundPosition(t.textWidth(ValueText(i))));
        }
        WidenForestMargin(extraLeft_, t.textWidth(MakePooledLabel(a_.title)), g.PlotLeft);
        // Must follow ResetPlotArea. A widest value text of 240 leaves a plot 700 wide.
        Graph().PlotWidth = 940 - valueWidth;
    }

    QString ValueText(size_t i) const {
        return ForestValueText(a_.estimates[i], At(a_.lowerLimits, i), At(a_.upperLimits, i),
                               reference_);
    }

    // Rows are numbered from the bottom, the reserved ones first. Five strata and one pooled row
    // make 6: the pooled row is 1 and the strata take 2 to 6.
    int32_t Rows() const { return int32_t(k_) + reserved_; }

    RowPlace Place(size_t i) const {
        const GraphState& g = Graph();
        const int32_t left = g.PlotLeft, right = g.PlotLeft + g.PlotWidth;
        const double e = a_.estimates[i], lo = At(a_.lowerLimits, i), up = At(a_.upperLimits, i);
        RowPlace p;
        const bool upperUnknown = up == InfinityCode || !Present(up);
        if (log_) {
            const double L = layout_.xMin;
            // Zero and negative values have no logarithm, so they take the left edge and never
            // reach the mapping.
            p.xE = e > 0 && e >= L ? m_.x(e) : left;
            p.xL = Present(lo) && lo > 0 && lo >= L ? m_.x(lo) : left;
            p.xU = upperUnknown ? m_.x(layout_.xMax) : up > 0 ? m_.x(up) : m_.x0;
            // A lower limit of 0 gets its arrowhead through the limitMin_ test: if the smallest
            // positive limit is 0.4, then 0 lies below it. A missing or flagged limit gets one
            // too.
            p.leftArrow =
                !(lo >= 0 && FlagAt(a_.lowerOpen, i) == 0 && lo >= limitMin_ && Present(lo));
            p.rightArrow = !(FlagAt(a_.upperOpen, i) == 0 && !upperUnknown);
        } else {
            p.xE = m_.x(e);
            p.xL = Present(lo) ? m_.x(lo) : left;
            // Unlike on the ratio axis, an unknown limit runs to the edge here without setting the
            // arrowhead; the caller's flag decides that.
            p.xU = upperUnknown ? right : m_.x(up);
            p.leftArrow = FlagAt(a_.lowerOpen, i) != 0;
            p.rightArrow = FlagAt(a_.upperOpen, i) != 0;
        }
        // A limit past the axis ends at the frame, with an arrowhead saying it goes on; an
        // estimate past it has no square there.
        if (HoldForestXAtFrame(p.xL, left, right) < 0) p.leftArrow = true;
        if (HoldForestXAtFrame(p.xU, left, right) > 0) p.rightArrow = true;
        p.estimateBeyond = HoldForestXAtFrame(p.xE, left, right) != 0;
        return p;
    }

    // Row number Rows() is the uppermost, and y grows upwards from PlotBottom.
    void TopRow(int32_t& y, int32_t& half) const {
        const GraphState& g = Graph();
        const ForestRow top = ForestRowGeometry(Rows(), Rows(), g.PlotHeight);
        y = g.PlotBottom + top.centre;
        half = top.half;
    }

    void ReferenceLine() const {
        int32_t y = 0, h = 0;
        TopRow(y, h);
        if (log_) {
            // An axis that starts above 1 has no place for the ratio 1; a start of 2 gives a
            // logarithm of 0.69. One that ends below 1 passes this test, and the clip in Draw cuts
            // the line.
            if (std::log(layout_.xMin) > 0) return;
            SelectSeriesPen(10, true);
            MoveToPoint(m_.x0, y + h);
            LineToPoint(m_.x0, Graph().PlotBottom);
        } else if (layout_.xMin <= 0) {
            DrawForestZeroLine(m_.x0, y + h);
        }
    }

    // No place for a pooled value: missing, or not positive on the ratio axis.
    bool Placed(double v) const { return Present(v) && v != InfinityCode && (!log_ || v > 0); }

    void PooledRow() const {
        const GraphState& g = Graph();
        const ForestRow r = ForestRowGeometry(1, Rows(), g.PlotHeight);
        const int32_t y = g.PlotBottom + r.centre, h = r.half;
        const double pe = a_.pooledEstimate, pl = a_.pooledLower, pu = a_.pooledUpper;
        int32_t xL = Placed(pl) ? m_.x(pl) : g.PlotLeft;
        int32_t xU = Placed(pu) ? m_.x(pu) : log_ ? m_.x(layout_.xMax) : g.PlotLeft + g.PlotWidth;
        bool leftArrow = !Placed(pl), rightArrow = !Placed(pu);
        // A limit that can be placed but lies off the axis stops at the frame. With a typed
        // maximum of 0.1, a pooled upper limit of 0.15 ends there with an arrowhead.
        if (HoldForestXAtFrame(xL, g.PlotLeft, g.PlotLeft + g.PlotWidth) < 0) leftArrow = true;
        if (HoldForestXAtFrame(xU, g.PlotLeft, g.PlotLeft + g.PlotWidth) > 0) rightArrow = true;
        SelectSeriesPen(10, true);
        if (Placed(pe)) {
            DrawDiamond(m_.x(pe), y, 2 * h, false);
        }
        MoveToPoint(xU, y);
        LineToPoint(xL, y);
        if (leftArrow) DrawForestArrowhead(xL, y, h, true);
        if (rightArrow) DrawForestArrowhead(xU, y, h, false);
        if (Placed(pe)) {
            int32_t topY = 0, topHalf = 0;
            TopRow(topY, topHalf);
            // The vertical runs from the centre of the top row to the upper edge of the pooled
            // row, so it does not cross the hollow diamond.
            SelectSeriesPen(10, false);
            MoveToPoint(m_.x(pe), topY);
            LineToPoint(m_.x(pe), y + h);
            SelectSeriesPen(10, true);
        }
        SelectGraphFont(g.LabelFont);
        DrawForestRowTexts(ForestTextY(y, textHeight_), MakePooledLabel(a_.title),
                           ForestValueText(pe, pl, pu, reference_));
    }

    void Caption() const {
        const GraphState& g = Graph();
        SetTextAlignment(TextAlignment::Centre);
        SelectGraphFont(g.LabelFont);
        DrawTextAt(RoundPosition(g.PlotWidth / 2.0 + g.PlotLeft), 50,
                   a_.measureName + QStringLiteral(" (") +
                       report::FormatStat(a_.confidenceLevel * 100, 1) +
                       QStringLiteral("% confidence interval)"));
    }

    void DrawRows() {
        const GraphState& g = Graph();
        SelectGraphFont(g.LabelFont);
        textHeight_ = MeasuringSurface().textHeight(LabelAt(a_.labels, 0));
        SelectSeriesPen(10, true);
        int32_t n = 0;
        // Testing before decrementing lets the unsigned index stop after 0, and no strata means no
        // pass. Going backwards puts the first stratum on top: of three strata above one reserved
        // row, index 2 takes row 2 and index 0 takes row 4.
        for (size_t i = k_; i-- > 0;) {
            ++n;
            const ForestRow r = ForestRowGeometry(n + reserved_, Rows(), g.PlotHeight);
            const int32_t y = g.PlotBottom + r.centre, yText = ForestTextY(y, textHeight_);
            const QString label = LabelAt(a_.labels, i);
            if (!Drawable(i)) {
                // n has already been advanced, so an excluded stratum keeps its row and the others
                // do not close up.
                DrawForestRowTexts(yText, label, QStringLiteral("* (excluded)"));
                continue;
            }
            const RowPlace p = Place(i);
            MoveToPoint(p.xL, y);
            LineToPoint(p.xU, y);
            if (!p.estimateBeyond)
                DrawFilledSquare(p.xE, y, ForestSquareSide(At(a_.weights, i), wMax_, r.half));
            if (p.leftArrow) DrawForestArrowhead(p.xL, y, r.half, true);
            if (p.rightArrow) DrawForestArrowhead(p.xU, y, r.half, false);
            DrawForestRowTexts(yText, label, ValueText(i));
        }
    }

    const StrataForestPlotArgs& a_;
    const bool log_;
    const size_t k_;
    const int32_t reserved_;  // empty rows below the strata
    // Minima start at MissingValue and maxima at its negative, so the first real value replaces
    // them and an unchanged one shows that none was found.
    double wMax_ = -MissingValue, estMax_ = -MissingValue, estMin_ = MissingValue;
    double upperMax_ = -MissingValue, lowerMin_ = MissingValue, limitMin_ = MissingValue;
    double reference_ = MissingValue;
    double textHeight_ = 0;
    int32_t extraLeft_ = 0;
    Layout layout_;
    ForestXMapping m_;
};

}  // namespace

bool DrawStrataForestPlot(const StrataForestPlotArgs& args) {
    return StrataForest(args, true).Draw();
}

bool DrawDifferenceForestPlot(const StrataForestPlotArgs& args) {
    return StrataForest(args, false).Draw();
}

}  // namespace korvane::graphics
