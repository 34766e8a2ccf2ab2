// tabulate_window.cpp: Tabulate and Detabulate.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/tabulate_window.h"

#include "analyses/tables/category_lists_computation.h"
#include "analyses/tables/crosstab_counts_computation.h"
#include "analyses/tables/detabulate_computation.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/cell_access.h"
#include "worksheet/result_columns.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::analyses::tables {

namespace {

namespace dialogs = platform::dialogs;

// Turns worksheet columns into tables of counts, and a table of counts back into records, writing
// both to result columns. RunTabulate copies the row classifier's record and codes before the
// second selection, because both fetches fill the same shared analysis data; it then counts one
// table per column classifier and stacks them downwards. RunDetabulate takes only the selected
// spans from the fetch, reads the cells from the workbook, and lets ExpandCountTable check and
// expand them before anything is written. Both commands leave through Tail on success, refusal and
// cancel alike, which clears the busy cursor and releases the shared data.
void Tail() {
    services::ClearBusyCursor();
    worksheet::ReleaseAnalysisData();
}

// Flags the current window's record as changed; when the table has no record for that window,
// nothing is done.
void MarkChanged() {
    worksheet::WorkbookTable& t = worksheet::workbookTable();
    if (worksheet::WindowRecord* r = t.record(t.CurrentWindowIndex)) r->Changed = true;
}

// The fetched categories in the order the fetch met them, "* (missing)" left out.
CategoryList FetchedCategories(const worksheet::ColumnRecord& rec) {
    // Each label is stored with its fetch position j as its code, so leaving out the missing
    // category or sorting the list later does not break the match with the data. With "*
    // (missing)" at position 2 of 3, the list holds codes 1 and 3. Labels are read from index 1.
    CategoryList list;
    for (int32_t j = 1; j <= rec.CategoryCount && size_t(j) < rec.CategoryLabels.size(); ++j)
        if (rec.CategoryLabels[size_t(j)].compare(QStringLiteral("* (missing)"),
                                                  Qt::CaseInsensitive) != 0)
            list.push_back({rec.CategoryLabels[size_t(j)], double(j)});
    return list;
}

// Copies rows 1 to n of fetched column k into a vector that starts at 0. A column shorter than n
// is padded with MissingValue, so that the code vectors of two classifiers have equal length and
// the same index means the same record.
std::vector<double> Codes(int32_t k, int32_t n) {
    const std::vector<double>& column = worksheet::analysisData().DataMatrix[size_t(k)];
    std::vector<double> codes;
    for (int32_t j = 1; j <= n; ++j)
        codes.push_back(size_t(j) < column.size() ? column[size_t(j)] : worksheet::MissingValue);
    return codes;
}

}  // namespace

void RunTabulate() {
    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::FetchWorksheetData(
            4, 1, 1, QStringLiteral("select data for FIRST CLASSIFIER (ROWS)"), false))
        return Tail();
    services::SetBusyCursor();
    // This has to be a copy: the selection of the second classifiers refills ColumnRecords, and
    // the row titles are still needed when the tables are written.
    const worksheet::ColumnRecord rowRecord = worksheet::analysisData().ColumnRecords[0];
    const int32_t N = rowRecord.N;
    CategoryList rows = FetchedCategories(rowRecord);
    const std::vector<double> rowCodes = Codes(0, N);
    services::ClearBusyCursor();
    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::CheckEqualColumns(
            N, 4, 1, 100, QStringLiteral("select data for SECOND CLASSIFIER(S) (COLUMNS)"), false))
        return Tail();
    const bool sort = dialogs::ShowCenteredMessage(
                          QStringLiteral("Sort row and column categories in alphanumeric order?"),
                          dialogs::kYesNo | dialogs::kQuestion,
                          QStringLiteral("Tabulate")) == dialogs::kResultYes;
    // One answer governs both directions: the row list is sorted once here, each column list
    // inside the loop. Without sorting, categories keep the order in which the fetch met them.
    if (sort) SortCategoryLabels(rows);
    const int32_t last = worksheet::analysisData().Bounds.DataLastColumn;
    // C0 is the column just left of the output, with -1 meaning that no result columns have been
    // prepared yet. R0 is the heading row of the table being written.
    int32_t C0 = -1, R0 = 1;
    for (int32_t m = 0; m <= last; ++m) {
        services::SetBusyCursor();
        const worksheet::ColumnRecord& rec = worksheet::analysisData().ColumnRecords[size_t(m)];
        CategoryList columns = FetchedCategories(rec);
        if (sort) SortCategoryLabels(columns);
        const ContingencyTable t = CountCrossTables(rowCodes, rows, Codes(m, N), columns).front();
        const int32_t r = int32_t(rows.size()), k = int32_t(columns.size());
        // The n shown is the sum of the table's cells rather than N, so a record that was counted
        // in no cell is not included.
        double n = 0;
        for (double x : t.cells) n += x;
        if (C0 < 0) {
            services::ClearBusyCursor();
            // One column for the row labels and k for the counts. The variable goes in as the
            // width wanted and comes back as the column before the first output column. This is
            // done for the first table only; later tables reuse C0 and move down.
            int32_t cols = k + 1;
            if (!worksheet::PrepareResultColumns(cols, r)) return Tail();
            C0 = cols;
        }
        platform::grid::Workbook* book = worksheet::CurrentWorkbookModel();
        if (!book) return Tail();
        // Labels go in as text: a label such as "1" or "=x" stays what the worksheet showed.
        book->setText(R0, C0 + 1, QStringLiteral("(n = %1)").arg(qint64(n)));
        for (int32_t i = 1; i <= k; ++i)
            book->setText(R0, C0 + 1 + i, rec.Title + u':' + columns[size_t(i - 1)].label);
        // Labels fill column C0 + 1 below the heading row and counts start at C0 + 2, so cell (j,
        // i) of the table lands at row R0 + j, column C0 + 1 + i.
        for (int32_t j = 1; j <= r; ++j)
            book->setText(R0 + j, C0 + 1, rowRecord.Title + u':' + rows[size_t(j - 1)].label);
        for (int32_t i = 1; i <= k; ++i)
            for (int32_t j = 1; j <= r; ++j) book->setNumber(R0 + j, C0 + 1 + i, t.at(j, i));
        book->fitColumnWidths(platform::grid::CellRange{1, C0 + 1, R0 + r, C0 + k + 1});
        // The range starts at row 1, not R0, so the selection reaches from the first table down to
        // the one just written.
        book->setSelection(1, C0 + 1, R0 + r, C0 + k + 1);
        MarkChanged();
        // Steps over the heading row, the r category rows and one blank row. With r = 3 the first
        // table fills rows 1 to 4 and the next heading goes to row 6.
        R0 += r + 2;
    }
    Tail();
}

void RunDetabulate() {
    if (!worksheet::FetchWorksheetData(
            2, 2, 200, QStringLiteral("select TABLE to expand into row and column variables"),
            false))
        return Tail();
    services::SetBusyCursor();
    // The cells as the worksheet holds them, so that each keeps its row and a text cell is seen.
    platform::grid::Workbook* book = worksheet::CurrentWorkbookModel();
    if (!book) return Tail();
    std::vector<std::vector<CountCell>> columns;
    // One inner vector is built per selected column, in span order, so that position in the result
    // maps back to a worksheet cell through the same span.
    for (const worksheet::FetchedSpan& span : worksheet::LastFetchSpans()) {
        std::vector<CountCell> cells;
        for (int32_t row = span.firstRow; row < span.firstRow + span.rowCount; ++row) {
            CountCell cell;
            // Numbers and formulas with a numeric result count as numbers. An empty cell keeps
            // CountCell's default kind but is still pushed, since skipping it would shift the rows
            // below it.
            const int16_t type = book->cellType(row, span.column);
            if (type == platform::grid::kTypeNumber || type == platform::grid::kTypeFormulaNumber) {
                cell.kind = CountCell::Number;
                cell.value = book->number(row, span.column);
            } else if (type != platform::grid::kTypeEmpty) {
                cell.kind = CountCell::Other;
            }
            cells.push_back(cell);
        }
        columns.push_back(std::move(cells));
    }
    // The result carries either a fault with the cell it concerns, or two parallel lists with one
    // entry per output row. Faults are dealt with first, then fractional counts, and only then is
    // the sheet written.
    const DetabulateResult r = ExpandCountTable(columns);
    const std::vector<worksheet::FetchedSpan>& spans = worksheet::LastFetchSpans();
    // A cell of the table by its selected column and row, as the worksheet names it.
    const auto cellName = [&spans](int32_t column, int32_t row) {
        const worksheet::FetchedSpan& span = spans[size_t(column - 1)];
        // Columns and rows in the result count from 1 within the selection. For a span starting at
        // sheet row 5, table row 3 is sheet row 7.
        const int32_t sheetRow = span.firstRow + row - 1;
        return platform::grid::Workbook::rangeAddress(
            platform::grid::CellRange{sheetRow, span.column, sheetRow, span.column});
    };
    const auto cellText = [&](int32_t column, int32_t row) {
        const worksheet::FetchedSpan& span = spans[size_t(column - 1)];
        return book->text(span.firstRow + row - 1, span.column);
    };
    // Clears the busy cursor before the message appears. It does not end the command, so each
    // caller follows it with Tail.
    const auto refuse = [](const QString& prompt) {
        services::ClearBusyCursor();
        dialogs::ShowCenteredMessage(prompt, dialogs::kExclamation | dialogs::kHelpButton,
                                     QStringLiteral("Detabulate"));
    };
    if (r.fault == kDetabulateInvalidCell) {
        refuse(QStringLiteral("Error: the cell %1 holds %2: each count of the table must be a "
                              "number of 0 or more.")
                   .arg(cellName(r.faultColumn, r.faultRow), cellText(r.faultColumn, r.faultRow)));
        return Tail();
    }
    if (r.fault == kDetabulateTextCell) {
        // The usual selection mistake: a table as Tabulate writes it, labels included.
        refuse(QStringLiteral("Error: the cell %1 holds \"%2\", which is no count.\r\n\r\n"
                              "Select only the numeric counts of the table, without its labels "
                              "or headings.")
                   .arg(cellName(r.faultColumn, r.faultRow), cellText(r.faultColumn, r.faultRow)));
        return Tail();
    }
    if (r.fault == kDetabulateTooMany) {
        refuse(QStringLiteral("Number of observations exceeds row limit of worksheet.\r\n\r\n"
                              "The counts of the table may add up to at most %1 rows; the "
                              "largest, in cell %2, is %3.")
                   .arg(kDetabulateLimit)
                   .arg(cellName(r.faultColumn, r.faultRow), cellText(r.faultColumn, r.faultRow)));
        return Tail();
    }
    // Counts that are not whole are rounded to rows: the user says whether to go on.
    if (r.fractionalCount > 0) {
        // The user has to answer a question here, so the busy cursor goes first. Declining leaves
        // the worksheet unwritten.
        services::ClearBusyCursor();
        const QString first = cellName(r.fractionalColumn, r.fractionalRow) +
                              QStringLiteral(" holds ") +
                              cellText(r.fractionalColumn, r.fractionalRow);
        const QString which =
            r.fractionalCount == 1
                ? QStringLiteral("One count of the table is not a whole number (%1)").arg(first)
                : QStringLiteral("%1 counts of the table are not whole numbers (the first, %2)")
                      .arg(r.fractionalCount)
                      .arg(first);
        // The row total is the size of the expanded list, so it already reflects the rounding: a
        // count of 2.5 contributes 2 rows and 3.5 contributes 4.
        const QString prompt =
            which + QStringLiteral(
                        ": each is rounded to the nearest whole number, halves to "
                        "even, and %1 rows are written.\r\n\r\nContinue?")
                        .arg(r.rowCategory.size());
        if (dialogs::ShowCenteredMessage(prompt, dialogs::kYesNo | dialogs::kQuestion,
                                         QStringLiteral("Detabulate")) != dialogs::kResultYes)
            return Tail();
    }
    const int32_t n = int32_t(r.rowCategory.size());
    // Two columns are asked for, and C0 comes back as the column before them, as in RunTabulate.
    int32_t C0 = 2;
    if (!worksheet::PrepareResultColumns(C0, n)) return Tail();
    // Looked up again so that the output goes to the workbook that is current after the result
    // columns were prepared, even if that is not the one the table was read from.
    book = worksheet::CurrentWorkbookModel();
    if (!book) return Tail();
    book->setText(1, C0 + 1, QStringLiteral("Row Category"));
    book->setText(1, C0 + 2, QStringLiteral("Column Category"));
    // Row 1 holds the headings, so observation w, counted from 0, goes to row w + 2 and the last
    // one to row n + 1.
    for (int32_t w = 0; w < n; ++w) {
        book->setNumber(w + 2, C0 + 1, r.rowCategory[size_t(w)]);
        book->setNumber(w + 2, C0 + 2, r.columnCategory[size_t(w)]);
    }
    book->fitColumnWidths(platform::grid::CellRange{1, C0 + 1, n + 1, C0 + 2});
    book->setSelection(1, C0 + 1, n + 1, C0 + 2);
    MarkChanged();
    Tail();
}

}  // namespace korvane::analyses::tables
