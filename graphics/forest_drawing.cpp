// forest_drawing.cpp: the forest plots' shared drawing pieces.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/forest_drawing.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "graphics/axis_scaling.h"
#include "graphics/forest_plot.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_host.h"
#include "graphics/graph_layout_rules.h"
#include "graphics/graph_state.h"
#include "graphics/text_metrics.h"
#include "platform/runtime/regional_symbols.h"
#include "platform/runtime/vb_conversions.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "reporteditor/rich_text_editor.h"

namespace korvane::graphics {

// Draws the pieces that forest plots share onto the current graph, at places worked out from the
// global GraphState and a ForestXMapping. The frame fields PlotLeft, PlotWidth and PlotBottom must
// therefore be final before ticks or row texts are drawn; y grows upward, so subtracting from
// PlotBottom goes below the frame. The canvas size is shared state too: it is grown for the rows,
// read when the finished picture is inserted, and put back to the standard only after that.
void RestoreStandardCanvas() {
    GraphState& g = Graph();
    g.AspectFactor = 1.0;
    g.CanvasHeight = 800;
}

ForestCanvasScope::ForestCanvasScope(int32_t rows) { GrowCanvasForRows(rows); }

// A picture sized by the canvas has to be inserted while this object is alive, because
// InsertAnalysisPlot reads the height that is reset here.
ForestCanvasScope::~ForestCanvasScope() {
    RestoreStandardCanvas();
    CurrentGraphHost().ClearBusyCursor();
}

void DrawForestArrowhead(int32_t x, int32_t y, int32_t h, bool pointingLeft) {
    const int32_t back = pointingLeft ? x + h : x - h;
    MoveToPoint(back, y + h);
    LineToPoint(x, y);
    LineToPoint(back, y - h);
}

int32_t HoldForestXAtFrame(int32_t& x, int32_t left, int32_t right) {
    // The side is taken from the x as passed in; after the clamp the overshoot can no longer be
    // seen. std::clamp needs left <= right.
    const int32_t side = x < left ? -1 : x > right ? 1 : 0;
    x = std::clamp(x, left, right);
    return side;
}

void DrawForestRowTexts(int32_t yText, const QString& label, const QString& valueText) {
    const GraphState& g = Graph();
    // Both texts lie outside the frame, so the clip held during the row loop would cut them away
    // without this pause.
    const FrameClipPause beside;
    SetTextAlignment(TextAlignment::Right);
    DrawTextAt(g.PlotLeft - 15, yText, label);
    SetTextAlignment(TextAlignment::Left);
    DrawTextAt(g.PlotLeft + g.PlotWidth + 10, yText, valueText);
}

int32_t ForestTextY(int32_t y, double textHeight) { return RoundPosition(textHeight / 2 + y); }

void DrawForestLogTicks(const ForestLogAxis& axis, const ForestXMapping& m) {
    const GraphState& g = Graph();
    SetTextAlignment(TextAlignment::Centre);
    SelectGraphFont(g.LabelFont);
    const int32_t bottom = g.PlotBottom;
    // Over a long axis the labels of close ticks would run together: 1 is kept first, then the
    // powers of 10 from 1 outwards, then 2, 0.5, 5 and 0.2; a tick whose label would touch a
    // kept one is left out.
    static constexpr double kPriority[] = {1,    10,  0.1,  100, 0.01, 1000, 0.001, 1e5,
                                           1e-5, 1e8, 1e-8, 2,   0.5,  5,    0.2};
    constexpr double kGap = 6;
    std::vector<std::pair<double, double>> spans;  // of the kept labels
    std::vector<double> kept;
    for (double c : kPriority) {
        if (c < axis.start || c > axis.end) continue;
        // Half the gap goes on each side of a label, so two kept labels stand at least 6 units
        // apart.
        const double half = MeasuringSurface().textWidth(ForestLogTickLabel(c)) / 2 + kGap / 2;
        const double lo = m.x(c) - half, hi = m.x(c) + half;
        // The strict comparisons let spans meet edge to edge: with 1 kept over 280 to 320, a label
        // over 310 to 350 is dropped and one over 320 to 360 stays.
        const bool clear = std::none_of(spans.begin(), spans.end(), [&](const auto& s) {
            return lo < s.second && hi > s.first;
        });
        if (!clear) continue;
        spans.emplace_back(lo, hi);
        kept.push_back(c);
    }
    // Drawing follows the ascending axis table, not the priority order. The exact comparison in
    // find works because both tables hold the same literals.
    for (double c : kForestLogTicks) {
        if (std::find(kept.begin(), kept.end(), c) == kept.end()) continue;
        const int32_t x = m.x(c);
        DrawTextAt(x, bottom - 12, ForestLogTickLabel(c));
        MoveToPoint(x, bottom - 12);
        LineToPoint(x, bottom);
    }
}

void DrawForestLinearTicks(double start, double step, int32_t intervals, const ForestXMapping& m) {
    const GraphState& g = Graph();
    SetTextAlignment(TextAlignment::Centre);
    SelectGraphFont(g.LabelFont);
    QString format;
    MakeTickLabelFormat(step, start, intervals, g.LabelEvery, format);
    const int32_t bottom = g.PlotBottom;
    // A LabelEvery of 0 or less would break the remainder below, so it counts as 1 and every tick
    // is labelled.
    const int32_t every = g.LabelEvery > 0 ? g.LabelEvery : 1;
    for (int32_t j = 0; j <= intervals; ++j) {
        // The formula of ForestXMapping::x without the logarithm, so the mapping must be linear.
        // With start -1, step 0.5, range 2, width 400 and x0 300, tick 1 lies at -0.5 / 2 * 400 +
        // 300 = 200.
        const int32_t x = RoundPosition((step * j + start) / m.range * m.width + m.x0);
        // Typed limits inside the scale leave its outer ticks beyond the axis.
        if (x < g.PlotLeft || x > g.PlotLeft + g.PlotWidth) continue;
        if (j % every != 0) {
            MoveToPoint(x, bottom - 7);
            LineToPoint(x, bottom);
            continue;
        }
        const QString label = FormatTickLabel(TickValue(start, step, j), format);
        QString plain = label;
        plain.replace(platform::runtime::DecimalSymbol(), QStringLiteral("."));
        // Val reads only a period as the decimal sign, hence the replacement above. Testing the
        // text rather than the value also catches a tick that the format rounds to 0.
        if (platform::runtime::Val(plain) == 0) continue;
        DrawTextAt(x, bottom - 12, label);
        MoveToPoint(x, bottom - 12);
        LineToPoint(x, bottom);
    }
}

void DrawForestZeroLine(int32_t x0, int32_t yTop) {
    const GraphState& g = Graph();
    if (x0 < g.PlotLeft || x0 > g.PlotLeft + g.PlotWidth) return;
    const FrameClipPause whole;
    SelectSeriesPen(10, true);
    MoveToPoint(x0, yTop);
    LineToPoint(x0, g.PlotBottom - 12);
    SetTextAlignment(TextAlignment::Centre);
    SelectGraphFont(g.LabelFont);
    DrawTextAt(x0, g.PlotBottom - 12, QStringLiteral("  0  "));
}

bool InsertAnalysisPlot(QWidget* target) {
    if (!target) target = report::OutputReportEditor();
    if (!target) return false;
    const GraphState& g = Graph();
    report::InsertGraphInReport(target, false, g.CanvasWidth, g.CanvasHeight);
    return true;
}

}  // namespace korvane::graphics
