// Cells copied for a paste inside the program: what each cell holds (its formula, value and
// format) and the block it came from, carried on the clipboard beside the plain text that
// other programs read.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/grid/cell_style.h"
#include "platform/grid/grid_types.h"
#include "platform/grid/sheet.h"

namespace korvane::platform::grid {

// The clipboard format of copied cells; private to the program.
inline constexpr char kCellClipMimeType[] = "application/x-korvane-cells";

struct CellClip {
    struct Cell {
        int32_t row = 0;  // from the block's first row and column
        int32_t column = 0;
        CellContent content;  // its style index unused: the format is `style`
        CellStyle style;
    };
    CellRange source;  // the block as copied
    std::vector<Cell> cells;
};

QByteArray encodeCellClip(const CellClip& clip);
// False (and `clip` untouched) for bytes that are not a whole clip of a block on the sheet.
bool decodeCellClip(const QByteArray& bytes, CellClip& clip);

}  // namespace korvane::platform::grid
