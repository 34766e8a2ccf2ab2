// grouping_window.cpp: Combine and Split.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/grouping_window.h"

#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "platform/runtime/missing_value.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/categorical_fetch.h"
#include "worksheet/selection_step.h"
#include "worksheet/tools/grouping_computation.h"
#include "worksheet/tools/tool_road.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_fetch.h"
#include "worksheet/worksheet_form.h"

namespace korvane::worksheet::tools {

namespace {

namespace dlg = platform::dialogs;
namespace grid = platform::grid;
using platform::runtime::MissingValue;

const QString kSplitCaption = QStringLiteral("Group Splitter");

// Both commands call this after ChooseResultTarget, so the result goes to the workbook that is
// current then, even if the data were fetched from another one.
grid::Workbook* TargetBook() {
    WorksheetForm* form = workbookTable().currentWorkbook();
    return form != nullptr ? &form->book() : nullptr;
}

void MarkChanged() {
    if (WorksheetForm* form = workbookTable().currentWorkbook())
        if (WindowRecord* record = form->record()) record->Changed = true;
}

}  // namespace

// Fetches the columns, stacks them and writes identifiers and data side by side under a title row.
// Every way out passes through ReleaseAnalysisData, which a new early return must do too.
void RunCombineColumns() {
    services::SetBusyCursor();
    if (!FetchWorksheetData(2, 1, 200, QStringLiteral("Select columns to COMBINE"), false))
        return ReleaseAnalysisData();
    const std::vector<FetchedColumn> columns = TakeFetchedColumns();
    std::vector<QString> titles;
    std::vector<std::vector<double>> values;
    for (const FetchedColumn& c : columns) {
        titles.push_back(c.title);
        values.push_back(c.values);
    }
    const StackedColumns stacked = StackColumns(titles, values);
    // Counted from ids, because stacked.values carries an extra element at index 0.
    const int32_t rows = int32_t(stacked.ids.size());
    // A selection of titles alone (as Split leaves it) would give columns without data.
    if (rows == 0) {
        // Cleared first so that the busy cursor does not stay up while the message waits for an
        // answer.
        services::ClearBusyCursor();
        dlg::ShowCenteredMessage(QStringLiteral("Error: no data rows in the selection.\r\n\r\n"
                                                "Select the columns with the data under their "
                                                "titles."),
                                 dlg::kExclamation | dlg::kHelpButton);
        return ReleaseAnalysisData();
    }
    // The title takes one row, so at most kMaxRows - 1 stacked rows fit. The sum is made in 64
    // bits to keep the addition from overflowing.
    if (int64_t(rows) + 1 > grid::kMaxRows) {
        services::ClearBusyCursor();
        dlg::ShowCenteredMessage(
            QStringLiteral("The combined columns would be longer than the worksheet."),
            dlg::kExclamation | dlg::kHelpButton);
        return ReleaseAnalysisData();
    }
    ResultTarget target;
    if (!ChooseResultTarget(2, rows, target)) return ReleaseAnalysisData();
    grid::Workbook* book = TargetBook();
    if (book == nullptr) return ReleaseAnalysisData();
    // The offset is the number of columns to the left of the result: with offset 4 the identifiers
    // go to column 5 and the data to column 6.
    const int32_t c = target.offset + 1;
    // As text: a title that starts with "=" is no formula.
    book->setText(1, c, stacked.idTitle);
    book->setText(1, c + 1, stacked.dataTitle);
    {
        // The braces end the WriteRun before WriteColumnValues works on the same book.
        const grid::WriteRun run(*book);
        // ids counts from 0 and row 1 holds the title, so ids[0] lands in row 2.
        for (int32_t i = 0; i < rows; ++i) book->setEntry(i + 2, c, stacked.ids[size_t(i)]);
    }
    // Row 2 again, to put the data beside their identifiers.
    WriteColumnValues(*book, c + 1, 2, stacked.values);
    book->fitColumnWidths(grid::CellRange{1, c, grid::kMaxRows, c + 1});
    MarkChanged();
    ReleaseAnalysisData();
}

// Two fetches follow one another, first the identifier column and then the data columns. Rows are
// matched by worksheet row, and nothing is written until the number of groups is confirmed and the
// width is checked.
void RunSplitByGroup() {
    services::SetBusyCursor();
    CollapseSelectionToActiveCell();
    if (!FetchWorksheetData(4, 1, 1, QStringLiteral("Select GROUP IDENTIFIERS"), false))
        return ReleaseAnalysisData();
    AnalysisData& data = analysisData();
    // This refers into the shared analysis data. Title, labels, first row and codes are therefore
    // taken from it before FetchColumns runs the second fetch.
    const ColumnRecord& idRecord = data.ColumnRecords.at(0);
    const QString idTitle = idRecord.Title;
    std::vector<QString> labels;
    int32_t missingCode = -1;
    // Category i moves to labels[i - 1], and SplitByGroup gets i back as position + 1. Skipping or
    // reordering a label here would attach rows to the wrong group.
    for (int32_t i = 1; i <= idRecord.CategoryCount && size_t(i) < idRecord.CategoryLabels.size();
         ++i) {
        labels.push_back(idRecord.CategoryLabels[size_t(i)]);
        // SplitByGroup looks for the missing group by its own literal "* (missing)". The two texts
        // must agree, or the rows set to MissingValue below would match no group.
        if (labels.back().compare(kMissingCategoryLabel, Qt::CaseInsensitive) == 0) missingCode = i;
    }
    const int32_t rows = data.Bounds.DataMinRows;
    const int32_t idFirstRow =
        LastFetchSpans().empty() ? idRecord.FirstRow : LastFetchSpans()[0].firstRow;
    // Element 0 is filler, and a negative row count leaves just that. A row without a fetched
    // identifier stays MissingValue and so counts with the missing group, if there is one.
    std::vector<double> codes(size_t(std::max(rows, 0)) + 1, MissingValue);
    for (int32_t r = 1; r <= rows && size_t(r) < data.DataMatrix.at(0).size(); ++r) {
        const double v = data.DataMatrix[0][size_t(r)];
        // The missing category arrives as an ordinary number and is turned into the MissingValue
        // that SplitByGroup expects. With missingCode at -1 no category number matches.
        codes[size_t(r)] = v == double(missingCode) ? MissingValue : v;
    }
    CollapseSelectionToActiveCell();
    std::vector<FetchedColumn> columns;
    if (!FetchColumns(QStringLiteral("Select data to SPLIT BY GROUP"), 1, 200, columns))
        return ReleaseAnalysisData();
    // Paired by worksheet row: identifier r stands in row idFirstRow + r - 1.
    std::vector<QString> titles;
    std::vector<std::vector<double>> aligned;
    for (const FetchedColumn& c : columns) {
        titles.push_back(c.title);
        // As long as codes, so that one index means the same worksheet row in both.
        std::vector<double> values(codes.size(), MissingValue);
        for (int32_t r = 1; r <= rows; ++r) {
            // Identifiers from row 2 and data from row 3: r = 3 is worksheet row 4, and i = 2 + 3
            // - 1 - 3 + 1 = 2, the second data value, also in row 4. Where i falls outside the
            // column the cell stays MissingValue; data beside no identifier row are left out.
            const int32_t i = idFirstRow + r - 1 - c.firstRow + 1;
            if (i >= 1 && i <= c.rows()) values[size_t(r)] = c.values[size_t(i)];
        }
        aligned.push_back(std::move(values));
    }
    services::ClearBusyCursor();
    // Every group takes one column for each data column: more than a sheet has is refused
    // before anything is asked or made.
    const int64_t needed = int64_t(labels.size()) * int64_t(columns.size());
    if (needed > grid::kMaxColumns) {
        dlg::ShowCenteredMessage(
            QStringLiteral("Number of groups = %1: the split needs %2 columns, and a sheet has "
                           "%3 columns.\r\n\r\nSplit by an identifier with fewer groups, or "
                           "fewer data columns at a time.")
                .arg(labels.size())
                .arg(needed)
                .arg(grid::kMaxColumns),
            dlg::kExclamation | dlg::kHelpButton, kSplitCaption);
        return ReleaseAnalysisData();
    }
    // Any answer but OK ends the command with the sheet unchanged.
    if (dlg::ShowCenteredMessage(
            QStringLiteral("Number of groups = ") + QString::number(labels.size()),
            dlg::kOkCancel | dlg::kQuestion | dlg::kHelpButton, kSplitCaption) != dlg::kResultOk)
        return ReleaseAnalysisData();
    const std::vector<SplitColumn> split = SplitByGroup(idTitle, labels, codes, titles, aligned);
    ResultTarget target;
    // The number of groups is passed here, but with several data columns the split is wider: 3
    // groups and 2 data columns make 6 columns. The check that follows therefore uses
    // split.size().
    if (!ChooseResultTarget(int32_t(labels.size()), 0, target)) return ReleaseAnalysisData();
    // Every output column must fit before anything is written.
    if (target.offset + int64_t(split.size()) > grid::kMaxColumns) {
        dlg::ShowCenteredMessage(QStringLiteral("Not enough column space in this sheet, try again "
                                                "but select a new sheet."),
                                 dlg::kExclamation, kSplitCaption);
        services::ClearBusyCursor();
        return ReleaseAnalysisData();
    }
    grid::Workbook* book = TargetBook();
    if (book == nullptr) return ReleaseAnalysisData();
    // Set again for the writing, since it was cleared ahead of the questions.
    services::SetBusyCursor();
    // The order of split is kept from left to right: the data columns of the first group, then
    // those of the second.
    for (size_t k = 0; k < split.size(); ++k) {
        const int32_t column = target.offset + 1 + int32_t(k);
        book->setText(1, column, split[k].title);
        WriteColumnValues(*book, column, 2, split[k].values);
    }
    // With no columns the range would end one column before its start, so the fitting is skipped.
    if (!split.empty())
        book->fitColumnWidths(grid::CellRange{1, target.offset + 1, grid::kMaxRows,
                                              target.offset + int32_t(split.size())});
    MarkChanged();
    ReleaseAnalysisData();
}

}  // namespace korvane::worksheet::tools
