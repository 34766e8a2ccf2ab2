// chart_view.h: the widget that shows a chart control's drawing.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include "platform/chart/chart_control.h"

namespace korvane::platform::chart {

// Shows its chart by playing the chart's metafile, so the screen shows what is exported.
class ChartView : public QWidget {
    Q_OBJECT
public:
    explicit ChartView(QWidget* parent = nullptr);
    ~ChartView() override;

    ChartControl& chart() { return chart_; }
    const ChartControl& chart() const { return chart_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChartControl chart_;
};

}  // namespace korvane::platform::chart
