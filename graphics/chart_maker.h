// chart_maker.h: what the chart maker builds from worksheet columns: the Y and X value tables,
// the category labels, the chart type and the chart control loaded from them; and the layout
// of the chart maker window when it is resized.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace korvane::platform::chart {
class ChartControl;
}

namespace korvane::graphics {

// One selected column: its title and its values in rows 1..N.
struct ChartColumn {
    QString title;
    std::vector<double> values;
};

// A table (point 0..points-1, series 0..series-1); every cell starts without a value.
struct ChartValueTable {
    int32_t points = 0;
    int32_t series = 0;
    std::vector<double> cells;  // [point * series + s]
    QStringList titles;

    double at(int32_t point, int32_t s) const;
};

// Series s takes the first values of column s, at most points of them; the rest of the
// table stays without a value.
ChartValueTable BuildChartValueTable(const std::vector<ChartColumn>& columns, int32_t points);

// The labels from the selected cells' texts: a first row above exactly points + 1 rows is
// the column's title and is skipped.
QStringList ChartCategoryLabels(const QStringList& cellTexts, int32_t points);

// The chart type and settings the chart maker chooses.
struct ChartKind {
    int32_t type = 0;         // 0: the control's own
    bool markers = false;     // member 56
    bool legend = false;      // member 78
    bool axisTitles = false;  // the X and Y titles on the axes
};
ChartKind ChooseChartKind(int32_t ySeries, int32_t xSeries, int32_t points);

// Loads the control: the X values (shared by every Y series when there is one X series as
// long as the Y series), the Y values, the labels, the legends, the type and the settings.
// xValues has no series when no X series was chosen.
void LoadChartControl(platform::chart::ChartControl& chart, const ChartValueTable& yValues,
                      const ChartValueTable& xValues, const QStringList& labels);

// Twips. The chart control's rectangle and the buttons' left edges after a resize.
struct ChartMakerGeometry {
    QRect chart;
    int insertLeft = 0;
    int helpLeft = 0;
    int closeLeft = 0;
};
// Nothing changes for a minimised window; a height or width of 100 twips or less keeps the
// control's old one while the buttons still follow the right edge.
ChartMakerGeometry ChartMakerLayout(const ChartMakerGeometry& current, int windowWidth,
                                    int windowHeight, int insertWidth, int helpWidth,
                                    int closeWidth, bool minimised);

}  // namespace korvane::graphics
