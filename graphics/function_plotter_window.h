// function_plotter_window.h: the "Plot Function" window: a formula in VX plotted over equally
// spaced X values in the chart control, copied as a picture into a report and, on request,
// as two columns into a worksheet.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace korvane::platform::chart {
class ChartView;
}

namespace korvane::graphics {

class FunctionPlotterWindow : public QDialog {
    Q_OBJECT
public:
    explicit FunctionPlotterWindow(QWidget* parent = nullptr);
    ~FunctionPlotterWindow() override;

    // Runs when the window is first shown; tests call it directly.
    void Activate();
    // The buttons; Plot also runs on Enter in Func and Steps.
    void Plot();
    void Insert();

    QLineEdit* Func = nullptr;
    QLineEdit* Start = nullptr;
    QLineEdit* Increment = nullptr;
    QLineEdit* Steps = nullptr;
    QPushButton* PlotButton = nullptr;
    QPushButton* Copy = nullptr;
    QPushButton* Help = nullptr;
    QPushButton* Cancel = nullptr;
    QCheckBox* Check1 = nullptr;
    platform::chart::ChartView* ch = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Load();
    void Refuse(const QString& message, QLineEdit* focus);
    void WriteWorksheetColumns(int32_t points);
    void FinishInsert();

    bool activated_ = false;
    bool calculating_ = false;  // an Insert set the calculation flag; closing clears it
};

// Registers the window with the calculator launchers ("PlotFunc").
void RegisterFunctionPlotterWindow();

}  // namespace korvane::graphics
