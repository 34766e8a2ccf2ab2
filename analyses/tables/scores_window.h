// scores_window.h: Scores, the modal window in which the user types the scores of the row
// (grid column 1) and column (grid column 2) categories of a table.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::platform::grid {
class GridWidget;
class Workbook;
}  // namespace korvane::platform::grid

namespace korvane::analyses::tables {

class ScoresWindow final : public QDialog {
    Q_OBJECT
public:
    explicit ScoresWindow(QWidget* parent = nullptr);
    ~ScoresWindow() override;

    platform::grid::Workbook& grid() { return *book_; }
    platform::grid::GridWidget* inp() const { return inp_; }
    // "OK" or "Cancel" after the buttons; empty after the close box.
    QString Tag() const { return tag_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    platform::grid::Workbook* book_;
    platform::grid::GridWidget* inp_;
    QString tag_;
};

// Fills the grid with the scores (column 1 rows 1..u.size(), column 2 rows 1..v.size()),
// with the column headings when given, shows it modally over owner and reads the scores back
// after OK. False when it was cancelled (scores unchanged).
bool AskTableScores(std::vector<double>& u, std::vector<double>& v, QWidget* owner,
                    const QString& rowHeading = QString(),
                    const QString& columnHeading = QString());

}  // namespace korvane::analyses::tables
