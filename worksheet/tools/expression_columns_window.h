// expression_columns_window.h: Apply Function (a column computed from V1 .. V9) and Fill
// Series (a recurrence in VX), with the Fill Series dialog.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace korvane::worksheet::tools {

void RunApplyFunction();
void RunFillSeries();

// The last expression accepted by Apply Function (upper-cased), its prompt's default; the
// variable-extraction window shares it. Kept for the program run.
QString& LastExpressionText();

// "Fill Series": length, start value, formula in VX and title. OK hides it with Tag "OK";
// Cancel, Esc and the close box hide it with Tag "Cancel", keeping what was typed.
class FillSeriesForm final : public QDialog {
    Q_OBJECT
public:
    explicit FillSeriesForm(QWidget* owner = nullptr);
    QLineEdit* length() const { return length_; }
    QLineEdit* startval() const { return start_; }
    QLineEdit* formula() const { return formula_; }
    QLineEdit* title() const { return title_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QString Tag() const { return tag_; }

    void reject() override;

private:
    QLineEdit* length_;
    QLineEdit* start_;
    QLineEdit* formula_;
    QLineEdit* title_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QString tag_;
};

}  // namespace korvane::worksheet::tools
