// survival_plots_window.cpp: the Kaplan-Meier graphs with the graph kit.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/survival/survival_plots_window.h"

#include <cmath>

#include "graphics/axis_scaling.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_state.h"
#include "numeric/numlib_routines.h"
#include "report/report_output.h"
#include "report/rtf_escape.h"
#include "reporteditor/rich_text_editor.h"

namespace korvane::analyses::survival {

namespace {

// Turns product-limit tables into step-curve graphs, one after another in the order of kGraphs.
// For each graph DrawSurvivalPlots passes the distinct times of the groups through PointOf, which
// transforms or drops them, and pools the limits so that one pair of axes holds all groups. The
// index i links kGraphs, PointOf and NothingToDraw, so the three must keep the same order. A graph
// left without points becomes a line of text from AppendNote. Scale and drawing state are shared
// with the graphics module, so the axes must be drawn before positions are mapped.
struct PlotPoint {
    double x = 0, y = 0;
    int32_t k = 0;  // the distinct time it came from
};

struct GraphLayout {
    const char* title;
    const char* xTitle;
    const char* yTitle;
    // Whether the curve starts at the X scale start (at y = startY) or at its first point.
    bool fromScaleStart;
    // Read only when fromScaleStart is set: survival starts at 1 and cumulative hazard at 0, their
    // values before the first event.
    double startY;
};

constexpr GraphLayout kGraphs[5] = {
    {"Survival Plot (PL estimates)", "Times", "Survivor", true, 1},
    {"Hazard Plot", "Times", "Hazard", true, 0},
    {"Log Hazard Plot", "Log Times", "Log Hazard", false, 0},
    {"Lognormal Survival Plot", "Log Times", "Z (Survivor)", false, 0},
    {"Hazard Rate Plot", "Times", "Hazard / Time", false, 0},
};

// The point of distinct time k in graph i, or false where it cannot be placed.
bool PointOf(int i, const ProductLimitTable& tb, int32_t k, PlotPoint& p) {
    const double t = tb.t[size_t(k)], S = tb.S[size_t(k)], H = tb.H[size_t(k)];
    p.k = k;
    switch (i) {
        case 0:
            p = {t, S, k};
            return true;
        case 1:
            // MissingValue stands for an infinite cumulative hazard, which has no place on the
            // axis.
            if (H == MissingValue) return false;
            p = {t, H, k};
            return true;
        case 2:
            // Both logarithms need arguments above 0, so times before the first event, where H is
            // still 0, are dropped.
            if (H == MissingValue || t <= 0 || H <= 0) return false;
            p = {std::log(t), std::log(H), k};
            return true;
        case 3: {
            // The normal quantile is finite only strictly between 0 and 1; the negated form also
            // drops an S that is not a number.
            if (t <= 0 || !(S > 0 && S < 1)) return false;
            int32_t fault = 0;
            const double q = numeric::lib::GAUINV(&S, &fault);
            if (fault != 0) return false;
            p = {std::log(t), q, k};
            return true;
        }
        default:
            if (H == MissingValue || t == 0) return false;
            p = {t, H / t, k};
            return true;
    }
}

// Why graph i has no point in any group.
QString NothingToDraw(int i, const std::vector<ProductLimitTable>& tables) {
    bool times = false, events = false;
    for (const ProductLimitTable& tb : tables)
        for (int32_t k = 1; k <= tb.K; ++k) {
            times = true;
            events = events || tb.d[size_t(k)] > 0;
        }
    // The general causes come first, since the texts in the switch assume that times and events
    // exist. Graph 0 accepts any time as a point, so it can only end here.
    if (!times) return QStringLiteral("there are no survival times.");
    if (!events) return QStringLiteral("there are no events.");
    switch (i) {
        case 1:
            return QStringLiteral("the cumulative hazard is infinite at every time.");
        case 2:
            return QStringLiteral("no time above 0 has a finite cumulative hazard above 0.");
        case 3:
            return QStringLiteral("no time above 0 has a survival estimate between 0 and 1.");
        default:
            return QStringLiteral("no time other than 0 has a finite cumulative hazard.");
    }
}

// One line at the end of the report in place of a graph, in the font of the report's text.
void AppendNote(QWidget* report, const QString& note) {
    auto* editor = qobject_cast<reporteditor::RichTextEditor*>(report);
    // A null or different widget gets no note.
    if (!editor) return;
    QString rtf = QStringLiteral(
                      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                      "\\pard\\plain\\f0\\fs20 ") +
                  report::RtfEscape(note) + QStringLiteral("\\par\\par }");
    QString none;
    editor->CursorEnd();
    report::StartResultParagraph(editor);
    editor->InsertStringRTF(rtf, none);
    editor->CursorEnd();
}

}  // namespace

void DrawSurvivalPlots(const std::vector<ProductLimitTable>& tables,
                       const std::vector<QString>& labels, bool ticks, bool markers,
                       QWidget* report) {
    const int32_t G = int32_t(tables.size());
    for (int i = 0; i < 5; ++i) {
        const GraphLayout& graph = kGraphs[i];
        std::vector<std::vector<PlotPoint>> points(static_cast<size_t>(G));
        // The limits start reversed so that the first point replaces all four, which needs
        // MissingValue to be larger than any coordinate.
        double xMin = MissingValue, yMin = MissingValue;
        double xMax = -MissingValue, yMax = -MissingValue;
        bool any = false;
        for (int32_t g = 0; g < G; ++g)
            for (int32_t k = 1; k <= tables[size_t(g)].K; ++k) {
                PlotPoint p;
                // A dropped time leaves no gap: the curve steps from the last kept point to the
                // next.
                if (!PointOf(i, tables[size_t(g)], k, p)) continue;
                points[size_t(g)].push_back(p);
                any = true;
                xMin = std::min(xMin, p.x);
                xMax = std::max(xMax, p.x);
                yMin = std::min(yMin, p.y);
                yMax = std::max(yMax, p.y);
            }
        // Axes with no data to span would be scaled from the empty limits: the graph is left
        // out and the report says why.
        if (!any) {
            AppendNote(report, QString::fromLatin1(graph.title) + QStringLiteral(" not drawn: ") +
                                   NothingToDraw(i, tables));
            continue;
        }
        if (!graphics::OpenCloseGraphMetafile(true)) return;
        graphics::AxisScale& s = graphics::Scale();
        s.XDataMin = xMin;
        s.XDataMax = xMax;
        s.YDataMin = i == 0 ? 0 : yMin;
        s.YDataMax = i == 0 ? 1 : yMax;
        int32_t axisMode = 3;
        graphics::DrawAxes(true, QString::fromLatin1(graph.title), axisMode, 0);
        graphics::GraphState& gs = graphics::Graph();
        const double xr = s.XScaleEnd - s.XScaleStart, yr = s.YScaleEnd - s.YScaleStart;
        // x0 and y0 are the positions of data value 0, which may lie outside the plot. With a
        // scale from 10 to 60, PlotLeft 100 and PlotWidth 500, x0 is 100 - 10 / 50 * 500 = 0, so
        // mapX(10) gives 100 and mapX(60) gives 600.
        const int32_t x0 = graphics::RoundPosition(gs.PlotLeft - s.XScaleStart / xr * gs.PlotWidth);
        const int32_t y0 =
            graphics::RoundPosition(gs.PlotBottom - s.YScaleStart / yr * gs.PlotHeight);
        auto mapX = [&](double x) { return graphics::RoundPosition(x / xr * gs.PlotWidth + x0); };
        auto mapY = [&](double y) { return graphics::RoundPosition(y / yr * gs.PlotHeight + y0); };
        graphics::DrawYAxisTitle(QString::fromLatin1(graph.yTitle), G);
        graphics::DrawXAxisTitle(QString::fromLatin1(graph.xTitle));
        if (G > 1) {
            graphics::SetTextAlignment(graphics::TextAlignment::Left);
            for (int32_t g = 1; g <= G; ++g) {
                // Nine styles are used in turn, so group 10 looks like group 1.
                const int32_t style = (g - 1) % 9;
                // Y positions grow upwards, so the legend runs down from the top of the plot: with
                // font size 12, group 1 sits 24 below it and group 2 sits 48.
                const int32_t yg = graphics::RoundPosition(gs.PlotBottom + gs.PlotHeight -
                                                           2.0 * gs.LabelFont.Size * g);
                if (markers) {
                    graphics::DrawPlotSymbol(12, yg - 22, 6, style);
                } else {
                    graphics::SelectGraphPen(gs.SeriesStyles[size_t(style)], true);
                    graphics::MoveToPoint(10, yg - 18);
                    graphics::LineToPoint(20, yg - 18);
                    graphics::LineToPoint(20, yg - 28);
                }
                graphics::DrawTextAt(24, yg - 10,
                                     size_t(g - 1) < labels.size() ? labels[size_t(g - 1)] : "");
            }
        }
        for (int32_t g = 1; g <= G; ++g) {
            const std::vector<PlotPoint>& pts = points[size_t(g - 1)];
            const ProductLimitTable& tb = tables[size_t(g - 1)];
            const int32_t style = (g - 1) % 9;
            // pts.front() below needs at least one point.
            if (pts.empty()) continue;
            graphics::SelectGraphPen(gs.SeriesStyles[size_t(style)], true);
            int32_t px = 0, py = 0;
            if (graph.fromScaleStart) {
                px = mapX(s.XScaleStart);
                py = mapY(graph.startY);
            } else {
                px = mapX(pts.front().x);
                py = mapY(pts.front().y);
            }
            graphics::MoveToPoint(px, py);
            for (const PlotPoint& p : pts) {
                const int32_t x = mapX(p.x), y = mapY(p.y);
                const int32_t d = tb.d[size_t(p.k)];
                // d counts the events at the point's time; a time without events gets a tick 7
                // units upwards.
                if (d == 0 && ticks) {
                    graphics::MoveToPoint(x, y);
                    graphics::LineToPoint(x, y + 7);
                }
                if (d != 0 && markers) graphics::DrawPlotSymbol(x, y, 6, style);
                // A tick has moved the pen, so it returns to the end of the last step. The line
                // then runs level to the new x before it changes height: from (10, 1) to (20, 0.8)
                // it stays at 1 until 20 and drops there.
                graphics::MoveToPoint(px, py);
                graphics::LineToPoint(x, py);
                graphics::LineToPoint(x, y);
                px = x;
                py = y;
            }
        }
        graphics::OpenCloseGraphMetafile(false);
        // The metafile is closed before it is inserted; without a report the graph is drawn but
        // inserted nowhere.
        if (report) report::InsertGraphInReport(report, false, gs.CanvasWidth, gs.CanvasHeight);
    }
}

}  // namespace korvane::analyses::survival
