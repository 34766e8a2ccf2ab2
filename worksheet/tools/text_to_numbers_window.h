// text_to_numbers_window.h: Text to Numbers: the entries of columns replaced by numeric codes,
// 1, 2, 3 ... in order of first appearance or codes typed in the dialog.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace korvane::worksheet::tools {

void RunTextToNumbers();

// "Convert Text to Numbers": the distinct entries and their codes. OK hides it with Tag
// "OK"; Cancel and Esc with "Cancel"; the close box leaves the Tag empty (the proposed codes
// stand).
class TextNumForm final : public QDialog {
    Q_OBJECT
public:
    explicit TextNumForm(QWidget* owner = nullptr);
    QTableWidget* inp() const { return grid_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QString Tag() const { return tag_; }

private:
    QTableWidget* grid_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QString tag_;
};

}  // namespace korvane::worksheet::tools
