// report_defaults.h: the dialog "Default Page Settings for Reports", in which the margins and
// indents of new reports are edited in the system's unit.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace korvane::report {

class ReportDefaults final : public QDialog {
    Q_OBJECT
public:
    explicit ReportDefaults(QWidget* parent = nullptr);

    QLineEdit* TopMargin;
    QLineEdit* BottomMargin;
    QLineEdit* LeftMargin;
    QLineEdit* RightMargin;
    QLineEdit* LeftIndent;
    QLineEdit* HangingIndent;
    QLineEdit* RightIndent;
    QLabel* units;

    // OK: each value from its box (text that is no number gives 0), then the settings file is
    // written at once.
    void Ok();
};

// A typed length: the leading number, with the regional decimal symbol or a point; 0 when
// the text does not begin with one.
float ParsePageLength(const QString& text);

// Shows the dialog modally over the main window.
void ShowReportDefaults(int32_t helpContext);

}  // namespace korvane::report
