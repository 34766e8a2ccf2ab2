// scale_limits_dialog.h: the "Scale Limits" dialog that lets the user replace a graph's axis
// limits before it is drawn, with a preview of the resulting tick labels.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "graphics/graph_option_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace korvane::graphics {

class ScaleForm final : public GraphOptionDialog {
    Q_OBJECT
public:
    ScaleForm();

    QCheckBox* ScalAgain;
    QPushButton* Calc;
    QLabel* Label1;  // "Y (vertical) axis:"
    QLabel* Label2;
    QLineEdit* Text1;  // Y upper
    QLabel* Label3;
    QLineEdit* Text2;  // Y lower
    QLabel* Label7;
    QListWidget* List2;  // Y preview
    QLabel* Label4;      // "X (horizontal) axis:"
    QLabel* Label5;
    QLineEdit* Text3;  // X upper
    QLabel* Label6;
    QLineEdit* Text4;  // X lower
    QLabel* Label8;
    QListWidget* List1;  // X preview

    // The check box was clicked while the form was up: the option is stored at unload.
    bool Changed() const { return changed_; }
    QStringList PreviewY() const;
    QStringList PreviewX() const;

    void PressOk() override;
    void PressCancel() override;

private:
    // Each asked axis needs two numbers, the upper above the lower; otherwise a message names
    // the limit, its box takes the focus and the form stays up.
    bool limitsAccepted();
    void preview(QLineEdit* upper, QLineEdit* lower, QListWidget* list);
    bool changed_ = false;
};

// When "Request scale limits for each graph" is on, asks for the limits of the axes asked
// for, showing the current ones; after OK they are replaced by the typed numbers, which OK
// accepts only as numbers with each upper limit above its lower one. Otherwise nothing
// happens.
void RequestScaleLimits(double& xMin, double& xMax, double& yMin, double& yMax, bool askX,
                        bool askY);

}  // namespace korvane::graphics
