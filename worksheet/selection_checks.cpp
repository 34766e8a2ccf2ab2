// Checks on top of the data fetch.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/selection_checks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "worksheet/analysis_data.h"
#include "worksheet/cell_access.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::worksheet {

namespace dialogs = platform::dialogs;
namespace grid = platform::grid;

namespace {
// Judges the columns of the last fetch and either reports what is wrong or evens them out.
// CheckEqualColumns drives the loop: fetch, compare lengths, then a message or
// PadColumnsWithMissing, then a new fetch. Apart from CheckEqualGroupSizes, which works on its
// arguments, the checks depend on the shared analysis data and fetch spans, so they need a fetch
// before them. Records, matrix columns and spans are matched by index, and the values of a column
// start at index 1.
const QString kCaption = QStringLiteral("Worksheet Data Selection");
}

namespace {

// The first text cell (not a missing mark) of a fetched column that the selection gave enough
// rows but that came out shorter: the text, not the selection, cut the column short.
bool TextCutColumnShort(int32_t requiredRows, QString& title, QString& cell, QString& text) {
    const grid::Workbook* book = CurrentWorkbookModel();
    if (book == nullptr) return false;
    const AnalysisData& d = analysisData();
    const std::vector<FetchedSpan>& spans = LastFetchSpans();
    for (size_t k = 0; k < spans.size() && k < d.ColumnRecords.size(); ++k) {
        const FetchedSpan& span = spans[k];
        // With 10 rows required, a span of 10 rows that gave 7 values is searched; a span of 8
        // rows is passed over, because there the selection itself was too short.
        if (d.ColumnRecords[k].N == requiredRows || span.rowCount < requiredRows) continue;
        for (int32_t row = span.firstRow; row < span.firstRow + span.rowCount; ++row) {
            // A cell counts as text when it is not empty and yet reads as MissingValue; the first
            // such cell ends the search.
            if (ReadCellNumber(*book, row, span.column) != MissingValue ||
                book->cellType(row, span.column) == grid::kTypeEmpty)
                continue;
            title = d.ColumnRecords[k].Title;
            cell =
                grid::Workbook::rangeAddress(grid::CellRange{row, span.column, row, span.column});
            text = book->formattedText(row, span.column);
            return true;
        }
    }
    return false;
}

}  // namespace

// One message appears either way: the one naming a text cell if it applies, else the general one.
void ShowColumnLengthError(int32_t requiredRows, int32_t mode) {
    // The hint about text only where text cut the column short; a column that is simply of
    // another length holds no text to speak of.
    if ((mode == 1 || mode == 2) && ShowTextCutColumnError(requiredRows)) return;
    dialogs::ClearBusyCursor();
    dialogs::ShowCenteredMessage(
        QStringLiteral("Error: all columns selected must be %1 rows long.").arg(requiredRows),
        dialogs::kHelpButton + dialogs::kExclamation, kCaption);
}

// When it returns false nothing has been shown, so the caller can still put up its own message.
bool ShowTextCutColumnError(int32_t requiredRows) {
    QString title, cell, cellText;
    if (!TextCutColumnShort(requiredRows, title, cell, cellText)) return false;
    dialogs::ClearBusyCursor();
    // The three texts go into one arg call, which replaces them in a single pass: a \"%2\" inside
    // a title or cell is not taken for a place to fill.
    dialogs::ShowCenteredMessage(
        QStringLiteral("Error: %1 holds text, not numbers (cell %2 holds \"%3\").")
                .arg(title, cell, cellText) +
            QStringLiteral("\r\n\r\nThe rows must contain numeric data not text."),
        dialogs::kHelpButton + dialogs::kExclamation, kCaption);
    return true;
}

bool CheckEqualColumns(int32_t requiredRows, int32_t mode, int32_t minColumns, int32_t maxColumns,
                       const QString& prompt, bool showGroupingOptions) {
    for (;;) {
        if (!FetchWorksheetData(mode, minColumns, maxColumns, prompt, showGroupingOptions))
            return false;
        const AnalysisData& d = analysisData();
        // Comparing with the shortest length is enough to prove all lengths equal. Columns of 10
        // and 12 rows with 10 required have the right minimum but still fail here.
        const bool equal =
            std::all_of(d.ColumnRecords.begin(), d.ColumnRecords.end(),
                        [&](const ColumnRecord& r) { return r.N == d.Bounds.DataMinRows; });
        if (requiredRows != 0) {
            if (d.Bounds.DataMinRows == requiredRows && equal) return true;
            ShowColumnLengthError(requiredRows, mode);
        } else {
            if (equal) return true;
            dialogs::ClearBusyCursor();
            const int32_t answer = dialogs::ShowCenteredMessage(
                QStringLiteral("Warning: unequal length columns, if you select yes then\r\n"
                               "the jagged ends of columns will be padded with missing data."),
                dialogs::kHelpButton + dialogs::kExclamation + dialogs::kOkCancel, kCaption);
            // Declining the padding does not end the method: it goes on to a new selection, like
            // the wrong-length case.
            if (answer == dialogs::kResultOk) {
                PadColumnsWithMissing();
                return true;
            }
        }
        // Clears the rejected range before the next fetch; SelectDataDialog would otherwise take a
        // range with a fitting column count again without asking.
        CollapseSelectionToActiveCell();
    }
}

// Example: A starts at row 2 and B at row 4, both with 5 values. The top is row 2 and the common
// length 4 - 2 + 5 = 7. B moves down by 2 to places 3 to 7 with places 1 and 2 missing, and A gets
// missing values at 6 and 7.
void PadColumnsWithMissing() {
    AnalysisData& d = analysisData();
    const size_t count = std::min(d.ColumnRecords.size(), d.DataMatrix.size());
    int32_t top = std::numeric_limits<int32_t>::max();
    for (size_t k = 0; k < count; ++k) top = std::min(top, d.ColumnRecords[k].FirstRow);
    // A column moved down keeps all its values: the common length covers its last one.
    int32_t length = d.Bounds.DataMaxRows;
    for (size_t k = 0; k < count; ++k) {
        const ColumnRecord& rec = d.ColumnRecords[k];
        if (rec.N > 0 && rec.FirstRow > top) length = std::max(length, rec.FirstRow - top + rec.N);
    }
    for (size_t k = 0; k < count; ++k) {
        std::vector<double>& column = d.DataMatrix[k];
        // One element more than the length, since index 0 holds no row.
        if (column.size() < size_t(length) + 1) column.resize(size_t(length) + 1, MissingValue);
        ColumnRecord& rec = d.ColumnRecords[k];
        if (rec.FirstRow > top) {
            const int32_t shift = rec.FirstRow - top;
            // Runs from the last value back: going forward with a shift of 2, value 1 would
            // overwrite value 3 before that had moved.
            for (int32_t i = rec.N; i >= 1; --i) {
                column[size_t(i + shift)] = column[size_t(i)];
                column[size_t(i)] = MissingValue;
            }
            // The limit matters for a column without values that starts far down: its shift can
            // exceed the common length and so the end of the vector.
            for (int32_t i = 1; i <= std::min(shift, length); ++i) column[size_t(i)] = MissingValue;
            rec.FirstRow = top;
        }
        rec.N = length;
    }
    d.Bounds.DataMaxRows = length;
}

bool CheckWholeCounts(const QString& what, const QString& caption) {
    const AnalysisData& d = analysisData();
    const std::vector<FetchedSpan>& spans = LastFetchSpans();
    // With nothing fetched there is nothing to object to, so the check passes.
    if (d.ColumnRecords.empty() || d.DataMatrix.empty()) return true;
    const ColumnRecord& rec = d.ColumnRecords[0];
    const std::vector<double>& column = d.DataMatrix[0];
    for (int32_t i = 1; i <= rec.N && size_t(i) < column.size(); ++i) {
        const double v = column[size_t(i)];
        // 0 and 3 pass, -1 and 2.5 do not. MissingValue is tested first so that it passes whatever
        // its number is.
        if (v == MissingValue || (v >= 0 && v == std::floor(v))) continue;
        // Rows are read in place from the column's first number on.
        const int32_t row = rec.FirstRow + i - 1;
        const int32_t col = spans.empty() ? 0 : spans[0].column;
        const grid::Workbook* book = CurrentWorkbookModel();
        const QString cell = grid::Workbook::rangeAddress(grid::CellRange{row, col, row, col});
        // Prefers the cell's own text, so the user reads what the sheet holds; the fetched number
        // stands in when there is no current workbook.
        const QString shown = book != nullptr ? book->text(row, col) : QString::number(v);
        dialogs::ClearBusyCursor();
        dialogs::ShowCenteredMessage(
            QStringLiteral("Error: the cell %1 holds %2: each %3 must be a whole number of 0 or "
                           "more.")
                .arg(cell, shown, what),
            dialogs::kHelpButton + dialogs::kExclamation, caption);
        return false;
    }
    return true;
}

// ok is only ever set to false, so the caller must start it as true. Example: sizes 8, 8 and 7
// from index 1 with requiredSize -1 set requiredSize to 8, and the third group brings the message.
void CheckEqualGroupSizes(int32_t& requiredSize, const std::vector<int32_t>& groupSizes,
                          int32_t groupCount, bool& ok, const QString& caption) {
    if (requiredSize == 0) return;
    // Written back through the reference, so the caller also learns the size taken from the first
    // group.
    if (requiredSize == -1) requiredSize = groupSizes.size() > 1 ? groupSizes[1] : 0;
    for (int32_t i = 1; i <= groupCount && size_t(i) < groupSizes.size(); ++i) {
        if (groupSizes[size_t(i)] != requiredSize) {
            dialogs::ClearBusyCursor();
            dialogs::ShowCenteredMessage(QStringLiteral("Error: all groups must be the same size."),
                                         dialogs::kStyleOkExclamation, caption);
            ok = false;
            return;
        }
    }
}

}  // namespace korvane::worksheet
