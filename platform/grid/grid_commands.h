// Undoable mutations of a workbook: each change of user data is one of these command objects.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "platform/grid/sheet.h"

namespace korvane::platform::grid {

class Workbook;

class GridCommand {
public:
    explicit GridCommand(QString text) : m_text(std::move(text)) {}
    virtual ~GridCommand() = default;
    const QString& text() const { return m_text; }
    virtual void redo(Workbook& book) = 0;
    virtual void undo(Workbook& book) = 0;

private:
    QString m_text;
};

using StoredCell = std::pair<CellRef, CellContent>;

// Replaces every cell of a block of one sheet: the cells before and after are kept, so undo puts
// back exactly what was there (values, formulas and formats).
class CellBlockCommand : public GridCommand {
public:
    CellBlockCommand(QString text, int sheet, CellRange block, std::vector<StoredCell> before,
                     std::vector<StoredCell> after);
    void redo(Workbook& book) override;
    void undo(Workbook& book) override;

private:
    int m_sheet;
    CellRange m_block;
    std::vector<StoredCell> m_before;
    std::vector<StoredCell> m_after;
};

// Cells moved on a sheet (rows or columns inserted or deleted, cut cells pasted): a block
// replaced as by CellBlockCommand, and the formulas outside it whose references followed the
// moved cells, each before and after.
class CellMoveCommand : public GridCommand {
public:
    CellMoveCommand(QString text, int sheet, CellRange block, std::vector<StoredCell> before,
                    std::vector<StoredCell> after, std::vector<StoredCell> formulasBefore,
                    std::vector<StoredCell> formulasAfter);
    void redo(Workbook& book) override;
    void undo(Workbook& book) override;

private:
    int m_sheet;
    CellRange m_block;
    std::vector<StoredCell> m_before;
    std::vector<StoredCell> m_after;
    std::vector<StoredCell> m_formulasBefore;
    std::vector<StoredCell> m_formulasAfter;
};

// Cells written one by one in a bulk write (see Workbook::setRepaint), in a workbook without
// formulas: each written cell's former value and format, in the order written, so that undo,
// going backwards, leaves every cell as it was before its first write. Only undo is ever asked
// of it.
class CellListCommand : public GridCommand {
public:
    struct Written {
        CellRef cell;
        double number = 0;
        uint32_t text = 0;  // 1-based index into the former texts; 0 = none
        uint16_t style = 0;
        ValueKind kind = ValueKind::Empty;
        FormulaError error = FormulaError::None;
    };
    CellListCommand(QString text, int sheet, CellRange bounds, std::vector<Written> written,
                    std::vector<QString> texts);
    void redo(Workbook& book) override;
    void undo(Workbook& book) override;

private:
    int m_sheet;
    CellRange m_bounds;
    std::vector<Written> m_written;
    std::vector<QString> m_texts;
};

// Changes a sheet's layout (widths, heights, headings, hidden rows, protection, print area).
class LayoutCommand : public GridCommand {
public:
    LayoutCommand(QString text, int sheet, SheetLayout before, SheetLayout after);
    void redo(Workbook& book) override;
    void undo(Workbook& book) override;

private:
    int m_sheet;
    SheetLayout m_before;
    SheetLayout m_after;
};

// Inserts sheets at a position.
class InsertSheetsCommand : public GridCommand {
public:
    InsertSheetsCommand(int position, std::vector<QString> names);
    void redo(Workbook& book) override;
    void undo(Workbook& book) override;

private:
    int m_position;
    std::vector<QString> m_names;
    int m_previousCurrent = 1;
};

// Deletes one sheet, keeping it for undo.
class DeleteSheetCommand : public GridCommand {
public:
    explicit DeleteSheetCommand(int sheet);
    void redo(Workbook& book) override;
    void undo(Workbook& book) override;

private:
    int m_sheet;
    std::unique_ptr<Sheet> m_removed;
};

class RenameSheetCommand : public GridCommand {
public:
    RenameSheetCommand(int sheet, QString before, QString after);
    void redo(Workbook& book) override;
    void undo(Workbook& book) override;

private:
    int m_sheet;
    QString m_before;
    QString m_after;
};

}  // namespace korvane::platform::grid
