// agreement_plot_window.cpp: drawing the agreement plot with the graph kit.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/agreement_plot_window.h"

#include <cmath>

#include "graphics/axis_scaling.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_state.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"

namespace korvane::analyses::describe {

namespace {

using platform::runtime::MissingValue;

// Draws one point per pair, with the two limits and the mean difference as horizontal lines, into
// the shared graph metafile. Input is checked before the metafile is opened, so a refusal leaves
// nothing to close. The data ranges go into the shared scale first, DrawAxes runs next, and only
// then are the scale's start and end and the plot rectangle read back. Two AxisMap objects built
// from those turn every value into a position.
bool Usable(double x) { return std::isfinite(x) && std::fabs(x) < MissingValue; }

// Logical position of a value on an axis whose scale runs from start to end over the plot.
struct AxisMap {
    double start = 0, end = 1;
    int32_t from = 0, length = 1;
    int32_t origin() const {
        // Where the value 0 would fall, even if that lies outside the plot. With start 10, end 30,
        // from 100 and length 200 it is 100 - 0.5 * 200 = 0, and the value 20 then lands at 200,
        // the middle of the plot. The end must differ from the start, since both steps divide by
        // their difference.
        return graphics::RoundPosition(from - start / (end - start) * length);
    }
    int32_t operator()(double v) const {
        return graphics::RoundPosition(origin() + v / (end - start) * length);
    }
};

}  // namespace

bool DrawAgreementPlot(const AgreementPlotData& d) {
    const size_t k = d.means.size();
    if (k == 0 || d.differences.size() != k || !Usable(d.lower) || !Usable(d.upper) ||
        !Usable(d.meanDifference))
        return false;
    if (!graphics::OpenCloseGraphMetafile(true)) return false;
    graphics::GraphState& g = graphics::Graph();
    graphics::AxisScale& s = graphics::Scale();
    // Seeded from the first pair rather than from 0, so that 0 enters a range only if the data or
    // a limit reaches it.
    s.XDataMin = s.XDataMax = d.means[0];
    s.YDataMin = s.YDataMax = d.differences[0];
    for (size_t i = 0; i < k; ++i) {
        if (d.means[i] > s.XDataMax) s.XDataMax = d.means[i];
        if (d.differences[i] > s.YDataMax) s.YDataMax = d.differences[i];
        if (d.means[i] < s.XDataMin) s.XDataMin = d.means[i];
        if (d.differences[i] < s.YDataMin) s.YDataMin = d.differences[i];
    }
    // The Y axis always reaches both limits.
    if (d.lower < s.YDataMin) s.YDataMin = d.lower;
    if (d.upper > s.YDataMax) s.YDataMax = d.upper;

    int32_t axisMode = 3;
    graphics::DrawAxes(true, QString(), axisMode, 0);
    graphics::SelectGraphFont(g.LabelFont);
    graphics::DrawXAxisTitle(QStringLiteral("Mean ((") + d.title0 + QStringLiteral(" + ") +
                             d.title1 + QStringLiteral(") / 2)"));
    graphics::DrawYAxisTitle(
        QStringLiteral("Difference (") + d.title0 + QStringLiteral(" - ") + d.title1 + u')', 1);
    graphics::SetTextAlignment(graphics::TextAlignment::Right);
    // The confidence is held as a fraction, so 0.95 is printed as 95.
    graphics::DrawTextAt(
        g.PlotLeft + g.PlotWidth,
        graphics::RoundPosition(g.PlotBottom + g.PlotHeight + 2.0 * g.LabelFont.Size),
        QStringLiteral("mean difference \u00b1 ") + report::FormatStat(d.confidence * 100, 2) +
            QStringLiteral("% limits of agreement"));

    const AxisMap x{s.XScaleStart, s.XScaleEnd, g.PlotLeft, g.PlotWidth};
    const AxisMap y{s.YScaleStart, s.YScaleEnd, g.PlotBottom, g.PlotHeight};
    const int32_t right = g.PlotLeft + g.PlotWidth;
    graphics::SelectSolidPen(2, graphics::GetRedColour());
    for (const double limit : {d.upper, d.lower}) {
        graphics::MoveToPoint(g.PlotLeft, y(limit));
        graphics::LineToPoint(right, y(limit));
    }
    graphics::SelectSolidPen(2, graphics::GetBlackColour());
    graphics::MoveToPoint(g.PlotLeft, y(d.meanDifference));
    graphics::LineToPoint(right, y(d.meanDifference));
    // The points come after the lines and so lie on top of them.
    for (size_t i = 0; i < k; ++i)
        graphics::DrawPlotSymbol(x(d.means[i]), y(d.differences[i]), 6, 0);
    graphics::OpenCloseGraphMetafile(false);
    return true;
}

}  // namespace korvane::analyses::describe
