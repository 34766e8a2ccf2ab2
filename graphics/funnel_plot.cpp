// funnel_plot.cpp: the funnel and Peto O-E vs. V plots.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/funnel_plot.h"

#include <algorithm>
#include <cmath>

#include "graphics/axis_scaling.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_layout_rules.h"
#include "graphics/graph_state.h"
#include "graphics/plot_kernels.h"
#include "numeric/numeric_utilities.h"
#include "numeric/numlib_routines.h"

namespace korvane::graphics {

namespace {

using platform::runtime::MissingValue;

// Plots study estimates against a measure of their precision or size, with a line at the pooled
// value and limits around it, or draws the Peto plot with a line through the origin.
// PrepareFunnelValues works out the y values and titles without touching the graph; DrawFunnelPlot
// adds the x values, puts the data ranges into the shared axis scale, draws the axes and only then
// reads the final scale back to place symbols and lines. MissingValue stands for whatever is
// absent or cannot be computed, and a study is drawn only when both its coordinates are present.
double At(const std::vector<double>& v, size_t i) { return i < v.size() ? v[i] : MissingValue; }
// NaN differs from everything, itself included, so the first comparison alone would let it
// through.
bool Present(double v) { return v != MissingValue && !std::isnan(v); }

// The start values are reversed extremes, so the first value present replaces both. With no value
// at all they stay reversed; DrawFunnelPlot therefore calls this only after finding a point with
// both coordinates.
void Range(const std::vector<double>& v, double& low, double& high) {
    low = MissingValue;
    high = -MissingValue;
    for (double x : v) {
        if (!Present(x)) continue;
        low = std::min(low, x);
        high = std::max(high, x);
    }
}

// A two-sided interval is 2 zc standard errors wide, so its width gives the error back. With zc =
// 1.96, limits 0.5 and 2 on the log scale give 1.386 / 3.92 = 0.354. Limits that are not positive
// have no logarithm and give a missing value.
double StandardError(double lower, double upper, bool log, double zc) {
    if (!Present(lower) || !Present(upper)) return MissingValue;
    if (log) {
        if (!(lower > 0) || !(upper > 0)) return MissingValue;
        return (std::log(upper) - std::log(lower)) / (2 * zc);
    }
    return (upper - lower) / (2 * zc);
}

}  // namespace

FunnelValues PrepareFunnelValues(const FunnelPlotArgs& a) {
    FunnelValues v;
    const size_t n = a.estimates.size();
    v.y.assign(n, 0);
    // The label alone selects the Peto values: the weights become y as they are, and the level is
    // passed on without a default.
    if (a.estimateLabel.compare(QStringLiteral("Peto weights"), Qt::CaseInsensitive) == 0) {
        for (size_t i = 0; i < n; ++i) v.y[i] = At(a.weights, i);
        v.yTitle = QStringLiteral("Observed-Expected");
        v.title = QStringLiteral("Peto O-E vs. V plot");
        v.mode = 2;
        v.level = a.confidenceLevel;
        return v;
    }
    const bool incidence =
        a.estimateLabel.contains(QStringLiteral("Incidence"), Qt::CaseInsensitive);
    v.showLimits = a.showLimits;
    v.level = a.confidenceLevel > 0 ? a.confidenceLevel : 0.95;
    // The level is a fraction, with half of the remainder in each tail: 0.95 gives p = 0.975 and
    // zc of about 1.96.
    double p = 1 - (1 - v.level) / 2;
    int32_t fault = 0;
    const double zc = numeric::lib::GAUINV(&p, &fault);
    // A mode outside 1 to 7 becomes 1, which also keeps the index into the titles within the
    // array.
    v.mode = a.plotMode >= 1 && a.plotMode <= 7 ? a.plotMode : 1;
    static const char* const kTitles[] = {
        "Standard error",     "Precision",        "1/Sample size", "Sample size",
        "1/Log(sample size)", "Log(sample size)", "1/MH weight"};
    v.yTitle = QString::fromLatin1(kTitles[v.mode - 1]);
    // In these modes a smaller value means a larger or more precise study. The axis is turned
    // round so that such studies stand at the same end as in the other modes.
    v.reversed = v.mode == 1 || v.mode == 3 || v.mode == 5 || v.mode == 7;
    for (size_t i = 0; i < n; ++i) {
        const double size = At(a.sizes, i), weight = At(a.weights, i);
        // Stays missing unless the chosen mode can compute it, so a zero divisor or an absent
        // input drops the study from the plot.
        double y = MissingValue;
        switch (v.mode) {
            case 1:
                y = StandardError(At(a.lowerLimits, i), At(a.upperLimits, i), a.logScale, zc);
                break;
            case 2: {
                const double se =
                    StandardError(At(a.lowerLimits, i), At(a.upperLimits, i), a.logScale, zc);
                if (Present(se) && se != 0) y = 1 / se;
                break;
            }
            case 3:
                if (Present(size) && size != 0) y = 1 / size;
                break;
            case 4:
                if (Present(size)) y = size;
                break;
            // Modes 5 and 6 are reciprocals of each other: a size of 100 gives 0.5 here and 2
            // there.
            case 5:
                // log10(1) is 0, which has no reciprocal.
                if (Present(size) && size > 0 && size != 1) y = std::log(10.0) / std::log(size);
                break;
            case 6:
                if (Present(size) && size > 0) y = std::log(size) / std::log(10.0);
                break;
            case 7:
                if (Present(weight) && weight != 0) y = 1 / weight;
                break;
        }
        v.y[i] = y;
    }
    // The match ignores case, so 1/Sample size becomes 1/person-time; titles without the phrase
    // stay as they are.
    if (incidence)
        v.yTitle.replace(QStringLiteral("sample size"), QStringLiteral("person-time"),
                         Qt::CaseInsensitive);
    v.title = QStringLiteral("Bias assessment plot");
    return v;
}

// Returns false, with the axis scale untouched, when no study has both coordinates. The level in
// the arguments is overwritten with the one used, so a caller that passed 0 for a funnel plot
// finds 0.95 there.
bool DrawFunnelPlot(FunnelPlotArgs& a) {
    const FunnelValues v = PrepareFunnelValues(a);
    a.confidenceLevel = v.level;
    const size_t n = a.estimates.size();
    std::vector<double> x(n, MissingValue);
    bool anyPoint = false;
    for (size_t i = 0; i < n; ++i) {
        const double e = a.estimates[i];
        if (!a.logScale)
            x[i] = e;
        else if (Present(e) && e > 0)
            x[i] = std::log(e);
        anyPoint |= Present(x[i]) && Present(v.y[i]);
    }
    if (!anyPoint) return false;
    AxisScale& s = Scale();
    Range(x, s.XDataMin, s.XDataMax);
    Range(v.y, s.YDataMin, s.YDataMax);
    // The Peto plot's line runs from the origin, which the axes hold.
    if (a.peto) {
        s.XDataMin = std::min(s.XDataMin, 0.0);
        s.YDataMin = std::min(s.YDataMin, 0.0);
        s.YDataMax = std::max(s.YDataMax, 0.0);
    }
    double pooled = a.pooledEstimate;
    if (a.logScale) pooled = Present(pooled) && pooled > 0 ? std::log(pooled) : MissingValue;
    // Without a usable pooled value the points are still drawn, but its line and the limits are
    // left out.
    const bool pooledPlaced = Present(pooled);
    // The pseudo-confidence lines open from the pooled value at a standard error (or variance)
    // of 0, so the axis starts there.
    if (v.showLimits && pooledPlaced && (v.mode == 1 || v.mode == 7))
        s.YDataMin = std::min(s.YDataMin, 0.0);

    // The y scale is worked out ahead of DrawAxes because the limits' greatest width depends on
    // where that scale ends, and the x range must be widened for them before the axes are drawn.
    double yMin = s.YDataMin, yMax = s.YDataMax, ys = 0, step = 0;
    int32_t intervals = 0;
    ChooseAxisScale(yMin, yMax, intervals, ys, step);
    Graph().YIntervals = intervals;
    const double ye = ys + step * intervals;
    const double fallback = numeric::MinOfTwoDoubles(step, s.YDataMin);
    const double z = a.z;
    if (v.showLimits && pooledPlaced) {
        // The limits are widest at the low end for precision and at the high end for standard
        // error. With pooled 0.2, z 1.96 and a transformed value of 0.5 they reach from -0.78 to
        // 1.18.
        const double t = TransformFunnelValue(v.mode == 2 ? ys : ye, fallback, v.mode);
        if (pooled + z * t > s.XDataMax) s.XDataMax = pooled + z * t;
        if (pooled - z * t < s.XDataMin) s.XDataMin = pooled - z * t;
    }
    int32_t mode = v.reversed ? 23 : a.peto ? 7 : 3;
    DrawAxes(true, v.title, mode, 0);
    DrawXAxisTitle(a.logScale ? QStringLiteral("Log(") + a.estimateLabel + QStringLiteral(")")
                              : a.estimateLabel);
    DrawYAxisTitle(v.yTitle, 1);

    const GraphState& g = Graph();
    const double xs = s.XScaleStart, xe = s.XScaleEnd;
    const double ys0 = s.YScaleStart, ye0 = s.YScaleEnd;
    // Whole, in a double: beside a scale far from 0 it lies beyond int32_t.
    const double xo = std::nearbyint(g.PlotLeft - xs / (xe - xs) * g.PlotWidth);
    const int32_t yo = RoundPosition(g.PlotBottom - ys0 / (ye0 - ys0) * g.PlotHeight);
    // xo is the position of the value 0, which may lie far outside the plot. With a left edge of
    // 100, a width of 1000 and a scale from 5 to 10, xo is -900 and the value 7.5 lands at 600.
    auto px = [&](double value) { return RoundPosition(value / (xe - xs) * g.PlotWidth + xo); };
    auto py = [&](double value) { return MapValueToPlotY(yo, ye0 - ys0, value, v.reversed); };
    for (size_t i = 0; i < n; ++i)
        if (Present(x[i]) && Present(v.y[i])) DrawPlotSymbol(px(x[i]), py(v.y[i]), 6, 0);

    if (a.peto) {
        // The pooled one-step estimate as the line O - E = ln(OR) V through the origin, drawn
        // where it crosses the plot area.
        if (!(Present(a.pooledEstimate) && a.pooledEstimate > 0)) return true;
        const double slope = std::log(a.pooledEstimate);
        double lo = xs, hi = xe;
        if (slope != 0) {
            // Finds the x values where the line meets the bottom and top of the scale. A negative
            // slope swaps them, hence the min and max: slope -0.5 with y from -4 to 2 and x from 0
            // to 10 gives 8 and -4, so the line runs from 0 to 8.
            const double at0 = ys0 / slope, at1 = ye0 / slope;
            lo = std::max(lo, std::min(at0, at1));
            hi = std::min(hi, std::max(at0, at1));
        } else if (ys0 > 0 || ye0 < 0) {
            // An odds ratio of 1 gives the level line y = 0, which cannot be seen when the scale
            // leaves out 0.
            return true;
        }
        if (!(lo < hi)) return true;
        SelectSeriesPen(10, true);
        MoveToPoint(px(lo), py(slope * lo));
        LineToPoint(px(hi), py(slope * hi));
        return true;
    }
    if (!pooledPlaced) return true;
    SelectSolidPen(1, GetBlackColour());
    MoveToPoint(px(pooled), py(ys0));
    LineToPoint(px(pooled), py(ye0));
    if (!v.showLimits || (v.mode != 1 && v.mode != 2 && v.mode != 7)) return true;
    // In mode 1 the limits are straight lines, so one segment is enough; in modes 2 and 7 they
    // curve and are built from 300 short ones.
    const int32_t steps = v.mode == 1 ? 1 : 300;
    const double dy = (ye0 - ys0) / steps;
    for (const double sign : {1.0, -1.0}) {
        auto to = [&](double y, bool move) {
            const double at = pooled + sign * z * TransformFunnelValue(y, fallback, v.mode);
            if (move) {
                MoveToPoint(px(at), py(y));
                return;
            }
            // Outside the scale the pen waits for the next point inside.
            if (at < xs || at > xe) return;
            LineToPoint(px(at), py(y));
        };
        // For precision the limits are narrowest at the top and spread without bound towards 0, so
        // they are drawn downwards from the narrow end. The starting point is not tested against
        // the scale, unlike the ones after it.
        if (v.mode == 2) {
            double y = ye0;
            to(y, true);
            for (int32_t j = 0; j < steps; ++j) {
                y -= dy;
                to(y, false);
            }
        } else {
            // Here the limits are narrowest at the start of the scale, so the pen begins there and
            // works towards the wide end.
            double y = ys0;
            const double from = pooled + sign * z * TransformFunnelValue(y, fallback, v.mode);
            MoveToPoint(px(from), py(y));
            for (int32_t j = 0; j < steps; ++j) {
                y += dy;
                to(y, false);
            }
        }
    }
    return true;
}

}  // namespace korvane::graphics
