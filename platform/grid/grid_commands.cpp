// Undoable mutations of a workbook.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/grid_commands.h"

#include <QCoreApplication>
#include <algorithm>

#include "platform/grid/workbook.h"

namespace korvane::platform::grid {

// Holds changes to a workbook as objects that can be undone, each acting on the Workbook passed to
// it. Block, move, layout and rename commands keep both states and apply one or the other, while
// the sheet commands create Sheet objects or take them out and put them back. CellRunCommand
// gathers several edits into one step: takeFormerCells empties a block or move command into a
// FormerCells, which its constructor and join accept. Sheets are named by index, so commands must
// be undone in reverse order for an index to mean the same sheet.
CellBlockCommand::CellBlockCommand(QString text, int sheet, CellRange block,
                                   std::vector<StoredCell> before, std::vector<StoredCell> after)
    : GridCommand(std::move(text)),
      m_sheet(sheet),
      m_block(block),
      m_before(std::move(before)),
      m_after(std::move(after)) {}

void CellBlockCommand::redo(Workbook& book) { book.applyCells(m_sheet, m_block, m_after); }
void CellBlockCommand::undo(Workbook& book) { book.applyCells(m_sheet, m_block, m_before); }

// The contents are moved out or cleared, so the command must not be undone or redone after this
// call.
FormerCells CellBlockCommand::takeFormerCells() {
    m_after.clear();
    return FormerCells{m_sheet, {m_block}, std::move(m_before)};
}

CellMoveCommand::CellMoveCommand(QString text, int sheet, CellRange block,
                                 std::vector<StoredCell> before, std::vector<StoredCell> after,
                                 std::vector<StoredCell> formulasBefore,
                                 std::vector<StoredCell> formulasAfter)
    : GridCommand(std::move(text)),
      m_sheet(sheet),
      m_block(block),
      m_before(std::move(before)),
      m_after(std::move(after)),
      m_formulasBefore(std::move(formulasBefore)),
      m_formulasAfter(std::move(formulasAfter)) {}

void CellMoveCommand::redo(Workbook& book) {
    book.applyMovedCells(m_sheet, m_block, m_after, m_formulasAfter);
}
void CellMoveCommand::undo(Workbook& book) {
    book.applyMovedCells(m_sheet, m_block, m_before, m_formulasBefore);
}

FormerCells CellMoveCommand::takeFormerCells() {
    FormerCells former{m_sheet, {m_block}, std::move(m_before)};
    former.places.reserve(1 + m_formulasBefore.size());
    former.cells.reserve(former.cells.size() + m_formulasBefore.size());
    // The formula cells join as one-cell places beside the block, so that undoing a run covers
    // them too. Each position is copied before its cell is moved from.
    for (StoredCell& cell : m_formulasBefore) {
        const CellRef at = cell.first;
        former.places.push_back(CellRange{at.row, at.column, at.row, at.column});
        former.cells.push_back(std::move(cell));
    }
    m_after.clear();
    m_formulasBefore.clear();
    m_formulasAfter.clear();
    return former;
}

LineStepCommand::LineStepCommand(QString text, int sheet, LineChange change)
    : GridCommand(std::move(text)), m_sheet(sheet), m_change(change) {}

// m_gone and m_former stay with the command between the two calls, so unstepLines receives the
// same objects that stepLines was given.
void LineStepCommand::redo(Workbook& book) { book.stepLines(m_sheet, m_change, m_gone, m_former); }
void LineStepCommand::undo(Workbook& book) {
    book.unstepLines(m_sheet, m_change, m_gone, m_former);
}

CellRunCommand::CellRunCommand(QString text, FormerCells first)
    : GridCommand(std::move(text)), m_sheet(first.sheet), m_cells(std::move(first.cells)) {
    // Starts from a real place, because addPlace only widens the bounds and would keep a default
    // range inside them.
    m_bounds = first.places.empty() ? CellRange{} : first.places.front();
    for (const CellRange& place : first.places) addPlace(place);
}

bool CellRunCommand::inPlaces(int32_t row, int32_t column) const {
    if (m_singles.contains(cellKey(row, column))) return true;
    for (const CellRange& block : m_blocks)
        if (block.contains(row, column)) return true;
    return false;
}

// One recorded place must hold the whole of the given one: with only the blocks A1:A2 and A3:A4
// recorded, A1:A4 is not held.
bool CellRunCommand::holds(const CellRange& place) const {
    if (place.row1 == place.row2 && place.column1 == place.column2 &&
        m_singles.contains(cellKey(place.row1, place.column1)))
        return true;
    for (const CellRange& block : m_blocks)
        if (place.row1 >= block.row1 && place.row2 <= block.row2 &&
            place.column1 >= block.column1 && place.column2 <= block.column2)
            return true;
    return false;
}

void CellRunCommand::addPlace(const CellRange& place) {
    m_bounds =
        CellRange{std::min(m_bounds.row1, place.row1), std::min(m_bounds.column1, place.column1),
                  std::max(m_bounds.row2, place.row2), std::max(m_bounds.column2, place.column2)};
    const auto inside = [](const CellRange& inner, const CellRange& outer) {
        return inner.row1 >= outer.row1 && inner.row2 <= outer.row2 &&
               inner.column1 >= outer.column1 && inner.column2 <= outer.column2;
    };
    for (const CellRange& block : m_blocks)
        if (inside(place, block)) return;
    // Single cells go into a hash set, which drops repeats and keeps a long run of one-cell edits
    // from lengthening the scans over m_blocks.
    if (place.row1 == place.row2 && place.column1 == place.column2) {
        m_singles.insert(cellKey(place.row1, place.column1));
        return;
    }
    // The blocks stay few however many changes join: a block drops those it holds.
    std::erase_if(m_blocks, [&](const CellRange& block) { return inside(block, place); });
    m_blocks.push_back(place);
}

void CellRunCommand::join(QString text, FormerCells later) {
    // Every cell of the later change's places outside the run's was untouched until it came, so
    // its former content is the run's too.
    for (StoredCell& cell : later.cells)
        if (!inPlaces(cell.first.row, cell.first.column)) m_cells.push_back(std::move(cell));
    // This has to follow the filter above: added first, the places would make inPlaces true for
    // the later cells, and their former contents would be dropped.
    for (const CellRange& place : later.places) addPlace(place);
    setText(std::move(text));
}

void CellRunCommand::redo(Workbook&) {}

void CellRunCommand::undo(Workbook& book) {
    std::vector<CellRange> places = m_blocks;
    places.reserve(places.size() + size_t(m_singles.size()));
    for (const uint64_t key : m_singles) {
        const auto row = int32_t(key >> 32), column = int32_t(key & 0xFFFFFFFF);
        places.push_back(CellRange{row, column, row, column});
    }
    book.restoreCells(m_sheet, places, m_cells, m_bounds);
}

CellListCommand::CellListCommand(QString text, int sheet, CellRange bounds,
                                 std::vector<Written> written, std::vector<QString> texts)
    : GridCommand(std::move(text)),
      m_sheet(sheet),
      m_bounds(bounds),
      m_written(std::move(written)),
      m_texts(std::move(texts)) {}

void CellListCommand::redo(Workbook&) {}

void CellListCommand::undo(Workbook& book) {
    Sheet& s = book.sheet(m_sheet);
    // Walking backwards matters when a cell was written more than once: the oldest entry is
    // applied last, so the cell ends with the content recorded for its first write.
    for (auto it = m_written.rbegin(); it != m_written.rend(); ++it) {
        CellContent c;
        c.number = it->number;
        c.style = it->style;
        c.kind = it->kind;
        c.error = it->error;
        // The text number counts from 1, with 0 for no text, so 3 reads m_texts[2].
        if (it->text != 0) c.text = m_texts[it->text - 1];
        s.setContent(it->cell.row, it->cell.column, c);
    }
    book.cellsRestored(m_sheet, m_bounds);
}

LayoutCommand::LayoutCommand(QString text, int sheet, SheetLayout before, SheetLayout after)
    : GridCommand(std::move(text)),
      m_sheet(sheet),
      m_before(std::move(before)),
      m_after(std::move(after)) {}

void LayoutCommand::redo(Workbook& book) { book.setLayout(m_sheet, m_after); }
void LayoutCommand::undo(Workbook& book) { book.setLayout(m_sheet, m_before); }

InsertSheetsCommand::InsertSheetsCommand(int position, std::vector<QString> names)
    : GridCommand(QCoreApplication::translate("Workbook", "Insert Sheet")),
      m_position(position),
      m_names(std::move(names)) {}

void InsertSheetsCommand::redo(Workbook& book) {
    // Read before the insertion, so that undo can return to the index that was current without the
    // new sheets.
    m_previousCurrent = book.currentSheet();
    std::vector<std::unique_ptr<Sheet>> sheets;
    // Each redo builds new sheets from the names alone, since undo does not keep the ones it takes
    // out.
    for (const QString& name : m_names) sheets.push_back(std::make_unique<Sheet>(name));
    book.insertSheetObjects(m_position, std::move(sheets));
}

void InsertSheetsCommand::undo(Workbook& book) {
    // Each removal brings the next inserted sheet down to m_position, so two sheets inserted at 1
    // are both taken at 1.
    for (size_t k = 0; k < m_names.size(); ++k) book.takeSheet(m_position);
    book.setCurrentSheet(m_previousCurrent);
}

DeleteSheetCommand::DeleteSheetCommand(int sheet)
    : GridCommand(QCoreApplication::translate("Workbook", "Delete Sheet")), m_sheet(sheet) {}

// The command owns the sheet while it is deleted, so its contents survive without a copy.
void DeleteSheetCommand::redo(Workbook& book) { m_removed = book.takeSheet(m_sheet); }

void DeleteSheetCommand::undo(Workbook& book) {
    // Undo moves the sheet out of m_removed, so a second undo without a redo in between stops
    // here.
    if (!m_removed) return;
    std::vector<std::unique_ptr<Sheet>> sheets;
    sheets.push_back(std::move(m_removed));
    book.insertSheetObjects(m_sheet, std::move(sheets));
}

RenameSheetCommand::RenameSheetCommand(int sheet, QString before, QString after)
    : GridCommand(QCoreApplication::translate("Workbook", "Rename Sheet")),
      m_sheet(sheet),
      m_before(std::move(before)),
      m_after(std::move(after)) {}

void RenameSheetCommand::redo(Workbook& book) { book.renameSheet(m_sheet, m_after); }
void RenameSheetCommand::undo(Workbook& book) { book.renameSheet(m_sheet, m_before); }

}  // namespace korvane::platform::grid
