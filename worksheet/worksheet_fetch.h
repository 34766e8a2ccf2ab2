// The worksheet data fetch: the user selects columns of the current workbook and they are read
// into the analysis data, as numbers (modes 1 and 2) or as categories (modes 3 to 6).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::platform::grid {
class Workbook;
}

namespace korvane::worksheet {

// The selected worksheet columns as the selection step reads them.
struct ColumnSelection {
    std::vector<int32_t> columns;
    std::vector<int32_t> firstRows;
    std::vector<int32_t> rowCounts;
    int32_t count = 0;
    int32_t maxRowCount = 0;  // R, the largest row count
};

struct FetchOptions {
    // Categorical modes 3 and 5 keep every row of the block: an empty or "*" cell stores
    // MissingValue in its row instead of being dropped, so that the codes stay paired with
    // data columns by worksheet row.
    bool keepEveryRow = false;
};

// Where each fetched column's rows lay on the worksheet, below any title cell.
struct FetchedSpan {
    int32_t column = 0;
    int32_t firstRow = 0;
    int32_t rowCount = 0;
};

const std::vector<FetchedSpan>& LastFetchSpans();

// Shows the selection panel when needed, then reads the selection; false when cancelled, when
// the grouping option was switched, or when reading failed (the user has been told).
bool FetchWorksheetData(int32_t mode, int32_t minColumns, int32_t maxColumns, const QString& prompt,
                        bool showGroupingOptions);
bool FetchWorksheetData(int32_t mode, int32_t minColumns, int32_t maxColumns, const QString& prompt,
                        bool showGroupingOptions, const FetchOptions& options);

// Reads a confirmed selection of the given workbook into the analysis data (the fetch after its
// selection step). Messages go through the message service.
bool ReadSelectedColumns(const platform::grid::Workbook& book, int32_t mode,
                         ColumnSelection selection, const FetchOptions& options = {});

// One numeric column's title and first row; a title cell at the top moves firstRows[k] down and
// shortens rowCount.
void LocateColumnData(const platform::grid::Workbook& book, int32_t k, int32_t& rowCount,
                      std::vector<int32_t>& firstRows, const std::vector<int32_t>& columns,
                      int32_t& firstRow, int32_t& column);

// The read-error exit: tells the user and clears the busy pointer.
void ShowReadError(const QString& description);

}  // namespace korvane::worksheet
