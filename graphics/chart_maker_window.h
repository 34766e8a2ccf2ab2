// chart_maker_window.h: the "Chart Maker" window that shows a chart built from worksheet
// columns and copies it into a report, and the chart maker command that fills it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>

class QPushButton;

namespace korvane::platform::chart {
class ChartView;
}

namespace korvane::graphics {

class ChartMakerWindow : public QDialog {
    Q_OBJECT
public:
    explicit ChartMakerWindow(QWidget* parent = nullptr);
    ~ChartMakerWindow() override;

    // The "&Insert" button.
    void Insert();

    platform::chart::ChartView* ch = nullptr;
    QPushButton* Copy = nullptr;
    QPushButton* btHelp = nullptr;
    QPushButton* btcancelitb = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FinishInsert();
    bool calculating_ = false;
};

// The Graphics > "&Chart Maker" command: Y series, optional X series and category labels
// from the current workbook, then the window, modal.
void LaunchChartMaker(int32_t helpContext);

// For tests: runs in place of the modal show of the filled window; empty: the modal show.
void SetChartMakerShowHook(std::function<void(ChartMakerWindow&)> hook);

}  // namespace korvane::graphics
