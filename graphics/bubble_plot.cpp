// bubble_plot.cpp: the bubble plot drawn into an open graph.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/bubble_plot.h"

#include "graphics/axis_scaling.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_layout_rules.h"
#include "graphics/graph_state.h"
#include "graphics/xy_scatter_plot.h"
#include "platform/runtime/missing_value.h"
#include "worksheet/analysis_data.h"

namespace korvane::graphics {

using platform::runtime::MissingValue;

// Turns a third variable into symbol radii and draws the points on axes that are either plain or
// fixed at 0 to 100 percent. DrawBubblePlot gets its radii first, sets the limits in the shared
// Scale(), draws the axes and only then takes the mapping used for placing points and lines.
// Arrays run from index 1 to n, and the radii have n + 1 entries so that the same index serves
// them all. In percentage mode the line of equality and the slope line or odds curve follow, on
// top of the symbols.
std::vector<int32_t> BubbleRadii(const std::vector<double>& sizes, int32_t n) {
    if (n < 0) return {};
    std::vector<int32_t> radii(size_t(n) + 1, 3);
    auto sizeAt = [&](int32_t i) {
        return size_t(i) < sizes.size() ? sizes[size_t(i)] : MissingValue;
    };
    double total = 0, largest = -MissingValue;
    int32_t counted = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const double v = sizeAt(i);
        // A missing size would make the mean huge and shrink every other symbol.
        if (v == MissingValue) continue;
        total += v;
        if (v > largest) largest = v;
        ++counted;
    }
    double reference = total / counted;
    // Holds the largest symbol to radius 30. Nine sizes of 1 and one of 91 have mean 10, and 91 /
    // 10 exceeds 5, so the reference becomes 18.2: the large point gets 6 * 91 / 18.2 = 30 and the
    // small ones stay at 3. With nothing counted the reference is not a number and each radius
    // keeps its initial 3.
    if (largest / reference > 5) reference = largest / 5;
    for (int32_t i = 1; i <= n; ++i) {
        const double v = sizeAt(i);
        if (v == MissingValue) continue;
        const double r = 6 * v / reference;
        // Not a number (0 / 0) counts as too small.
        if (r >= 3) radii[size_t(i)] = RoundPosition(r);
    }
    return radii;
}

void DrawBubblePlot(const std::vector<double>& x, const std::vector<double>& y,
                    const std::vector<double>& sizes, int32_t n, const QString& xTitle,
                    const QString& yTitle, const QString& title, bool zeroLine, int32_t rangeMode,
                    std::optional<double> referenceSlope, bool oddsCurve) {
    if (n < 0) return;
    const std::vector<int32_t> radii = BubbleRadii(sizes, n);
    const bool percent = referenceSlope.has_value();
    AxisScale& s = Scale();
    int32_t mode = 3;
    // Percentage mode overrides any limits the caller has set. Otherwise kRangeFromCaller leaves
    // the scale untouched, and a mode that is neither this nor kRangeFromData takes X from the
    // data but Y from the caller.
    if (percent) {
        s.XDataMin = s.YDataMin = 0;
        s.XDataMax = s.YDataMax = 100;
        mode = 7;
    } else if (rangeMode != kRangeFromCaller) {
        worksheet::GetArrayRange(x, s.XDataMin, s.XDataMax);
        if (rangeMode == kRangeFromData) worksheet::GetArrayRange(y, s.YDataMin, s.YDataMax);
    }
    DrawAxes(true, title, mode, 0);
    const PlotMapping m = CurrentPlotMapping();
    if (zeroLine) DrawHorizontalRefLine(m.y0);
    DrawXAxisTitle(xTitle);
    DrawYAxisTitle(yTitle, 1);
    // Proportions are scaled to the percentage axes here, so 0.25 is placed at 25.
    const double factor = percent ? 100 : 1;
    for (int32_t i = 1; i <= n; ++i) {
        const size_t k = size_t(i);
        if (k >= x.size() || k >= y.size() || x[k] == MissingValue || y[k] == MissingValue)
            continue;
        DrawPlotSymbol(m.x(x[k] * factor), m.y(y[k] * factor), radii[k], 0);
    }
    if (!percent) return;
    const GraphState& g = Graph();
    SelectSeriesPen(10, true);
    // Both axes run over the same 0 to 100, so the diagonal of the plot area is the line Y = X.
    MoveToPoint(g.PlotLeft, g.PlotBottom);
    LineToPoint(g.PlotLeft + g.PlotWidth, g.PlotBottom + g.PlotHeight);
    SelectSeriesPen(10, false);
    MoveToPoint(g.PlotLeft, g.PlotBottom);
    const double slope = *referenceSlope;
    // A ratio of 1 gives p1 = p0, the straight diagonal, so it needs no curve and takes the branch
    // below. For a ratio of 2, p0 = 0.5 gives 1 / (0.5 + 1), about 0.667. The loop starts at 1
    // because the pen already stands at the lower left corner.
    if (oddsCurve && slope != 1) {
        // Equal odds ratios lie on a curve through both corners, not on a line.
        constexpr int32_t kSteps = 100;
        for (int32_t i = 1; i <= kSteps; ++i) {
            const double p0 = double(i) / kSteps, p1 = slope * p0 / (1 - p0 + slope * p0);
            LineToPoint(m.x(100 * p0), m.y(100 * p1));
        }
        return;
    }
    // Ends the line where it leaves the plot: slope 2 meets the top edge at X = 100 / 2 = 50,
    // slope 0.5 meets the right edge at Y = 50.
    if (slope >= 1)
        LineToPoint(m.x(s.YScaleEnd / slope), g.PlotBottom + g.PlotHeight);
    else
        LineToPoint(g.PlotLeft + g.PlotWidth, m.y(slope * s.XScaleEnd));
}

}  // namespace korvane::graphics
