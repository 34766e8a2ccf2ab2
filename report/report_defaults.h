// report_defaults.h: the dialog "Default Page Settings for Reports", in which the margins and
// indents of new reports are edited in the system's unit.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <optional>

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

    // OK: each value from its box, then the settings file is written at once. A box that
    // holds no number or a length below 0, or margins or indents that leave a new report's page
    // less than 1 cm for text, are refused, saying why, and the dialog stays open.
    void Ok();
    // Why OK would refuse the boxes (the box named takes the focus); empty when it would not.
    QString Problem();
};

// A typed length: the leading number, with the regional decimal symbol or a point; 0 when
// the text does not begin with one.
float ParsePageLength(const QString& text);

// The length a box holds, nullopt when its text is no number (a point or the regional decimal
// symbol, no grouping).
std::optional<float> ReadPageLength(const QString& text);

// Shows the dialog modally over the main window.
void ShowReportDefaults(int32_t helpContext);

}  // namespace korvane::report
