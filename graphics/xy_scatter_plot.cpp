// xy_scatter_plot.cpp: the XY scatter drawn into an open graph.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/xy_scatter_plot.h"

#include "graphics/axis_scaling.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_host.h"
#include "graphics/graph_layout_rules.h"
#include "graphics/series_line.h"
#include "platform/runtime/missing_value.h"
#include "worksheet/analysis_data.h"

namespace korvane::graphics {

using platform::runtime::MissingValue;

// Draws the axes and titles first and then one series of markers, all through the shared Scale()
// and the mapping read after DrawAxes. Depending on rangeMode, the data limits in Scale() are
// overwritten before the axes are drawn.
void DrawXYScatter(const std::vector<double>& x, const std::vector<double>& y, int32_t n,
                   const QString& xTitle, const QString& yTitle, const QString& title,
                   bool zeroLine, int32_t rangeMode) {
    CurrentGraphHost().SetBusyCursor();
    AxisScale& s = Scale();
    if (rangeMode != kRangeFromCaller) {
        worksheet::GetArrayRange(x, s.XDataMin, s.XDataMax);
        if (rangeMode == kRangeFromData) worksheet::GetArrayRange(y, s.YDataMin, s.YDataMax);
    }
    int32_t mode = 3;
    DrawAxes(true, title, mode, 0);
    const PlotMapping m = CurrentPlotMapping();
    if (zeroLine) DrawHorizontalRefLine(m.y0);
    DrawXAxisTitle(xTitle);
    DrawYAxisTitle(yTitle, 1);
    if (n < 0) n = 0;
    // With n = 3 there are slots 0 to 3: the points keep the data's numbering from 1, and a
    // skipped row leaves its slot a default SeriesPoint.
    std::vector<SeriesPoint> points(size_t(n) + 1);
    for (int32_t i = 1; i <= n; ++i) {
        const size_t k = size_t(i);
        // The size tests let n exceed either array; the surplus rows count as missing.
        if (k >= x.size() || k >= y.size() || x[k] == MissingValue || y[k] == MissingValue)
            continue;
        points[k] = SeriesPoint{m.x(x[k]), m.y(y[k])};
    }
    DrawSeriesLine(points, n, 6, 0, false);
}

}  // namespace korvane::graphics
