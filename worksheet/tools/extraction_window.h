// extraction_window.h: the Extract window: the DATA values of the rows that a rule in the
// identifiers V1 .. V9 picks, counted or written into a new column.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane::worksheet::tools {

// Asks for the DATA column and the identifiers and shows the window over them.
void LaunchVariableExtraction(int32_t helpContext);

// Remembered for the program run: the last state of "Keep row positions".
bool& KeepRowPositionsChoice();

class ExtractionForm final : public QDialog {
    Q_OBJECT
public:
    ExtractionForm(QString dataTitle, std::vector<double> data, std::vector<QString> idTitles,
                   std::vector<std::vector<double>> ids, int32_t firstRow, int32_t helpContext,
                   QWidget* owner = nullptr);
    QLineEdit* expression() const { return expression_; }
    QCheckBox* rowsIntact() const { return rowsIntact_; }
    QLabel* msg() const { return msg_; }
    QLabel* idList() const { return idList_; }
    QPushButton* extractButton() const { return extract_; }
    QPushButton* countButton() const { return count_; }

    // count: only count the matches. An extraction hides the window.
    void extract(bool count);
    // Whether an extraction hid the window since the last call (it is then shown again).
    bool takeShowAgain();

private:
    void Refuse(const QString& text, const QString& reset);
    void ShowMessage(const QString& text);

    QString dataTitle_;
    std::vector<double> data_;
    std::vector<QString> idTitles_;
    std::vector<std::vector<double>> ids_;
    int32_t firstRow_;
    int32_t help_;
    QLabel* idList_;
    QLineEdit* expression_;
    QCheckBox* rowsIntact_;
    QLabel* msg_;
    QPushButton* extract_;
    QPushButton* count_;
    bool showAgain_ = false;
};

}  // namespace korvane::worksheet::tools
