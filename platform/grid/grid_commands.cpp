// Undoable mutations of a workbook.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/grid_commands.h"

#include <QCoreApplication>

#include "platform/grid/workbook.h"

namespace korvane::platform::grid {

CellBlockCommand::CellBlockCommand(QString text, int sheet, CellRange block,
                                   std::vector<StoredCell> before, std::vector<StoredCell> after)
    : GridCommand(std::move(text)),
      m_sheet(sheet),
      m_block(block),
      m_before(std::move(before)),
      m_after(std::move(after)) {}

void CellBlockCommand::redo(Workbook& book) { book.applyCells(m_sheet, m_block, m_after); }
void CellBlockCommand::undo(Workbook& book) { book.applyCells(m_sheet, m_block, m_before); }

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
    for (auto it = m_written.rbegin(); it != m_written.rend(); ++it) {
        CellContent c;
        c.number = it->number;
        c.style = it->style;
        c.kind = it->kind;
        c.error = it->error;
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
    m_previousCurrent = book.currentSheet();
    std::vector<std::unique_ptr<Sheet>> sheets;
    for (const QString& name : m_names) sheets.push_back(std::make_unique<Sheet>(name));
    book.insertSheetObjects(m_position, std::move(sheets));
}

void InsertSheetsCommand::undo(Workbook& book) {
    for (size_t k = 0; k < m_names.size(); ++k) book.takeSheet(m_position);
    book.setCurrentSheet(m_previousCurrent);
}

DeleteSheetCommand::DeleteSheetCommand(int sheet)
    : GridCommand(QCoreApplication::translate("Workbook", "Delete Sheet")), m_sheet(sheet) {}

void DeleteSheetCommand::redo(Workbook& book) { m_removed = book.takeSheet(m_sheet); }

void DeleteSheetCommand::undo(Workbook& book) {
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
