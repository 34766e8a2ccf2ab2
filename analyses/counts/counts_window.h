// counts_window.h: the counts calculator window "Analysis": the typed-data tests of the
// chi-square, exact, proportion, rate and miscellaneous sections, laid out and dispatched from
// the tables of counts_layout_window.h, with its result box.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "analyses/counts/counts_layout_window.h"
#include "analyses/frame/result_box_window.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace korvane::platform::grid {
class GridWidget;
class Workbook;
}  // namespace korvane::platform::grid

namespace korvane::analyses::counts {

class CountsWindow final : public ResultBoxWindow {
    Q_OBJECT
public:
    CountsWindow();
    ~CountsWindow() override;

    QLineEdit* Value(int i) const { return values_.at(size_t(i)); }
    QLabel* Label(int i) const { return labels_.at(size_t(i)); }
    QComboBox* Conf() const { return conf_; }
    QLineEdit* Con(int i) const { return con_.at(size_t(i)); }
    QLabel* Conlab(int i) const { return conlab_.at(size_t(i)); }
    QCheckBox* Opt() const { return opt_; }
    QComboBox* Times() const { return times_; }
    platform::grid::GridWidget* Dat() const { return dat_; }
    platform::grid::Workbook* DatBook() const { return datBook_; }
    QGroupBox* Frame(const QString& section) const;
    QRadioButton* SectionOption(const QString& section, int index) const;

    int32_t SelectedTestIndex() const { return selectedTest_; }
    int32_t GridEntryColumns() const { return gridEntryColumns_; }
    int32_t CalculateOnEnterBox() const { return calculateOnEnterBox_; }
    int32_t GridSeparatorPeriod() const { return gridSeparatorPeriod_; }
    bool TestRunning() const { return running_; }

    // The section layout for an index (the Click of a section's option buttons).
    void ApplyLayout(const QString& section, int32_t index);

    // Input placement.
    void PlaceConfidenceRow(bool showTails, int32_t position);
    void ApplyInputVisibility(bool showOption, bool showGrid, bool showMultiplier);
    void SetTwoByTwoLabels();
    void SetValueBoxVisible(int i, bool visible) { valueBoxVisible_.at(size_t(i)) = visible; }
    void SetLabelVisible(int i, bool visible) { labelVisible_.at(size_t(i)) = visible; }

    // Worksheet prefill: a 2 by 2 selection of the current worksheet into the four boxes; a
    // two-column selection into grid columns 1 and 2, at most rows rows when rows > 0.
    void X_IsFour();
    void X_IsTwobyK(int32_t rows);

    // The inputs as the tests read them.
    CountsInput ReadInputs() const;

protected:
    void RunCalculation() override;
    void FirstActivation() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class WindowCountsReport;
    void BuildFrames();
    void ConfidenceChanged();
    void TailChanged();
    void GridKeyDown(int& key, int shift);
    void GridKeyTyped(int& key);
    // Delete and Backspace: the selected cells' entries go.
    void ClearSelectedCells();
    void GridActiveCellChanged();
    // What the boxes of a layout hold, kept while another layout is shown, and put back.
    void KeepBoxTexts(const CountsLayout& layout);
    void RestoreBoxTexts(const CountsLayout& layout);
    // Tab, Shift+Tab and Enter: one cell on in reading order over the entry columns, past the
    // separator rows; at the grid's first or last cell the cell stays.
    void StepInReadingOrder(int step);
    void SetUpGrid(const CountsGridSetup& grid, bool keep);
    void PlaceGrid(const CountsGridSetup& grid);
    // Moves the inputs right where the section's frame grew into them.
    void ShiftInputsClearOf(const QGroupBox& frame);
    void WriteSeparatorRows();
    void LayOut();

    std::array<QLineEdit*, 7> values_{};
    std::array<QLabel*, 11> labels_{};
    QComboBox* conf_ = nullptr;
    std::array<QLineEdit*, 2> con_{};
    std::array<QLabel*, 3> conlab_{};
    QCheckBox* opt_ = nullptr;
    QComboBox* times_ = nullptr;
    platform::grid::Workbook* datBook_ = nullptr;
    platform::grid::GridWidget* dat_ = nullptr;
    QMap<QString, QGroupBox*> frames_;
    QMap<QString, std::vector<QRadioButton*>> sectionOptions_;

    int32_t selectedTest_ = 0;
    std::array<bool, 8> valueBoxVisible_{};
    std::array<bool, 11> labelVisible_{};
    int32_t gridEntryColumns_ = 2;
    int32_t calculateOnEnterBox_ = -1;
    int32_t gridSeparatorPeriod_ = 0;
    bool gridEnterToGrid_ = false;
    QMap<QString, bool> layoutBusy_;
    QMap<QString, int32_t> previousIndex_;
    QMap<QString, QMap<int32_t, QString>> boxTexts_;  // by layout, or shared name: box, text
    int32_t lastGridRow_ = 0;
    int inputShift_ = 0;  // pixels the inputs stand right of their places
    bool confidenceUpdating_ = false;
    bool running_ = false;
    // A question of the window's own runs: the activation it ends is no return from elsewhere.
    int32_t ownDialogs_ = 0;
    bool deactivatedElsewhere_ = false;
};

}  // namespace korvane::analyses::counts
