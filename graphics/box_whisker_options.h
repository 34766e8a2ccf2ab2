// box_whisker_options.h: the "Box & whisker plotting options" dialog: the graph's title, the
// series labels, outlier gates or per-series fences, and the kind of box.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "graphics/graph_option_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korvane::graphics {

class BoxWhiskerOptionsForm final : public GraphOptionDialog {
    Q_OBJECT
public:
    BoxWhiskerOptionsForm();

    QLineEdit* title;
    SeriesLabelList* series;
    QLineEdit* gatel;
    QLineEdit* gater;
    QLabel* msg;
    QCheckBox* fences;
    std::array<QRadioButton*, 3> plot{};
    QPushButton* OK;
    QPushButton* Cancel;
    QPushButton* Help;

    void PressOk() override;
    void PressCancel() override;
    // The close box and Escape answer as Cancel.
    void reject() override;

protected:
    bool AcceptOk() override;
};

struct BoxWhiskerChoice {
    QString title;         // without blanks around it
    double lowerGate = 0;  // MissingValue: no gate
    double upperGate = 0;
    bool fences = false;
    int32_t plotType = 1;  // 1 median and quartiles, 2 mean and SD, 3 mean and confidence interval
};

// The plot's use of the dialog: title from the workbook window's caption, one grid row per
// column title, the range of the data in the message. True after OK, with columnTitles
// replaced by the rows (blanks around removed) and choice filled; False after Cancel with
// nothing changed.
bool ShowBoxWhiskerOptions(const QString& workbookCaption, QStringList& columnTitles,
                           double smallest, double largest, BoxWhiskerChoice& choice);

}  // namespace korvane::graphics
