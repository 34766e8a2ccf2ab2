// date_intervals_window.h: Date & Time Intervals: a column of dates or times turned into the
// intervals from a reference date or time, in the unit chosen in the Dates dialog.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korvane::worksheet::tools {

void RunDateIntervals(int32_t help);

// "Time and Date Intervals": the reference and the unit. OK hides it with the unit code as
// Tag, once the reference reads as a date, a time or both (else it is refused and the dialog
// stays); Cancel, Esc and the close box with "Cancel".
class DatesForm final : public QDialog {
    Q_OBJECT
public:
    explicit DatesForm(QWidget* owner = nullptr);
    QLineEdit* Text1() const { return reference_; }
    QRadioButton* Option1(int index) const { return options_[size_t(index)]; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QString Tag() const { return tag_; }
    void setHelpContext(int32_t context) { help_ = context; }
    // The reference as read on OK, written back in the locale's form, and its serial number.
    QString referenceText() const { return referenceText_; }
    double reference() const { return referenceSerial_; }

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void accept() override;

    QLineEdit* reference_;
    std::vector<QRadioButton*> options_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QString tag_;
    QString referenceText_;
    double referenceSerial_ = 0;
    int32_t help_ = 0;
};

}  // namespace korvane::worksheet::tools
