// overwrite_question.h: the one question asked before a bulk write (an import, a paste) goes
// over cells that hold data.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

#include "platform/grid/grid_types.h"

class QWidget;

namespace korvane::platform::grid {
class Workbook;
}

namespace korvane::worksheet {

// The cells of a block of the current sheet that hold a value or a formula (formats alone do
// not count): how many, and the smallest range around them.
struct DataInBlock {
    int64_t cells = 0;
    platform::grid::CellRange around{};
};
DataInBlock DataIn(const platform::grid::Workbook& book, const platform::grid::CellRange& block);

// The question's text for the cells found; what names the write ("the import").
QString WriteOverDataPrompt(const DataInBlock& found, const QString& what);

// True when the block holds no data, or when the user agrees to replace it; No is the default
// button, so that a stray Enter loses nothing.
bool ConfirmWriteOverData(const platform::grid::Workbook& book,
                          const platform::grid::CellRange& block, const QString& what,
                          const QString& caption, QWidget* owner);

}  // namespace korvane::worksheet
