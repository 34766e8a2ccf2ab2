// How the references of a formula follow cells that move: rows or columns inserted or deleted,
// and a block of cells moved elsewhere on its sheet.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/grid/grid_types.h"

namespace korvane::platform::grid {

// Cells inserted or deleted along one direction of a sheet: `count` lines from `first` on (rows
// when `rows`, else columns), in the band of lines across from `bandFirst` to `bandLast` (the
// columns whose cells move down or up, or the rows whose cells move right or left; the whole
// sheet for whole rows or columns). The cells beyond move on by `count`, or back over the
// deleted ones.
struct LineChange {
    bool rows = true;
    bool insert = true;
    int32_t first = 1;
    int32_t count = 1;
    int32_t bandFirst = 1;
    int32_t bandLast = kMaxColumns;
};

// The source with its references following the cells: a reference beyond the change moves
// with its cell (whether or not it carries "$"); a range grows by cells inserted inside it and
// shrinks by cells deleted from it; a reference whose cells were all deleted, or pushed off the
// sheet, becomes #REF!. A range that the band holds only in part is left alone, since its
// cells do not move together.
QString formulaAfterLineChange(const QString& source, const LineChange& change);
// A range (in order) as formulaAfterLineChange leaves a reference to it; false when none of its
// cells is left.
bool rangeAfterLineChange(CellRange& range, const LineChange& change);

// Many single lines deleted at once from one band, each taking the cells beyond it back by one:
// the references as deleting the lines one by one would leave them (in any order).
struct LinesDeleted {
    bool rows = true;
    std::vector<int32_t> lines;  // in order, each once
    int32_t bandFirst = 1;
    int32_t bandLast = kMaxColumns;
};
QString formulaAfterLinesDeleted(const QString& source, const LinesDeleted& deleted);

// A block of cells moved by an offset on its sheet: a reference or range that lies wholly in
// the block moves with it; every other reference keeps naming the cells it named.
struct BlockMove {
    CellRange block;
    int32_t rowOffset = 0;
    int32_t columnOffset = 0;
};
QString formulaAfterMove(const QString& source, const BlockMove& move);

}  // namespace korvane::platform::grid
