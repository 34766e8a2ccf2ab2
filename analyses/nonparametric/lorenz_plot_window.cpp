// lorenz_plot_window.cpp: the Lorenz curve plot.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/nonparametric/lorenz_plot_window.h"

#include "graphics/axis_scaling.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_state.h"
#include "report/report_output.h"

namespace korvane::analyses::nonparametric {

// Draws the cumulative share of the total against the share of the sample, beside the line of
// equality. The values must be ascending for the curve to lie on or below that line, and their
// total must not be 0.
void DrawLorenzCurve(const std::vector<double>& x, const QString& title, QWidget* report) {
    if (!graphics::OpenCloseGraphMetafile(true)) return;
    const size_t n = x.size();
    double T = 0;
    for (double v : x) T += v;
    std::vector<double> X(n), L(n);
    double cumulative = 0;
    // For 1, 2, 3 the points are (1/3, 1/6), (2/3, 1/2) and (1, 1); the origin is not stored but
    // supplied by the pen move before the curve.
    for (size_t k = 0; k < n; ++k) {
        X[k] = double(k + 1) / double(n);
        cumulative += x[k] / T;
        L[k] = cumulative;
    }
    graphics::AxisScale& s = graphics::Scale();
    s.XDataMin = 0;
    s.XDataMax = 1;
    s.YDataMin = 0;
    s.YDataMax = 1;
    int32_t axisMode = 7;
    graphics::DrawAxes(true, QString(), axisMode, 0);
    const graphics::GraphState& g = graphics::Graph();
    graphics::SelectGraphFont(g.LabelFont);
    graphics::SetTextAlignment(graphics::TextAlignment::Centre);
    graphics::DrawTextAt(graphics::RoundPosition(g.PlotLeft + g.PlotWidth / 2.0),
                         g.PlotHeight + 180, QStringLiteral("Lorenz plot for ") + title.trimmed());
    graphics::DrawXAxisTitle(QStringLiteral("Proportion of sample"));
    graphics::DrawYAxisTitle(QStringLiteral("Proportion of variable"), 1);
    const double xr = s.XScaleEnd - s.XScaleStart, yr = s.YScaleEnd - s.YScaleStart;
    // Position of data value 0, which is not the plot edge when the axis starts elsewhere. With an
    // axis from -0.25 to 1, a left edge of 100 and a width of 500, it is 100 + 0.2 * 500 = 200.
    const int32_t x0 = graphics::RoundPosition(g.PlotLeft - s.XScaleStart / xr * g.PlotWidth);
    const int32_t y0 = graphics::RoundPosition(g.PlotBottom - s.YScaleStart / yr * g.PlotHeight);
    auto px = [&](double u) { return graphics::RoundPosition(x0 + u / xr * g.PlotWidth); };
    auto py = [&](double v) { return graphics::RoundPosition(y0 + v / yr * g.PlotHeight); };
    graphics::SelectSolidPen(3, graphics::GetRedColour());
    graphics::MoveToPoint(x0, y0);
    graphics::LineToPoint(px(1), py(1));
    // Returns the pen to the origin; without it the curve would start from the end of the equality
    // line.
    graphics::MoveToPoint(x0, y0);
    graphics::SelectSolidPen(3, graphics::GetGreenColour());
    for (size_t k = 0; k < n; ++k) graphics::LineToPoint(px(X[k]), py(L[k]));
    // Closes the recording before the graph is inserted in the report.
    graphics::OpenCloseGraphMetafile(false);
    report::InsertGraphInReport(report, false, g.CanvasWidth, g.CanvasHeight);
}

}  // namespace korvane::analyses::nonparametric
