// chart_options_dialog.h: the "Chart settings" dialog and its four front ends for the ladder,
// spread, XY (error bar and scatter) plots and the control chart.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include "graphics/graph_option_dialog.h"
#include "graphics/graph_option_rules.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korvane::graphics {

class ChartOptionsForm final : public GraphOptionDialog {
    Q_OBJECT
public:
    ChartOptionsForm();

    QLabel* Label1;  // "Title:"
    QLineEdit* title;
    QGroupBox* yaxis;
    QLineEdit* ylabel;
    QRadioButton* opt_ytop;
    QRadioButton* opt_yleft;
    QGroupBox* xaxis;
    QLineEdit* xlabel;
    QRadioButton* opt_xnumber;
    QRadioButton* opt_xdate;
    QCheckBox* autoscale;
    QCheckBox* boxin;
    QCheckBox* join;
    QLabel* Label2;  // "Series labels:"
    SeriesLabelList* series;
    QGroupBox* ccframe;
    std::array<QCheckBox*, 4> chk{};
    QLabel* Label7;  // "Use the first"
    QComboBox* klist;
    QLabel* Label8;  // "observations to calcuate the statistics above"
    QCheckBox* usermeansd;
    QLabel* Label9;
    QLineEdit* mean;
    QLabel* Label10;
    QLineEdit* sd;
    QCheckBox* userlimits;
    QLabel* Label11;
    QLineEdit* lwarn;
    QLabel* Label12;
    QLineEdit* uwarn;
    QLabel* Label13;
    QLineEdit* lcontrol;
    QLabel* Label14;
    QLineEdit* ucontrol;
    QPushButton* OK;
    QPushButton* Cancel;
    QPushButton* Help;

    void PressOk() override;
    void PressCancel() override;
    // The close box and Escape answer as Cancel: the window has no other way out.
    void reject() override;

    // Where a control stands, in twips of the design.
    static QPoint PositionTwips(const QWidget* w);

private:
    void meanSdClicked(bool checked);
    void limitsClicked(bool checked);
};

// Each shows the dialog arranged for its plot, filled from the arguments and the graph flags;
// True after OK with the edits written back, False after Cancel with nothing changed.
// columnTitles: the titles of the selected columns, one grid row each, replaced after OK.
bool ShowLadderPlotOptions(QString& title, QString& yLabel, QStringList& columnTitles);
bool ShowSpreadPlotOptions(QString& title, QString& xLabel, QStringList& columnTitles);
// seriesTitles: the titles of series records 0 .. upper bound - 1 (its size is the upper
// bound); the grid shows and returns them only with two or more. lock keeps BoxIn and Join.
bool ShowXYPlotOptions(QString& title, QString& yLabel, QString& xLabel, QStringList& seriesTitles,
                       bool lock);
bool ShowControlChartOptions(QString& title, QString& yLabel, QString& xLabel,
                             ControlChartValues& values);

}  // namespace korvane::graphics
