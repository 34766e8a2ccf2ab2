// chart_maker.cpp: the chart maker's tables, labels, chart type and window layout.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/chart_maker.h"

#include <algorithm>
#include <cmath>

#include "platform/chart/chart_control.h"

namespace korvane::graphics {

namespace chart = platform::chart;

namespace {
// Arranges worksheet columns as a table of points by series, loads it into a chart control and
// works out where the chart and buttons go in the window. BuildChartValueTable makes separate
// tables for Y and X; LoadChartControl reads both through ChartValueTable::at and lets
// ChooseChartKind pick the chart from their counts. ChartMakerLayout is independent of the data
// and works from sizes alone.
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }
}  // namespace

// Cells are stored point by point, with the series side by side: with 3 series, point 2 of series
// 1 is cell 2 * 3 + 1 = 7. An index out of range reads as kNoValue.
double ChartValueTable::at(int32_t point, int32_t s) const {
    if (point < 0 || s < 0 || point >= points || s >= series) return chart::kNoValue;
    return cells[size_t(point) * size_t(series) + size_t(s)];
}

ChartValueTable BuildChartValueTable(const std::vector<ChartColumn>& columns, int32_t points) {
    ChartValueTable t;
    t.points = std::max(points, 0);
    t.series = static_cast<int32_t>(columns.size());
    // Filled with kNoValue first, so a column shorter than the table leaves its remaining points
    // marked as having no value.
    t.cells.assign(size_t(t.points) * size_t(t.series), chart::kNoValue);
    for (int32_t s = 0; s < t.series; ++s) {
        const ChartColumn& c = columns[size_t(s)];
        t.titles << c.title;
        // A column longer than the table gives only the points the table has.
        const int32_t n = std::min<int32_t>(t.points, static_cast<int32_t>(c.values.size()));
        for (int32_t p = 0; p < n; ++p)
            t.cells[size_t(p) * size_t(t.series) + size_t(s)] = c.values[size_t(p)];
    }
    return t;
}

QStringList ChartCategoryLabels(const QStringList& cellTexts, int32_t points) {
    // One text more than there are points means the first is a heading, so 6 texts for 5 points
    // lose the first. Other lengths pass through unchanged.
    if (cellTexts.size() == points + 1) return cellTexts.mid(1);
    return cellTexts;
}

// A lone Y series of 20 or more points without X gets neither bars nor markers; it falls to the
// last branch with several series and only turns the legend on.
ChartKind ChooseChartKind(int32_t ySeries, int32_t xSeries, int32_t points) {
    ChartKind k;
    if (ySeries == 1 && xSeries == 0 && points < 20) {
        k.type = chart::kChartBars;
        k.markers = true;
    } else if (ySeries == 1 && xSeries == 1) {
        k.type = chart::kChartXY;
        k.axisTitles = true;
    } else {
        k.legend = true;
    }
    return k;
}

void LoadChartControl(chart::ChartControl& c, const ChartValueTable& y, const ChartValueTable& x,
                      const QStringList& labels) {
    const int32_t S = y.series, P = y.points, XS = x.series, XP = x.points;
    if (XS > 0) {
        // One X series as long as the Y series serves every Y series; the block then holds
        // a row for each of them so the shared values land inside it.
        const bool shared = XS == 1 && S > 1 && XP == P;
        // The block must be opened with its final row count: 3 Y series sharing one X series need
        // 3 rows, though x holds only one.
        c.OpenData(chart::kXValueBlock, shared ? S : XS, XP);
        for (int32_t s = 0; s < XS; ++s)
            for (int32_t p = 0; p < XP; ++p) c.SetXValue(s, p, x.at(p, s));
        if (shared)
            for (int32_t s = 1; s < S; ++s)
                for (int32_t p = 0; p < XP; ++p) c.SetXValue(s, p, x.at(p, 0));
        c.CloseData(chart::kXValueBlock);
    }
    c.OpenData(chart::kValueBlock, S, P);
    for (int32_t s = 0; s < S; ++s)
        for (int32_t p = 0; p < P; ++p) c.SetValue(s, p, y.at(p, s));
    c.CloseData(chart::kValueBlock);
    for (int32_t k = 0; k < labels.size(); ++k)
        c.SetAxisLabel(chart::ChartAxis::Horizontal, k, labels[k]);
    for (int32_t s = 0; s < S; ++s) c.SetLegend(s, y.titles.value(s));
    const ChartKind kind = ChooseChartKind(S, XS, P);
    // Type 0 leaves the control's chart type as it is.
    if (kind.type != 0) c.SetChartType(kind.type);
    if (kind.markers) c.SetSetting(56, 1);
    if (kind.axisTitles) {
        c.SetAxisTitle(chart::ChartAxis::Horizontal, x.titles.value(0));
        c.SetAxisTitle(chart::ChartAxis::Vertical, y.titles.value(0));
    }
    if (kind.legend) c.SetSetting(78, 1);
    c.SetSetting(51, 2);
    c.SetSetting(75, 1);
    c.SetAxisSetting(chart::ChartAxis::Horizontal, 0);
    c.SetAxisSetting(chart::ChartAxis::Vertical, 0);
    // Comes last, once data, labels and settings are all in place.
    c.Refresh();
}

ChartMakerGeometry ChartMakerLayout(const ChartMakerGeometry& current, int windowWidth,
                                    int windowHeight, int insertWidth, int helpWidth,
                                    int closeWidth, bool minimised) {
    // Starting from the current geometry keeps whatever is not recomputed, including a chart
    // height or width whose new value would be 100 or less. A minimised window changes nothing.
    ChartMakerGeometry g = current;
    if (minimised) return g;
    const int L = current.chart.left();
    const int h = Round(windowHeight - current.chart.top() - 4.0 * L);
    if (h > 100) g.chart.setHeight(h);
    const int w = Round(windowWidth - 2.8 * L);
    if (w > 100) g.chart.setWidth(w);
    // The chart's left margin is the unit for all spacing. With a margin of 10, a window 800 wide
    // and buttons of 80 (close), 80 (help) and 100 (insert), gap is 30 and the left edges are 690,
    // 595 and 480: 15 between buttons and 30 at the right.
    const int gap = Round(3.0 * L);
    g.closeLeft = Round(windowWidth - (closeWidth + gap));
    g.helpLeft = Round(windowWidth - (closeWidth + 1.5 * gap + helpWidth));
    g.insertLeft = Round(windowWidth - (closeWidth + 2.0 * gap + helpWidth + insertWidth));
    return g;
}

}  // namespace korvane::graphics
