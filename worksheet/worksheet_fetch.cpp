// The worksheet data fetch and its numeric modes.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/worksheet_fetch.h"

#include <algorithm>
#include <exception>

#include "numeric/huge_pages.h"
#include "numeric/parallel_for.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "worksheet/analysis_data.h"
#include "worksheet/categorical_fetch.h"
#include "worksheet/cell_access.h"
#include "worksheet/selection_step.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::worksheet {

using platform::grid::Workbook;
namespace dialogs = platform::dialogs;

namespace {

const QString kCaption = QStringLiteral("Worksheet Data Selection");

std::vector<FetchedSpan>& SpansStore() {
    static std::vector<FetchedSpan> spans;
    return spans;
}

void SetGridPointer(int pointer) {
    if (WorksheetForm* form = workbookTable().currentWorkbook())
        form->inp()->setMousePointer(pointer);
}

void FocusWorkbook() {
    if (WorksheetForm* form = workbookTable().currentWorkbook()) form->setFocus();
}

// The fetch's columns, rows + 1 entries each: filled with MissingValue (element 0 with 0), or,
// when filled is false, empty with room for them, for a read that writes each entry in order.
void Prepare(int32_t count, int32_t rows, bool filled) {
    AnalysisData& d = analysisData();
    d.Bounds.DataLastColumn = count - 1;
    d.Bounds.DataMaxRows = 0;
    d.Bounds.DataMinRows = rows;
    // Each column filled where it lies: a filled column copied into each would write every
    // value twice. A fetch of a million rows first touches 8 MB a column, on huge pages one
    // fault in place of 512.
    d.DataMatrix.resize(size_t(std::max(count, 0)));
    for (auto& column : d.DataMatrix) {
        if (filled) {
            numeric::AssignOnHugePages(column, size_t(rows) + 1, MissingValue);
            column[0] = 0;
        } else {
            column.clear();
            numeric::ReserveOnHugePages(column, size_t(std::max(rows, 0)) + 1);
        }
    }
    d.ColumnRecords.assign(size_t(std::max(count, 0)), ColumnRecord{});
}

void NoteRows(int32_t n) {
    DataBoundsRecord& b = analysisData().Bounds;
    b.DataMinRows = std::min(b.DataMinRows, n);
    b.DataMaxRows = std::max(b.DataMaxRows, n);
}

bool ReadNumeric(const Workbook& book, int32_t mode, ColumnSelection& s,
                 std::vector<FetchedSpan>& spans) {
    AnalysisData& d = analysisData();
    // Each column's place first, then the columns' numbers read side by side (a read of the
    // sheet changes nothing in it), then what each column read checked in order.
    struct Read {
        int32_t top = 0, bottom = 0, column = 0;
        double sum = 0;
        int32_t last = 0;  // mode 2: the last row that ReadCellNumber reads as not MissingValue
    };
    std::vector<Read> reads(size_t(std::max(s.count, 0)));
    for (int32_t k = 0; k < s.count; ++k) {
        ColumnRecord& rec = d.ColumnRecords[size_t(k)];
        rec.Sum = 0;
        int32_t rowCount = s.rowCounts[size_t(k)];
        int32_t firstRow = 0, column = 0;
        LocateColumnData(book, k, rowCount, s.firstRows, s.columns, firstRow, column);
        Read& r = reads[size_t(k)];
        r.top = s.firstRows[size_t(k)];
        r.bottom = r.top + rowCount - 1;
        r.column = column;
        r.last = r.top - 1;
        spans.push_back({column, r.top, rowCount});
    }
    const platform::grid::Sheet& sheet = book.current();
    numeric::ParallelFor(s.count, [&](int32_t k) {
        Read& r = reads[size_t(k)];
        std::vector<double>& out = d.DataMatrix[size_t(k)];
        // The column is written in order, each entry once: a fill with MissingValue before
        // the read would write a million rows twice.
        out.push_back(0);
        double sum = 0;
        if (mode == 1) {
            // The number and logical cells in row order, read block by block: the cells that
            // ReadCellNumber reads as a value; the rest (texts, missing marks, blanks) are left
            // out.
            sheet.forEachNumber(r.column, r.top, r.bottom, [&](int32_t, double v) {
                if (v == MissingValue || v == MissingMarkerValue) return;
                out.push_back(v);
                sum += v;
            });
        } else {
            // Rows stay in place from the top of the data: an empty first cell is a missing
            // value like an empty cell further down, not a shorter column. Read block by block:
            // every cell that ReadCellNumber does not read as a number is left MissingValue in
            // out.
            sheet.forEachNumber(r.column, r.top, r.bottom, [&](int32_t row, double v) {
                if (v == MissingValue) return;
                r.last = row;
                if (v == MissingMarkerValue) return;
                const size_t at = size_t(row - r.top + 1);
                if (out.size() < at) out.resize(at, MissingValue);
                out.push_back(v);
                sum += v;
            });
        }
        r.sum = sum;
    });
    for (int32_t k = 0; k < s.count; ++k) {
        ColumnRecord& rec = d.ColumnRecords[size_t(k)];
        std::vector<double>& out = d.DataMatrix[size_t(k)];
        Read& r = reads[size_t(k)];
        int32_t m = 0;
        if (mode == 1) {
            m = int32_t(out.size()) - 1;
            out.resize(size_t(s.maxRowCount) + 1, MissingValue);
            rec.Sum = r.sum;
            if (m == 0) {
                dialogs::ClearBusyCursor();
                dialogs::ShowCenteredMessage(
                    QStringLiteral("You must select numerical data for this function"),
                    dialogs::kStyleOkExclamation, kCaption);
                return false;
            }
        } else {
            rec.FirstRow = r.top;
            out.resize(size_t(s.maxRowCount) + 1, MissingValue);
            // Below the last number only a missing mark ("*" text) keeps its row.
            for (int32_t row = r.bottom; row > r.last; --row)
                if (ReadCellNumber(book, row, r.column) != MissingValue) {
                    r.last = row;
                    break;
                }
            m = r.last - r.top + 1;
            rec.Sum = r.sum;
        }
        rec.N = m;
        NoteRows(m);
    }
    return true;
}

}  // namespace

const std::vector<FetchedSpan>& LastFetchSpans() { return SpansStore(); }

void ShowReadError(const QString& description) {
    dialogs::ClearBusyCursor();
    dialogs::ShowCenteredMessage(
        QStringLiteral("Error reading data from worksheet: ") + description,
        dialogs::kStyleOkExclamation, kCaption);
}

void LocateColumnData(const Workbook& book, int32_t k, int32_t& rowCount,
                      std::vector<int32_t>& firstRows, const std::vector<int32_t>& columns,
                      int32_t& firstRow, int32_t& column) {
    ColumnRecord& rec = analysisData().ColumnRecords[size_t(k)];
    const int32_t t = firstRows[size_t(k)];
    const int32_t w = columns[size_t(k)];
    QString title;
    if (ReadCellNumber(book, t, w) == MissingValue &&
        !(title = GetColumnTitle(book, t, w)).isEmpty()) {
        firstRows[size_t(k)] = t + 1;
        rowCount -= 1;
    } else {
        title.clear();
        for (int32_t above = t - 1; above >= t - 2 && above >= 1 && title.isEmpty(); --above)
            if (ReadCellNumber(book, above, w) == MissingValue)
                title = GetColumnTitle(book, above, w);
        if (title.isEmpty()) title = GetColumnTitle(book, 0, w);
    }
    rec.Title = title;
    column = w;
    const int32_t top = firstRows[size_t(k)];
    const int32_t last = top + rowCount - 1;
    int32_t r = top;
    while (r <= last && ReadCellNumber(book, r, w) == MissingValue) ++r;
    rec.FirstRow = r;
    firstRow = r;
}

bool ReadSelectedColumns(const Workbook& book, int32_t mode, ColumnSelection selection,
                         const FetchOptions& options) {
    std::vector<FetchedSpan>& spans = SpansStore();
    spans.clear();
    try {
        const bool numeric = mode == 1 || mode == 2;
        Prepare(selection.count, selection.maxRowCount, !numeric);
        if (selection.count <= 0 || selection.maxRowCount <= 0) return false;
        if (mode == 1 || mode == 2) return ReadNumeric(book, mode, selection, spans);
        if (mode >= 3 && mode <= 6)
            return ReadCategoricalColumns(book, mode, selection, options, spans);
        return false;
    } catch (const std::exception& e) {
        ShowReadError(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool FetchWorksheetData(int32_t mode, int32_t minColumns, int32_t maxColumns, const QString& prompt,
                        bool showGroupingOptions) {
    return FetchWorksheetData(mode, minColumns, maxColumns, prompt, showGroupingOptions,
                              FetchOptions{});
}

bool FetchWorksheetData(int32_t mode, int32_t minColumns, int32_t maxColumns, const QString& prompt,
                        bool showGroupingOptions, const FetchOptions& options) {
    ColumnSelection s;
    if (!SelectDataDialog(s.columns, s.firstRows, s.rowCounts, s.count, s.maxRowCount, minColumns,
                          maxColumns, prompt, showGroupingOptions)) {
        dialogs::ClearBusyCursor();
        SetGridPointer(0);
        FocusWorkbook();
        return false;
    }
    dialogs::SetBusyCursor();
    SetGridPointer(11);
    const Workbook* book = CurrentWorkbookModel();
    const bool ok = book && ReadSelectedColumns(*book, mode, std::move(s), options);
    if (!ok) {
        dialogs::ClearBusyCursor();
        SetGridPointer(0);
        FocusWorkbook();
    }
    return ok;
}

}  // namespace korvane::worksheet
