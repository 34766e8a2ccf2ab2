// tool_road.cpp: the road of the Data menu's column tools.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/tool_road.h"

#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <algorithm>

#include "numeric/expression_evaluator.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
#include "platform/grid/workbook.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/result_columns.h"
#include "worksheet/selection_checks.h"
#include "worksheet/tools/column_transform_computation.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_fetch.h"
#include "worksheet/worksheet_form.h"

namespace korvane::worksheet::tools {

namespace {

namespace grid = platform::grid;

// Copies column 0 out of the shared analysis data, so the caller's copy outlives
// ReleaseAnalysisData and the next fetch. It must follow a successful fetch: at(0) throws when
// there is no column, and the column must have its unused slot 0.
void TakeFetchedColumn(FetchedColumn& out) {
    AnalysisData& data = analysisData();
    const ColumnRecord& record = data.ColumnRecords.at(0);
    out.title = record.Title;
    out.firstRow = std::max(record.FirstRow, 1);
    const std::vector<double>& column = data.DataMatrix.at(0);
    // The recorded count is limited to what is stored, and a negative count becomes 0. A count of
    // 5 over a column with slots 0 to 3 gives n = 3, and four elements are copied because slot 0
    // comes along.
    const size_t n = std::min(size_t(std::max(record.N, 0)), column.size() - 1);
    out.values.assign(column.begin(), column.begin() + std::ptrdiff_t(n + 1));
    out.values[0] = 0;
}

}  // namespace

// On a failed or cancelled fetch the function returns before touching out.
bool FetchColumn(const QString& prompt, FetchedColumn& out) {
    if (!FetchWorksheetData(2, 1, 1, prompt, false)) return false;
    TakeFetchedColumn(out);
    return true;
}

std::vector<FetchedColumn> TakeFetchedColumns() {
    const AnalysisData& data = analysisData();
    std::vector<FetchedColumn> out;
    // DataLastColumn counts from 0, so a value of 2 means three columns and -1 means none. The
    // loop also stops at the end of the records or of the matrix, whichever is shorter.
    const size_t count = size_t(std::max(data.Bounds.DataLastColumn + 1, 0));
    for (size_t k = 0; k < count && k < data.ColumnRecords.size() && k < data.DataMatrix.size();
         ++k) {
        const ColumnRecord& record = data.ColumnRecords[k];
        FetchedColumn c;
        c.title = record.Title;
        c.firstRow = std::max(record.FirstRow, 1);
        const std::vector<double>& column = data.DataMatrix[k];
        const size_t n = std::min(size_t(std::max(record.N, 0)), column.size() - 1);
        c.values.assign(column.begin(), column.begin() + std::ptrdiff_t(n + 1));
        c.values[0] = 0;
        out.push_back(std::move(c));
    }
    return out;
}

// Differs from FetchEqualColumns only in passing 0 where that one passes the required number of
// rows.
bool FetchColumns(const QString& prompt, int32_t minColumns, int32_t maxColumns,
                  std::vector<FetchedColumn>& out) {
    if (!CheckEqualColumns(0, 2, minColumns, maxColumns, prompt, false)) return false;
    out = TakeFetchedColumns();
    // A successful check that yields no columns still counts as a failure, so a caller that gets
    // true can rely on out having a first column.
    return !out.empty();
}

bool FetchEqualColumns(const QString& prompt, int32_t rows, int32_t minColumns, int32_t maxColumns,
                       std::vector<FetchedColumn>& out) {
    if (!CheckEqualColumns(rows, 2, minColumns, maxColumns, prompt, false)) return false;
    out = TakeFetchedColumns();
    return !out.empty();
}

bool FetchEqualColumn(const QString& prompt, int32_t rows, FetchedColumn& out) {
    if (!CheckEqualColumns(rows, 2, 1, 1, prompt, false)) return false;
    TakeFetchedColumn(out);
    return true;
}

QString GeneralNumber(double value) { return numeric::NumberText(value); }

// The cells are changed directly in the sheet, and the workbook is then given their former
// contents to make the change undoable. A list holding just slot 0, or a first row below 1, writes
// nothing and records nothing.
void WriteColumnValues(grid::Workbook& book, int32_t column, int32_t firstRow,
                       const std::vector<double>& values) {
    const int32_t n = int32_t(values.size()) - 1;
    if (n < 1 || firstRow < 1) return;
    // Values that would fall below the last sheet row are cut off. Four values from row 3 fill
    // rows 3 to 6, and row r takes values[r - 3 + 1], so row 3 gets value 1.
    const int32_t last = std::min(firstRow + n - 1, grid::kMaxRows);
    const grid::CellRange block{firstRow, column, last, column};
    // This snapshot has to be taken before the loop, which overwrites the same cells.
    std::vector<grid::StoredCell> before = book.storedCells(book.currentSheet(), block);
    grid::Sheet& sheet = book.current();
    for (int32_t r = firstRow; r <= last; ++r) {
        const double v = values[size_t(r - firstRow + 1)];
        grid::CellContent cell;
        // setContent replaces the whole cell, so the present style is carried over or the
        // formatting would be lost.
        cell.style = sheet.styleAt(r, column);
        if (v == MissingValue) {
            cell.kind = grid::ValueKind::Text;
            cell.text = QStringLiteral("*");
        } else if (v != kEmptyResult) {
            cell.kind = grid::ValueKind::Number;
            cell.number = v;
        }
        sheet.setContent(r, column, cell);
    }
    book.adoptCells(block, block, std::move(before), QObject::tr("Data tool"));
}

void WriteColumnEntries(grid::Workbook& book, int32_t column, int32_t firstRow,
                        const std::vector<QString>& entries) {
    const int32_t n = int32_t(entries.size()) - 1;
    if (n < 1 || firstRow < 1) return;
    const int32_t last = std::min(firstRow + n - 1, grid::kMaxRows);
    const grid::CellRange block{firstRow, column, last, column};
    // Same order as in WriteColumnValues: snapshot, direct writes, then adoption as one command.
    // Here the kind of each cell comes from parsing its text with the workbook's decimal
    // separator.
    std::vector<grid::StoredCell> before = book.storedCells(book.currentSheet(), block);
    grid::Sheet& sheet = book.current();
    for (int32_t r = firstRow; r <= last; ++r)
        sheet.setContent(
            r, column,
            grid::Workbook::parseEntry(entries[size_t(r - firstRow + 1)], book.decimalSeparator(),
                                       sheet.styleAt(r, column)));
    book.adoptCells(block, block, std::move(before), QObject::tr("Data tool"));
}

bool ChooseResultTarget(int32_t columns, int32_t rows, ResultTarget& target) {
    // The variable works both ways: it goes in as the number of columns wanted and comes back as
    // the column after which they are to be written.
    int32_t offset = columns;
    if (!PrepareResultColumns(offset, rows)) return false;
    target.offset = offset;
    return workbookTable().currentWorkbook() != nullptr;
}

bool WriteResultColumns(const std::vector<ResultColumn>& columns, int32_t firstRow) {
    int32_t rows = 0;
    // The longest column decides how many rows the target is asked for; slot 0 is not counted.
    for (const ResultColumn& c : columns) rows = std::max(rows, int32_t(c.values.size()) - 1);
    ResultTarget target;
    if (!ChooseResultTarget(int32_t(columns.size()), rows, target)) return false;
    WriteResultColumnsAt(target, columns, firstRow);
    return true;
}

void WriteResultColumnsAt(const ResultTarget& target, const std::vector<ResultColumn>& columns,
                          int32_t firstRow) {
    WriteResultColumnsAt(target, columns, {}, firstRow);
}

void WriteResultColumnsAt(const ResultTarget& target, const std::vector<ResultColumn>& columns,
                          const std::vector<EntryColumn>& entryColumns, int32_t firstRow) {
    // The target holds a column number and no workbook, so the workbook chosen with it must still
    // be the current one when this runs.
    WorksheetForm* form = workbookTable().currentWorkbook();
    if (form == nullptr) return;
    int32_t rows = 0;
    for (const ResultColumn& c : columns) rows = std::max(rows, int32_t(c.values.size()) - 1);
    const int32_t offset = target.offset;
    const int32_t count = int32_t(columns.size() + entryColumns.size());
    grid::Workbook& book = form->book();
    const int32_t titleRow = firstRow - 1;
    for (int32_t k = 0; k < count; ++k) {
        // k runs through the value columns and then the entry columns. With an offset of 4 and two
        // value columns, k = 0 and 1 go to columns 5 and 6, and k = 2 puts entryColumns[0] in
        // column 7.
        const int32_t column = offset + 1 + k;
        // Columns beyond the right edge of the sheet are left out, and lastColumn below is limited
        // in the same way.
        if (column > grid::kMaxColumns) break;
        const bool values = size_t(k) < columns.size();
        const QString& title =
            values ? columns[size_t(k)].title : entryColumns[size_t(k) - columns.size()].title;
        // As text: a title that starts with "=" is no formula.
        if (titleRow >= 1)
            book.setText(titleRow, column, title);
        else
            book.setColumnHeading(column, title);
        if (values)
            WriteColumnValues(book, column, firstRow, columns[size_t(k)].values);
        else
            WriteColumnEntries(book, column, firstRow,
                               entryColumns[size_t(k) - columns.size()].entries);
    }
    if (WindowRecord* record = form->record()) record->Changed = true;
    const int32_t lastColumn = std::min(offset + count, grid::kMaxColumns);
    book.fitColumnWidths(grid::CellRange{1, offset + 1, grid::kMaxRows, lastColumn});
    // For a first row of 2 and ten values the title is in row 1 and rows 1 to 11 are selected. For
    // a first row of 1 the title is in the heading, titleRow is 0, and rows 1 to 10 are selected.
    book.setSelection(std::max(titleRow, 1), offset + 1,
                      std::min(titleRow + std::max(rows, 1), grid::kMaxRows), lastColumn);
}

// Runs the steps in a fixed order, passing everything on in run. askBefore and askAfter may be
// left empty, but compute must be set, as calling an empty function object throws. A refusal in
// askBefore returns before anything is fetched; the later exits release the data.
void RunColumnTool(const ColumnTool& tool, int16_t mode) {
    ToolRun run;
    run.mode = mode;
    if (tool.askBefore && !tool.askBefore(run)) return;
    services::SetBusyCursor();
    if (FetchColumn(tool.prompt, run.source)) {
        // Set before askAfter and compute, either of which can move the results to another first
        // row.
        run.firstRow = run.source.firstRow;
        // The check below skips slot 0, which holds 0 and would otherwise pass for a number. A
        // column with no values at all also gets the message, since all_of is true for an empty
        // range.
        const auto& v = run.source.values;
        // A column of text alone leaves nothing to work on: say so and write nothing.
        if (std::all_of(v.begin() + 1, v.end(), [](double x) { return x == MissingValue; })) {
            services::ClearBusyCursor();
            platform::dialogs::ShowCenteredMessage(
                QStringLiteral("The column \"%1\" holds no numbers.").arg(run.source.title),
                platform::dialogs::kExclamation);
            ReleaseAnalysisData();
            return;
        }
        if (!tool.askAfter || tool.askAfter(run)) {
            tool.compute(run);
            // A cancelled target needs no handling here: nothing has been written and the data are
            // released next.
            WriteResultColumns(run.results, run.firstRow);
        }
    }
    ReleaseAnalysisData();
}

void ShowToolWindowModally(QDialog& form, const std::function<bool()>& showAgain) {
    // Centring stands outside the loop, so showing the window again does not centre it anew.
    platform::dialogs::CenterFormOnParent(&form, platform::dialogs::MainWindow());
    do {
        QApplication::processEvents();
        form.exec();
    } while (showAgain && showAgain());
}

void EndToolWindow() {
    // The focus can go back only if a workbook is open; the data are released either way.
    if (WorksheetForm* current = workbookTable().currentWorkbook()) current->inp()->setFocus();
    ReleaseAnalysisData();
}

void ShowToolWindow(QDialog& form) {
    ShowToolWindowModally(form);
    EndToolWindow();
}

}  // namespace korvane::worksheet::tools
