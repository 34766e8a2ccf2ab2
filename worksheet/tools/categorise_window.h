// categorise_window.h: Categorise: one numeric column coded 1, 2, 3 ... by cut-offs chosen in
// the Grouper dialog, with the key of labels and counts on request.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace korvane::worksheet::tools {

void RunCategorise();

// "Categorise data into groups": the column's summary, the grouping schemes, and the editable
// table of categories and counts. OK hides it with Tag "OK" (an edited table is re-calculated
// first, so that the codes are those of the table); Cancel and Esc with "Cancel"; the close
// box leaves the Tag empty.
class GrouperForm final : public QDialog {
    Q_OBJECT
public:
    // values[1..] of the column, MissingValue for a row without a number.
    GrouperForm(const std::vector<double>& values, const QString& columnTitle,
                QWidget* owner = nullptr);
    ~GrouperForm() override;

    QTableWidget* inp() const { return grid_; }
    QPlainTextEdit* describe() const { return describe_; }
    QRadioButton* gpopt(int index) const { return options_[size_t(index)]; }
    QLineEdit* startmin() const { return start_; }
    QLineEdit* interval() const { return step_; }
    QLineEdit* steps() const { return count_; }
    QPushButton* groupit() const { return groupit_; }
    QPushButton* recalc() const { return recalc_; }
    QCheckBox* key() const { return key_; }
    QLineEdit* title() const { return title_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QString Tag() const { return tag_; }
    void setHelpContext(int32_t context) { help_ = context; }

    // Codes of the last table filled: [1..N], MissingValue for a missing value.
    const std::vector<double>& codes() const { return codes_; }
    // The rows of the table in use (its last row holding a label or a count).
    int32_t lastUsedRow() const;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void describeColumn();
    void regroup();
    // False when a row's cut-off is no number: the user has been told, the table stays.
    bool recalculate();
    void fillTable(const std::vector<double>& cutoffs);
    void finish(const QString& tag, int result);

    std::vector<double> values_;
    std::vector<double> sorted_;  // the valid values ascending
    QString columnTitle_;
    std::vector<double> codes_;
    QTableWidget* grid_;
    QPlainTextEdit* describe_;
    std::vector<QRadioButton*> options_;
    QLineEdit* start_;
    QLineEdit* step_;
    QLineEdit* count_;
    QPushButton* groupit_;
    QPushButton* recalc_;
    QCheckBox* key_;
    QLineEdit* title_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QString tag_;
    int32_t help_ = 0;
    bool activated_ = false;
    bool filling_ = false;
    bool edited_ = false;
};

}  // namespace korvane::worksheet::tools
