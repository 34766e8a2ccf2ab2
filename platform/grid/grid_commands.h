// Undoable mutations of a workbook: each change of user data is one of these command objects.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSet>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "platform/grid/sheet.h"

namespace korvane::platform::grid {

class Workbook;

using StoredCell = std::pair<CellRef, CellContent>;

// What undo needs of a change of cells: the places on one sheet it may have changed (blocks,
// single cells as blocks of one) and the cells there as they were before it; a place's cell
// not listed was empty.
struct FormerCells {
    int sheet = 0;
    std::vector<CellRange> places;
    std::vector<StoredCell> cells;
};

class GridCommand {
public:
    explicit GridCommand(QString text) : m_text(std::move(text)) {}
    virtual ~GridCommand() = default;
    const QString& text() const { return m_text; }
    // The name of the latest change it stands for, for Undo's menu item.
    void retitle(QString text) { m_text = std::move(text); }
    virtual void redo(Workbook& book) = 0;
    virtual void undo(Workbook& book) = 0;
    // The sheet of a change of cells and nothing else, whose undo its former cells give
    // whole; 0 for any other change.
    virtual int cellSheet() const { return 0; }
    // A change of cells gives up its former cells (the command is then only discarded).
    virtual FormerCells takeFormerCells() { return {}; }
    // The copies of cells the command keeps, before and after its change.
    virtual size_t keptCells() const { return 0; }

protected:
    void setText(QString text) { m_text = std::move(text); }

private:
    QString m_text;
};

// Replaces every cell of a block of one sheet: the cells before and after are kept, so undo puts
// back exactly what was there (values, formulas and formats).
class CellBlockCommand : public GridCommand {
public:
    CellBlockCommand(QString text, int sheet, CellRange block, std::vector<StoredCell> before,
                     std::vector<StoredCell> after);
    void redo(Workbook& book) override;
    void undo(Workbook& book) override;
    int cellSheet() const override { return m_sheet; }
    FormerCells takeFormerCells() override;
    size_t keptCells() const override { return m_before.size() + m_after.size(); }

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
    int cellSheet() const override { return m_sheet; }
    FormerCells takeFormerCells() override;
    size_t keptCells() const override {
        return m_before.size() + m_after.size() + m_formulasBefore.size() + m_formulasAfter.size();
    }

private:
    int m_sheet;
    CellRange m_block;
    std::vector<StoredCell> m_before;
    std::vector<StoredCell> m_after;
    std::vector<StoredCell> m_formulasBefore;
    std::vector<StoredCell> m_formulasAfter;
};

// Cells inserted or deleted along a sheet (rows, columns, or cells of a band), moved in place:
// it keeps the cells the step takes off the sheet and the references of the formulas it
// changed, and is undone by the inverse step, so that it costs what it deletes and the
// formulas it changes, not the cells it moves.
class LineStepCommand : public GridCommand {
public:
    LineStepCommand(QString text, int sheet, LineChange change);
    void redo(Workbook& book) override;
    void undo(Workbook& book) override;
    size_t keptCells() const override { return m_gone.size() + m_former.size(); }
    int sheet() const { return m_sheet; }
    const LineChange& change() const { return m_change; }

private:
    int m_sheet;
    LineChange m_change;
    std::vector<StoredCell> m_gone;
    std::vector<Sheet::FormerReferences> m_former;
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
    size_t keptCells() const override { return m_written.size(); }

private:
    int m_sheet;
    CellRange m_bounds;
    std::vector<Written> m_written;
    std::vector<QString> m_texts;
};

// Changes of cells on one sheet that follow one another in an undo step (one or more), as undo
// needs them: the cells of every place they changed, as they were before the first of them.
// Undo puts those back at once, which leaves the sheet as undoing each change in turn would,
// and the run keeps one copy of each cell of its places however many changes it joins (a
// change's own command keeps its cells before and after). Only undo is ever asked of it.
class CellRunCommand : public GridCommand {
public:
    CellRunCommand(QString text, FormerCells first);
    // A later change of the run's sheet: its cells in places the run already has are newer
    // than the run's copies, and are dropped.
    void join(QString text, FormerCells later);
    void redo(Workbook& book) override;
    void undo(Workbook& book) override;
    int cellSheet() const override { return m_sheet; }
    size_t keptCells() const override { return m_cells.size(); }
    // Whether the block lies in one of its places, whose cells it keeps.
    bool holds(const CellRange& block) const;

private:
    bool inPlaces(int32_t row, int32_t column) const;
    void addPlace(const CellRange& place);

    int m_sheet;
    std::vector<CellRange> m_blocks;  // none inside another
    QSet<uint64_t> m_singles;         // cells changed one by one (a later block may hold some)
    CellRange m_bounds;
    std::vector<StoredCell> m_cells;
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
