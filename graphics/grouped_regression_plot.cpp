// grouped_regression_plot.cpp: grouped regression lines drawn into an open graph.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/grouped_regression_plot.h"

#include <algorithm>

#include "graphics/axis_scaling.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_host.h"
#include "graphics/graph_layout_rules.h"
#include "graphics/graph_state.h"
#include "graphics/series_line.h"
#include "platform/runtime/missing_value.h"

namespace korvane::graphics {

using platform::runtime::MissingValue;

namespace {

// An index below 0 or past the end gives the fallback, so a vector shorter than its count reads as
// missing data or a zero count and is never read out of bounds.
template <typename T>
T ValueAt(const std::vector<T>& v, int32_t i, T fallback) {
    return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : fallback;
}

// Holds one end of a group's line inside the group's Y range.
void ClipEnd(double& x, double& y, double slope, double intercept, double minY, double maxY) {
    // The line's own height comes first, and x moves only if that height has to be cut. With slope
    // 2, intercept 1 and x 5, y is 11; if maxY is 9, y becomes 9 and x becomes (9 - 1) / 2 = 4.
    y = x * slope + intercept;
    double bound = 0;
    if (y < minY)
        bound = minY;
    else if (y > maxY)
        bound = maxY;
    else
        return;
    y = bound;
    // A flat line has no x at which it meets the bound, and the division would be by zero, so x
    // stays.
    if (slope != 0) x = (y - intercept) / slope;
}

}  // namespace

void DrawGroupedRegressionLines(const std::vector<std::vector<double>>& x,
                                const std::vector<std::vector<std::vector<double>>>& y, int32_t k,
                                const std::vector<int32_t>& nObs,
                                const std::vector<std::vector<int32_t>>& nReps,
                                const std::vector<double>& slopes,
                                const std::vector<double>& intercepts, const QString& xTitle,
                                const QString& yTitle, const QString& title,
                                const QStringList& labels) {
    CurrentGraphHost().SetBusyCursor();
    ResetPlotArea();
    QStringList shown;
    // QStringList::value gives an empty string past the end, so a short list counts as empty
    // labels. The copy counts from 0: group i is shown[i - 1].
    for (int32_t i = 1; i <= k; ++i) shown << labels.value(i);
    const int32_t extra = LegendLeftMargin(shown, 55);
    int32_t mode = 3;
    DrawAxes(true, title, mode, extra);
    DrawYAxisTitle(yTitle, k);
    DrawXAxisTitle(xTitle);
    if (k > 1) {
        for (int32_t i = 1; i <= k; ++i) {
            if (shown[i - 1].isEmpty()) continue;
            DrawLegendMarker(i, StyleCyclingUserStyles(i));
            DrawLegendText(i, shown[i - 1]);
        }
    }
    const PlotMapping m = CurrentPlotMapping();
    // These empty vectors outlive the loop and have the same const type as the real elements, so
    // the references below bind without copying either one.
    static const std::vector<double> noValues;
    static const std::vector<std::vector<double>> noObservations;
    static const std::vector<int32_t> noCounts;
    for (int32_t i = 1; i <= k; ++i) {
        const int32_t style = StyleCyclingUserStyles(i);
        const std::vector<double>& xi = size_t(i) < x.size() ? x[size_t(i)] : noValues;
        const auto& yi = size_t(i) < y.size() ? y[size_t(i)] : noObservations;
        const std::vector<int32_t>& ri = size_t(i) < nReps.size() ? nReps[size_t(i)] : noCounts;
        // The range starts inside out, so the first real value replaces both ends; this counts on
        // data lying between -MissingValue and MissingValue. A minY still at MissingValue
        // afterwards tells that no point was found.
        double minX = MissingValue, maxX = -MissingValue;
        double minY = MissingValue, maxY = -MissingValue;
        for (int32_t j = 1; j <= ValueAt(nObs, i, 0); ++j) {
            const int32_t reps = std::max(ValueAt(ri, j, 0), 0);
            const double xv = ValueAt(xi, j, MissingValue);
            const std::vector<double>& yj = size_t(j) < yi.size() ? yi[size_t(j)] : noValues;
            // Replicates count from 1, hence the extra element. A skipped replicate leaves its
            // slot default-constructed, so the others keep their numbers.
            std::vector<SeriesPoint> points(size_t(reps) + 1);
            for (int32_t r = 1; r <= reps; ++r) {
                if (xv == MissingValue) continue;
                // X is taken before Y is tested: an observation whose replicates are all missing
                // still widens the X range of the line, while one with no replicates does not.
                if (xv < minX) minX = xv;
                if (xv > maxX) maxX = xv;
                const double yv = ValueAt(yj, r, MissingValue);
                if (yv == MissingValue) continue;
                if (yv < minY) minY = yv;
                if (yv > maxY) maxY = yv;
                points[size_t(r)] = SeriesPoint{m.x(xv), m.y(yv)};
            }
            DrawSeriesLine(points, reps, 6, style, false);
        }
        // No drawable point: there is no range to draw a line over.
        if (minY == MissingValue) continue;
        const double slope = ValueAt(slopes, i, 0.0), intercept = ValueAt(intercepts, i, 0.0);
        double x1 = minX, y1 = 0, x2 = maxX, y2 = 0;
        // Both ends are cut on their own and in data units, because the bounds are data values;
        // the mapping to plot coordinates comes only when the line is drawn.
        ClipEnd(x1, y1, slope, intercept, minY, maxY);
        ClipEnd(x2, y2, slope, intercept, minY, maxY);
        // The pen the group's symbols draw in (solid), also when its last observation drew none.
        SelectSeriesPen(style, true);
        MoveToPoint(m.x(x1), m.y(y1));
        LineToPoint(m.x(x2), m.y(y2));
    }
}

}  // namespace korvane::graphics
