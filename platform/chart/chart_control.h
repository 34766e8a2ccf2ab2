// chart_control.h: the chart control of the chart maker and the function plotter: series of
// values (and optional X values) in data blocks, axis titles and labels, legends and the
// chart type, drawn onto the graph kit's canvas and exported as a Windows metafile.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace korvane::platform::metafile {
class GraphCanvas;
}

namespace korvane::platform::chart {

// A point that holds no value.
inline constexpr double kNoValue = 1E+308;

// Data block kinds.
inline constexpr int32_t kValueBlock = 1;
inline constexpr int32_t kXValueBlock = 6;

// Chart types: lines through the points in order, X-Y lines, bars.
inline constexpr int32_t kChartLines = 1;
inline constexpr int32_t kChartXY = 4;
inline constexpr int32_t kChartBars = 5;

// The metafile format of ExportChart.
inline constexpr int32_t kExportMetafile = 5;

enum class ChartAxis { Horizontal, Vertical };

class ChartControl {
public:
    // Logical size of the drawing and the resolution of exported metafiles.
    static constexpr int kCanvasWidth = 1132;
    static constexpr int kCanvasHeight = 800;
    static constexpr int kUnitsPerInch = 210;

    // Opens a block of series x points cells, every one without a value. A count below 0
    // counts as 0.
    void OpenData(int32_t kind, int32_t series, int32_t points);
    // Ends the block; the chart shows the new values.
    void CloseData(int32_t kind);

    int32_t SeriesCount() const { return series_; }
    int32_t PointCount() const { return points_; }
    int32_t XSeriesCount() const { return xSeries_; }
    int32_t XPointCount() const { return xPoints_; }

    // Cells are numbered from 0. Writing outside the open block is ignored; reading outside
    // it gives kNoValue. The missing value is stored as kNoValue: a point without a value.
    void SetValue(int32_t series, int32_t point, double value);
    double Value(int32_t series, int32_t point) const;
    void SetXValue(int32_t series, int32_t point, double value);
    double XValue(int32_t series, int32_t point) const;

    void SetLegend(int32_t series, const QString& text);
    QString Legend(int32_t series) const;
    void SetAxisTitle(ChartAxis axis, const QString& title);
    QString AxisTitle(ChartAxis axis) const;
    // Category labels of the horizontal axis, label k under point k.
    void SetAxisLabel(ChartAxis axis, int32_t item, const QString& label);
    QString AxisLabel(ChartAxis axis, int32_t item) const;
    // The axis setting the chart maker clears; kept, not drawn differently.
    void SetAxisSetting(ChartAxis axis, int32_t value);

    void SetChartType(int32_t type) {
        type_ = type;
        changed();
    }
    int32_t ChartType() const { return type_; }
    // Display settings by their member numbers (15, 51, 56, 75, 78); kept for the callers,
    // 56 draws point markers and 78 a legend.
    void SetSetting(int32_t member, int32_t value);
    int32_t Setting(int32_t member) const;
    // Redraws after all settings.
    void Refresh() { changed(); }

    // The data grid: column 1 the X values (labelled with the horizontal axis title), column
    // 1 + s series s (its legend, else the vertical axis title); row 1 is the label row.
    QString ColumnLabel(int32_t column, int32_t row) const;
    int32_t RowCount() const { return points_; }

    // Draws the chart over width x height logical units of the canvas (y downwards).
    void Render(metafile::GraphCanvas& canvas, int width = kCanvasWidth,
                int height = kCanvasHeight) const;
    // The chart as standard metafile bytes, without and with the placeable header.
    QByteArray MetafileBytes() const;
    QByteArray PlaceableMetafileBytes() const;
    // Writes the chart to path in the given format (kExportMetafile only); false when the
    // format is unknown or the file could not be written.
    bool ExportChart(int32_t format, const QString& path) const;

    // Called after every change that alters the drawing (the view repaints).
    void SetChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }

private:
    void changed() const {
        if (listener_ && !holding_) listener_();
    }
    double cell(const std::vector<double>& table, int32_t series, int32_t count, int32_t s,
                int32_t p) const;

    int32_t series_ = 0, points_ = 0;
    int32_t xSeries_ = 0, xPoints_ = 0;
    std::vector<double> values_;   // [series * points_ + point]
    std::vector<double> xValues_;  // [series * xPoints_ + point]
    QStringList legends_;
    QString titles_[2];
    QStringList labels_[2];
    int32_t axisSettings_[2] = {0, 0};
    int32_t type_ = kChartLines;
    std::vector<std::pair<int32_t, int32_t>> settings_;
    bool holding_ = false;  // a data block is open
    std::function<void()> listener_;
};

}  // namespace korvane::platform::chart
