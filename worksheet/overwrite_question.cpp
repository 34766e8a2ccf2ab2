// overwrite_question.cpp: the question before a bulk write over cells that hold data.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/overwrite_question.h"

#include <algorithm>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"

namespace korvane::worksheet {

namespace dialogs = platform::dialogs;
using platform::grid::CellContent;
using platform::grid::CellRange;
using platform::grid::Workbook;

// Walks the block column by column. A block wholly beyond the used part of the sheet runs no loop
// and gives 0 cells.
DataInBlock DataIn(const Workbook& book, const CellRange& block) {
    DataInBlock found;
    // The loops run upwards from the first corner, so the corners must be in order.
    const CellRange b = block.normalized();
    const platform::grid::Sheet& sheet = book.current();
    // Clipping to the used area keeps a block of whole columns from being walked to its end.
    const int32_t lastColumn = std::min(b.column2, sheet.lastColumn());
    const int32_t lastRow = std::min(b.row2, sheet.lastRow());
    for (int32_t c = b.column1; c <= lastColumn; ++c)
        sheet.forEachInColumn(c, b.row1, lastRow, [&](int32_t r, const CellContent& cell) {
            if (!cell.hasValue()) return;
            // The first cell sets the range outright, since the default range is no valid start
            // for the minimums. B3 followed by D2 widens to B2:D3.
            if (found.cells++ == 0) {
                found.around = CellRange{r, c, r, c};
                return;
            }
            found.around.row1 = std::min(found.around.row1, r);
            found.around.row2 = std::max(found.around.row2, r);
            found.around.column1 = std::min(found.around.column1, c);
            found.around.column2 = std::max(found.around.column2, c);
        });
    return found;
}

QString WriteOverDataPrompt(const DataInBlock& found, const QString& what) {
    const QString place = Workbook::rangeAddress(found.around);
    if (found.cells == 1)
        return QStringLiteral(
                   "The cell %1 already holds data, which %2 would replace.\r\n\r\nDo you want "
                   "to replace it?")
            .arg(place, what);
    // The range can include empty cells, so the count is given as well: B3 and D2 read as B2:D3
    // with 2 cells. Passing all three texts in one arg call keeps a "%1" inside what from being
    // replaced.
    return QStringLiteral(
               "The cells %1 already hold data (%2 cells), which %3 would replace.\r\n\r\nDo "
               "you want to replace them?")
        .arg(place, QString::number(found.cells), what);
}

bool ConfirmWriteOverData(const Workbook& book, const CellRange& block, const QString& what,
                          const QString& caption, QWidget* owner) {
    const DataInBlock found = DataIn(book, block);
    if (found.cells == 0) return true;
    // A busy cursor set by the caller would otherwise stay on while the user has to answer.
    dialogs::ClearBusyCursor();
    const int32_t answer = dialogs::ShowCenteredMessage(
        WriteOverDataPrompt(found, what),
        dialogs::kYesNo | dialogs::kQuestion | dialogs::kDefaultButton2, caption, std::nullopt,
        std::nullopt, owner);
    // Any answer other than Yes counts as a refusal.
    return answer == dialogs::kResultYes;
}

}  // namespace korvane::worksheet
