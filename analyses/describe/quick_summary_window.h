// quick_summary_window.h: the quick summary of one worksheet column in the "Summary Statistics"
// window, without a report.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <cstdint>

class QPlainTextEdit;
class QPushButton;

namespace korvane::analyses::describe {

inline const QString kQuickSummaryCaption = QStringLiteral("Summary Statistics");

// The modal window SumStats: a fixed-width text table and an OK button; Esc or OK close it.
class SumStats final : public QDialog {
    Q_OBJECT
public:
    SumStats();
    QPlainTextEdit* Text1() const { return text_; }
    QPushButton* Command1() const { return ok_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QPlainTextEdit* text_;
    QPushButton* ok_;
};

// column -1 asks for a selection; a column above 0 describes that column of the current sheet.
void ShowQuickSummary(int32_t column);

}  // namespace korvane::analyses::describe
