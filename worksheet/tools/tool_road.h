// tool_road.h: the road every column tool of the Data menu takes: fetch the column, ask the
// tool's questions, compute, choose where the result columns go, write them as one undo step,
// release the data. A tool is a ColumnTool entry: its prompt, its questions and its
// computation.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QDialog;

namespace korvane::platform::grid {
class Workbook;
}

namespace korvane::worksheet::tools {

// One fetched numeric column: values from index 1 (entry 0 unused), MissingValue for a row
// without a number; firstRow is the worksheet row of value 1.
struct FetchedColumn {
    QString title;
    int32_t firstRow = 1;
    std::vector<double> values{0.0};
    int32_t rows() const { return int32_t(values.size()) - 1; }
};

// One result column: values from index 1; MissingValue is written as "*", kEmptyResult
// leaves the cell empty.
struct ResultColumn {
    QString title;
    std::vector<double> values{0.0};
};

// A result column of typed entries, from index 1.
struct EntryColumn {
    QString title;
    std::vector<QString> entries{QString()};
};

// What a run of a tool carries from one step to the next.
struct ToolRun {
    int16_t mode = 0;
    FetchedColumn source;
    int32_t choice = 0;  // the option chosen in the tool's dialog
    double constant = 0;
    std::vector<ResultColumn> results;
    int32_t firstRow = 1;  // the worksheet row of the results' first value
};

struct ColumnTool {
    QString prompt;  // of the data selection
    // Asked before the data are selected; false ends the tool.
    std::function<bool(ToolRun&)> askBefore;
    // Asked once the column is read; false ends the tool.
    std::function<bool(ToolRun&)> askAfter;
    // Fills results (and firstRow, when not the source's).
    std::function<void(ToolRun&)> compute;
};

void RunColumnTool(const ColumnTool& tool, int16_t mode = 0);

// The column of a one-column numeric fetch (mode 2); false when nothing was read.
bool FetchColumn(const QString& prompt, FetchedColumn& out);
// One to maxColumns numeric columns of one length, paired by worksheet row (mode 2); false
// when nothing was read.
bool FetchColumns(const QString& prompt, int32_t minColumns, int32_t maxColumns,
                  std::vector<FetchedColumn>& out);
// minColumns to maxColumns columns of exactly `rows` rows each (mode 2).
bool FetchEqualColumns(const QString& prompt, int32_t rows, int32_t minColumns, int32_t maxColumns,
                       std::vector<FetchedColumn>& out);
// The numeric columns the last fetch read, each down to its own last number.
std::vector<FetchedColumn> TakeFetchedColumns();
// The same with the rows of an earlier column required (the link of a sorted copy).
bool FetchEqualColumn(const QString& prompt, int32_t rows, FetchedColumn& out);

// Lets the user choose the target and writes the columns beside its last used column: each
// title in the row above firstRow (the column heading when firstRow is 1), the values from
// firstRow down. One undo step takes the whole write back. False when the choice was
// cancelled: nothing is written.
bool WriteResultColumns(const std::vector<ResultColumn>& columns, int32_t firstRow);

// The two halves of WriteResultColumns, for a tool that asks more between them: the chosen
// target (now the current workbook) and the column after which the results go.
struct ResultTarget {
    int32_t offset = 0;
};
bool ChooseResultTarget(int32_t columns, int32_t rows, ResultTarget& target);
void WriteResultColumnsAt(const ResultTarget& target, const std::vector<ResultColumn>& columns,
                          int32_t firstRow);
// As WriteResultColumnsAt, the entry columns following the value columns.
void WriteResultColumnsAt(const ResultTarget& target, const std::vector<ResultColumn>& columns,
                          const std::vector<EntryColumn>& entryColumns, int32_t firstRow);

// Writes values[1..] into rows firstRow.. of a column of the current sheet in one undo
// command.
void WriteColumnValues(platform::grid::Workbook& book, int32_t column, int32_t firstRow,
                       const std::vector<double>& values);

// Writes entries[1..] into rows firstRow.. of a column of the current sheet as typed entries
// (a number becomes a number cell, an empty entry an empty cell), in one undo command.
void WriteColumnEntries(platform::grid::Workbook& book, int32_t column, int32_t firstRow,
                        const std::vector<QString>& entries);

// A number as the tools show it in titles and prompts: up to 15 significant digits, the
// locale's decimal symbol.
QString GeneralNumber(double value);

// Shows a tool's window modally over the main window, then hands the focus back to the
// worksheet and releases the data.
void ShowToolWindow(QDialog& form);

// The halves of ShowToolWindow. The window is shown again each time its modal run ends with
// showAgain() true (a window that hides itself while it writes).
void ShowToolWindowModally(QDialog& form, const std::function<bool()>& showAgain = {});
void EndToolWindow();

}  // namespace korvane::worksheet::tools
