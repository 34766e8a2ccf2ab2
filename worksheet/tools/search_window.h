// search_window.h: the Search & Replace window over the selected cells: Count, Replace and
// Delete (single cells or whole rows of the selection), with the choices remembered for the
// program run.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korvane::worksheet::tools {

enum class SearchMode : int32_t;
struct SearchCriterion;

// Asks for the cells to search and shows the window over them.
void LaunchWorksheetSearch(int32_t helpContext);

// Remembered from one opening of the window to the next, for the program run only.
struct SearchSettings {
    QString SearchText;
    QString ReplaceText;
    int32_t ComparisonIndex = 0;
    int32_t ModeIndex = 0;  // 0 Text, 1 Numerical
};
SearchSettings& searchSettings();

class SearchForm final : public QDialog {
    Q_OBJECT
public:
    explicit SearchForm(int32_t helpContext, QWidget* owner = nullptr);
    QRadioButton* comparison(int i) const { return comparison_.at(size_t(i)); }
    QRadioButton* mode(int i) const { return mode_.at(size_t(i)); }
    QLineEdit* searchFor() const { return value_; }
    QLineEdit* replaceWith() const { return replace_; }
    QLabel* countLabel() const { return count_; }
    QPushButton* countButton() const { return countButton_; }
    QPushButton* replaceButton() const { return replaceButton_; }
    QPushButton* deleteButton() const { return deleteButton_; }

    void Count();
    // index 0 Replace, 1 Delete.
    void Replace(int index);

protected:
    void done(int result) override;

private:
    int32_t ComparisonIndex() const;
    bool Numerical() const;
    // A criterion the window refuses is shown in the count line, with a beep.
    bool BuildCriterion(SearchMode mode, SearchCriterion& criterion);

    std::array<QRadioButton*, 7> comparison_{};
    std::array<QRadioButton*, 2> mode_{};
    QLineEdit* value_;
    QLineEdit* replace_;
    QLabel* count_;
    QPushButton* countButton_;
    QPushButton* replaceButton_;
    QPushButton* deleteButton_;
    int32_t help_;
};

}  // namespace korvane::worksheet::tools
