// fetched_cells.h: where the values of a fetched column lie on the sheet, so that a refusal can
// name the cell that holds the value it refuses.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

#include "worksheet/cell_access.h"  // ColumnLetters

namespace korvane::worksheet {

// One fetched column's cells, kept past the next fetch (which replaces the analysis data).
struct FetchedColumnCells {
    int32_t column = 0;
    int32_t top = 0;       // first row of the selection below any title
    int32_t firstRow = 0;  // row of the column's first value in place (modes 2 to 6)
    int32_t rowCount = 0;
    bool numbersOnly = false;  // mode 1: only the number cells were read, in row order
};

// The k-th column of the last fetch (from 0), read in the given mode.
FetchedColumnCells FetchedCells(int32_t k, int32_t mode);
// The sheet row of the index-th value (from 1) of the column; 0 when there is none.
int32_t FetchedValueRow(const FetchedColumnCells& cells, int32_t index);
// "the cell B7 holds "12"" or "the cell B7 is empty", as the current sheet shows it.
QString CellHolding(int32_t row, int32_t column);
// The same for the index-th value of a fetched column; "value index of the column" when its
// cell cannot be found.
QString FetchedValueHolding(const FetchedColumnCells& cells, int32_t index);

}  // namespace korvane::worksheet
