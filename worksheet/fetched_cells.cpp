// fetched_cells.cpp: the cells of fetched columns, named for refusals.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/fetched_cells.h"

#include "platform/grid/workbook.h"
#include "platform/runtime/missing_value.h"
#include "worksheet/analysis_data.h"
#include "worksheet/cell_access.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::worksheet {

namespace {
using platform::grid::CellRange;
using platform::grid::Workbook;
}  // namespace

// Takes its figures from the last fetch, so it has to run before another fetch replaces them. A k
// outside the spans gives the default record, whose column 0 makes FetchedValueRow answer 0.
FetchedColumnCells FetchedCells(int32_t k, int32_t mode) {
    FetchedColumnCells cells;
    const std::vector<FetchedSpan>& spans = LastFetchSpans();
    if (k < 0 || size_t(k) >= spans.size()) return cells;
    cells.column = spans[size_t(k)].column;
    cells.top = spans[size_t(k)].firstRow;
    cells.rowCount = spans[size_t(k)].rowCount;
    const AnalysisData& d = analysisData();
    // The column's first value can lie below the top of the selection; without a record the top
    // stands in for it.
    cells.firstRow =
        size_t(k) < d.ColumnRecords.size() ? d.ColumnRecords[size_t(k)].FirstRow : cells.top;
    cells.numbersOnly = mode == 1;
    return cells;
}

int32_t FetchedValueRow(const FetchedColumnCells& cells, int32_t index) {
    if (cells.column < 1 || index < 1) return 0;
    // In place, value 1 is on firstRow: with firstRow 4, value 3 is on row 6. The index is not
    // compared with rowCount here.
    if (!cells.numbersOnly) return cells.firstRow + index - 1;
    const Workbook* book = CurrentWorkbookModel();
    if (book == nullptr) return 0;
    // The index-th number cell, counted as the fetch counted them.
    int32_t seen = 0, row = 0;
    book->current().forEachNumber(
        cells.column, cells.top, cells.top + cells.rowCount - 1, [&](int32_t r, double v) {
            // Once row is set, the remaining visits do nothing. With numbers in rows 2, 5 and 6,
            // index 2 gives row 5.
            if (row != 0 || v == platform::runtime::MissingValue || v == MissingMarkerValue) return;
            if (++seen == index) row = r;
        });
    return row;
}

QString CellHolding(int32_t row, int32_t column) {
    const QString cell = Workbook::rangeAddress(CellRange{row, column, row, column});
    const Workbook* book = CurrentWorkbookModel();
    const QString text = book != nullptr ? book->formattedText(row, column) : QString();
    // Blanks alone count as empty, but other text is quoted untrimmed. Without a workbook the text
    // is empty too, so the cell is reported as empty.
    if (text.trimmed().isEmpty()) return QStringLiteral("the cell %1 is empty").arg(cell);
    return QStringLiteral("the cell %1 holds \"%2\"").arg(cell, text);
}

QString FetchedValueHolding(const FetchedColumnCells& cells, int32_t index) {
    const int32_t row = FetchedValueRow(cells, index);
    if (row < 1) return QStringLiteral("value %1 of the column").arg(index);
    return CellHolding(row, cells.column);
}

}  // namespace korvane::worksheet
