// Where an analysis writes its result columns: the output chooser and the preparation of the
// destination sheet.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace korvane::worksheet {

// One line of the output chooser and what choosing it gives.
struct OutputChoice {
    QString text;
    int32_t workbook = -1;  // slot index, or -1 for a new workbook
    int32_t sheet = -1;     // sheet number, or -1 for a new sheet
};

class OutputChooser {
public:
    virtual ~OutputChooser() = default;
    // The index of the chosen entry, or -1 when cancelled.
    virtual int choose(const std::vector<OutputChoice>& entries, int preselected) = 0;
};

// The list dialog "Select worksheet for output".
class InteractiveOutputChooser final : public OutputChooser {
public:
    int choose(const std::vector<OutputChoice>& entries, int preselected) override;
};

// For tests: picks the queued entry texts in turn (an empty text cancels; with the queue empty
// it cancels) and records each list shown.
class ScriptedOutputChooser final : public OutputChooser {
public:
    int choose(const std::vector<OutputChoice>& entries, int preselected) override;
    std::deque<QString> answers;
    std::vector<std::vector<QString>> shown;
    std::vector<int> preselections;
};

OutputChooser& outputChooser();
// nullptr goes back to the interactive chooser.
void SetOutputChooser(std::shared_ptr<OutputChooser> chooser);

// The entries the chooser offers for the open workbooks.
std::vector<OutputChoice> OutputChoices();
// The entry the chooser highlights first: a sheet of the workbook the command came from.
int PreselectedOutput(const std::vector<OutputChoice>& entries);

// Lets the user choose the destination of n result columns (columns in), makes it the
// current workbook, empties rows 1 to rows + 1 of the result columns and returns in columns
// the offset after which the results go. False when cancelled or the destination failed.
bool PrepareResultColumns(int32_t& columns, int32_t rows);

}  // namespace korvane::worksheet
