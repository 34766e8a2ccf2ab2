// The workbook model of the grid: sheets, cells, formats, selection, one-level undo, sorting,
// clipboard text and printing areas. It knows no view; the table adapter listens to its signals.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/grid/cell_clip.h"
#include "platform/grid/cell_style.h"
#include "platform/grid/grid_commands.h"
#include "platform/grid/grid_types.h"
#include "platform/grid/sheet.h"

namespace korvane::platform::grid {

// How Clear empties a block.
enum class ClearKind { All = 1, Formats = 2, Values = 3 };
// How Delete and Insert move the neighbouring cells.
enum class ShiftKind { Horizontal = 1, Vertical = 2, WholeRows = 3, WholeColumns = 4 };

// Long edits (millions of cells cleared, sorted, pasted, filled or formatted) look at this check
// between columns and runs of lines and give up, changing nothing, once it says the program is
// to end; the shell installs it.
void SetEditInterruption(std::function<bool()> check);
bool EditInterrupted();

struct SortKey {
    int32_t index = 1;  // the column (or row, when sorting columns) that orders the block
    bool ascending = true;
};

// Display and behaviour switches that callers set and the view reads.
struct GridOptions {
    bool enterMovesDown = true;
    bool showGridLines = true;
    bool showHeadings = true;
    int32_t defaultCharSet = 1;
    QString title;
    // The grid's default font (Format > Default Font); an empty family: the program's own.
    QString defaultFontFamily;
    double defaultFontSize = 0;
    bool defaultFontBold = false, defaultFontItalic = false, defaultFontUnderline = false;
};

class Workbook : public QObject {
    Q_OBJECT
public:
    explicit Workbook(QObject* parent = nullptr);
    ~Workbook() override;

    // Sheets (1-based).
    int sheetCount() const { return int(m_sheets.size()); }
    int currentSheet() const { return m_current; }
    void setCurrentSheet(int sheet);
    Sheet& sheet(int index);
    const Sheet& sheet(int index) const;
    Sheet& current() { return sheet(m_current); }
    const Sheet& current() const { return sheet(m_current); }
    QString sheetName(int index) const;
    // False for an empty name or one another sheet has (without regard to case).
    bool setSheetName(int index, const QString& name);
    bool sheetNameInUse(int index, const QString& name) const;
    bool insertSheets(int position, int count);
    bool deleteCurrentSheet();

    // Cells of the current sheet.
    int16_t cellType(int32_t row, int32_t column) const;
    double number(int32_t row, int32_t column) const;
    bool setNumber(int32_t row, int32_t column, double value);
    QString entry(int32_t row, int32_t column) const;
    // Stores text as if typed: numbers, logicals and "=formulas" are recognised.
    bool setEntry(int32_t row, int32_t column, const QString& text);
    // The displayed text under the cell's number format.
    QString formattedText(int32_t row, int32_t column) const;
    QString text(int32_t row, int32_t column) const { return formattedText(row, column); }
    // Stores the text as text, never parsed; empty text empties the cell.
    bool setText(int32_t row, int32_t column, const QString& text);
    CellContent content(int32_t row, int32_t column) const {
        return current().content(row, column);
    }
    // An edit made by the user in the view: announced first, refused on a protected cell.
    bool userEdit(int32_t row, int32_t column, const QString& text);
    bool isCellEditable(int32_t row, int32_t column) const;
    // No cell of the block is locked on a protected sheet. A change of a block that holds a
    // locked cell (an entry, clear, paste, fill, sort, replace, import, insert or delete that
    // moves it, a result written into it) is refused with changeRefused, once an undo step.
    bool isBlockEditable(const CellRange& block) const;
    // For a command that would change the block in several steps (an import): true, and the
    // refusal announced, when the block holds a locked cell, before any of it is read.
    bool refuseChangeOf(const CellRange& block);

    // Headings: row 0 or column 0 addresses them; empty when none was set.
    QString rowHeading(int32_t row) const;
    bool setRowHeading(int32_t row, const QString& text);
    QString columnHeading(int32_t column) const;
    bool setColumnHeading(int32_t column, const QString& text);

    // Extent of the current sheet's data, never below 1.
    int32_t lastUsedRow() const;
    int32_t lastUsedColumn() const;

    // Selection of the current sheet.
    CellRef activeCell() const { return current().activeCell(); }
    void setActiveCell(int32_t row, int32_t column);
    void setSelection(int32_t row1, int32_t column1, int32_t row2, int32_t column2);
    void addSelection(int32_t row1, int32_t column1, int32_t row2, int32_t column2);
    int selectionCount() const { return int(current().selection().size()); }
    CellRange selectionRange(int index) const;
    // "A1:B10,D1" style address of the selection.
    QString selectionText() const;

    // Editing of the current sheet.
    bool clearRange(const CellRange& range, ClearKind kind);
    bool fillDown(const CellRange& range);
    bool fillRight(const CellRange& range);
    bool deleteRange(const CellRange& range, ShiftKind shift);
    bool insertRange(const CellRange& range, ShiftKind shift);
    // Deletes the cells of the rows (any order) in one column, each taking the cells below it
    // up, as deleting them one by one would: one change for the whole run.
    bool deleteCellsUp(int32_t column, std::vector<int32_t> rows);
    bool sortRange(const CellRange& range, const std::vector<SortKey>& keys, bool byRows = true);
    // Tab-separated text of a block (rows end in CR LF), and entry of such text at a cell.
    // Dates go out as yyyy-mm-dd (with the time where shown), so that no program reads another.
    QString copyText(const CellRange& range) const;
    bool pasteText(int32_t row, int32_t column, const QString& text);
    // The cells of a block (its used part), for a paste inside the program.
    CellClip copyCells(const CellRange& range) const;
    // Pastes copied cells with their block's first cell at the cell: values and formats as
    // copied, and formulas with their relative references moved by the paste's offset, as fill
    // moves them (a reference moved off the sheet becomes #REF!).
    bool pasteCells(int32_t row, int32_t column, const CellClip& clip);
    // Finishes a move of cut cells on the current sheet: the clip's cells (cut from its block)
    // land at the cell, and every reference to the block, theirs and those of the other
    // formulas of the sheet, follows them.
    bool moveCells(int32_t row, int32_t column, const CellClip& clip);

    // Formats.
    const StyleTable& styles() const { return m_styles; }
    StyleTable& styles() { return m_styles; }
    const CellStyle& cellStyle(int32_t row, int32_t column) const;
    bool applyStyle(const CellRange& range, const CellStyle& style, uint32_t fields);
    bool setNumberFormat(const CellRange& range, const QString& code);
    int32_t columnWidth(int32_t column) const;
    bool setColumnWidth(int32_t column1, int32_t column2, int32_t width);
    int32_t rowHeight(int32_t row) const;
    bool setRowHeight(int32_t row1, int32_t row2, int32_t height);
    bool fitColumnWidths(const CellRange& range);
    bool setRowsHidden(int32_t row1, int32_t row2, bool hidden);
    bool setColumnsHidden(int32_t column1, int32_t column2, bool hidden);
    bool isRowHidden(int32_t row) const;
    bool isColumnHidden(int32_t column) const;
    bool setFrozen(int32_t rows, int32_t columns);
    bool isProtected() const { return current().layout().isProtected; }
    bool setProtected(bool on);
    // The layout of a sheet whose dates (under the styles) are to be seen at once, as they are
    // in the program that wrote the file, whatever its font: a shown column of column1 to
    // column2 too narrow for its widest date gets that date's width.
    SheetLayout layoutFittingDates(const Sheet& sheet, const StyleTable& styles, int32_t column1,
                                   int32_t column2) const;
    // Measures a cell text in pixels for fitting widths; the view installs its font metrics.
    void setTextMeasure(std::function<int(const QString&, const CellStyle&)> measure);
    int measureText(const QString& text, const CellStyle& style) const {
        return m_measure(text, style);
    }

    // Printing areas: "A1:C20,E1:E5".
    QString printArea() const { return current().layout().printArea; }
    bool setPrintArea(const QString& area);
    void setPrintAreaFromSelection();

    // One-level undo: a step records every change from beginUndoStep until committed or undone.
    void beginUndoStep();
    void commitUndoStep();
    bool undo();
    bool canUndo() const { return !m_step.empty() || !m_bulk.written.empty(); }
    QString undoText() const;
    // What the open step keeps for undo: its changes (a run of changes of cells on one sheet
    // counts as one) and the copies of cells they hold.
    size_t undoStepChanges() const { return m_step.size(); }
    size_t undoStepCells() const;

    // Display switches; with repainting off no change signals are sent until it is switched on.
    // While it is off, setNumber, setEntry and setText write straight into the current sheet
    // (but for formulas and writes over them): one undo command for the whole run keeps each
    // written cell's former content, instead of one command per cell, so a bulk write of a million
    // cells costs no more than its cells. Switching it on, any other change and undo close the
    // run.
    GridOptions& options() { return m_options; }
    const GridOptions& options() const { return m_options; }
    bool repaint() const { return m_repaint; }
    void setRepaint(bool on);
    QChar decimalSeparator() const { return m_decimal; }
    void setDecimalSeparator(QChar c);

    // Replaces the whole workbook (after a file was read): no undo, no modified signal.
    void resetContents(std::vector<std::unique_ptr<Sheet>> sheets, StyleTable styles,
                       int currentSheet);
    void clearAll();

    // Re-evaluates every formula of the workbook.
    void recalculate();
    // Re-evaluates the formulas written into the blocks of a sheet and every formula that reads
    // them, directly or through other formulas.
    void recalculateFrom(int sheet, const std::vector<CellRange>& changed);

    // Command plumbing for grid_commands.cpp.
    void execute(std::unique_ptr<GridCommand> command);
    void applyCells(int sheet, const CellRange& block, const std::vector<StoredCell>& cells);
    // The cells of a block put in place after a move, with formulas outside it whose references
    // followed the move; every formula is read again.
    void applyMovedCells(int sheet, const CellRange& block, const std::vector<StoredCell>& cells,
                         const std::vector<StoredCell>& formulas);
    // The places (blocks) emptied and the cells put in them, as a run of changes undone puts
    // them back: recalculates the places and announces `bounds`, which holds them.
    void restoreCells(int sheet, const std::vector<CellRange>& places,
                      const std::vector<StoredCell>& cells, const CellRange& bounds);
    // Cells of `bounds` were put back directly: recalculates and announces them.
    void cellsRestored(int sheet, const CellRange& bounds);
    // A structural step on a sheet, its cells moved in place: `gone` gets the cells it takes off
    // the sheet, `former` the references it changed; and the step undone by its inverse with
    // those put back.
    void stepLines(int sheet, const LineChange& change, std::vector<StoredCell>& gone,
                   std::vector<Sheet::FormerReferences>& former);
    void unstepLines(int sheet, const LineChange& change, const std::vector<StoredCell>& gone,
                     const std::vector<Sheet::FormerReferences>& former);
    void setLayout(int sheet, const SheetLayout& layout);
    void insertSheetObjects(int position, std::vector<std::unique_ptr<Sheet>> sheets);
    std::unique_ptr<Sheet> takeSheet(int index);
    void renameSheet(int sheet, const QString& name);

    // Cells an import wrote straight into the current sheet: recalculates once, announces
    // `changed`, and records one undo command that puts back `before`, the former cells of
    // `block` (no command per cell, so a large import costs no more than its cells).
    void adoptCells(const CellRange& changed, const CellRange& block,
                    std::vector<StoredCell> before, const QString& text);

    // The cells of a block that hold a value or a format.
    std::vector<StoredCell> storedCells(int sheet, const CellRange& block) const;

    static CellContent parseEntry(const QString& text, QChar decimal, uint16_t style);
    // parseEntry, and a typed date (the locale's short form or yyyy-mm-dd) as its serial
    // number under a date format (style keeps its other fields; a date format it has stays).
    CellContent typedEntry(const QString& text, uint16_t style);
    // typedEntry with another decimal mark than the workbook's (a file written with commas).
    CellContent typedEntry(const QString& text, uint16_t style, QChar decimal);
    // Whether a number under the style is shown as a date or a time.
    bool isDateStyle(uint16_t style) const;
    static QString rangeAddress(const CellRange& range);
    // Parses "A1", "B2:C5" or lists joined by ","; false on any malformed part.
    static bool parseAddressList(const QString& text, std::vector<CellRange>& out);

signals:
    void cellsChanged(int sheet, korvane::platform::grid::CellRange range);
    void layoutChanged(int sheet);
    void sheetsChanged();
    void currentSheetChanged(int sheet);
    void selectionChanged();
    void activeCellChanged(int row, int column);
    // Any change of user data (cells, formats, sheets, headings); the window marks itself changed.
    void modified();
    void userEditStarting(int row, int column);
    // A change was refused: the cells it would change are locked; the message says so.
    void changeRefused(const QString& message);
    void undoStepChanged();
    // The whole workbook was replaced (a file was read): a view starts again from A1.
    void contentsReplaced();

private:
    bool changeCells(const QString& text, const CellRange& block, std::vector<StoredCell> after);
    // True (and the refusal announced) when the block holds a locked cell.
    bool refuseLocked(const CellRange& block);
    void announceRefusal();
    void changeLayout(const QString& text, const SheetLayout& after);
    // Replaces the block by `after` in one undoable change, and rewrites every other formula of
    // the current sheet as `follow` says, so that its references follow the moved cells; only a
    // formula that may name a cell of `reach` can change.
    bool moveAndFollow(const QString& text, const CellRange& block, std::vector<StoredCell> after,
                       const std::function<QString(const QString&)>& follow,
                       const CellRange& reach);
    std::vector<StoredCell> placedCells(int32_t row, int32_t column, const CellClip& clip,
                                        const std::function<QString(const QString&)>& formula,
                                        CellRange& block);
    void notifyCells(int sheet, const CellRange& range);
    QString uniqueSheetName() const;
    bool writeCell(int32_t row, int32_t column, CellContent content, const QString& text);
    // Computes the formulas of `keys` (each marked 1, to compute, in the sheet), each after the
    // formulas it reads, and leaves every mark 0.
    void evaluateFormulas(int sheet, const std::vector<uint64_t>& keys);
    void closeBulkWrite();
    // Adds a change made to the open step. A change of cells is kept as a run, which a later
    // change of the same sheet joins, so that the step keeps one copy of the cells its changes
    // reached, as they were before them, however many changes it holds.
    void record(std::unique_ptr<GridCommand> command);
    // Whole lines first.. (count of them) were inserted or deleted: their layout follows them in
    // the same step.
    void moveLineLayout(const QString& text, ShiftKind shift, int32_t first, int32_t count,
                        bool insert);

    struct BulkWrite {
        int sheet = 0;
        QString text;
        CellRange bounds;
        std::vector<CellListCommand::Written> written;
        std::vector<QString> texts;
    };
    BulkWrite m_bulk;

    std::vector<std::unique_ptr<Sheet>> m_sheets;
    int m_current = 1;
    StyleTable m_styles;
    std::vector<std::unique_ptr<GridCommand>> m_step;
    bool m_recording = false;
    bool m_undoing = false;
    GridOptions m_options;
    bool m_repaint = true;
    bool m_pendingReset = false;
    bool m_pendingReplaced = false;
    bool m_refusalAnnounced = false;
    QChar m_decimal = u'.';
    std::function<int(const QString&, const CellStyle&)> m_measure;
};

// Holds the update switch off for a run of writes and then puts it back as it was, so that the
// run's formulas are computed, and its cells announced, once when it ends.
class WriteRun {
public:
    explicit WriteRun(Workbook& book) : m_book(book), m_repaint(book.repaint()) {
        book.setRepaint(false);
    }
    ~WriteRun() { m_book.setRepaint(m_repaint); }
    WriteRun(const WriteRun&) = delete;
    WriteRun& operator=(const WriteRun&) = delete;

private:
    Workbook& m_book;
    bool m_repaint;
};

}  // namespace korvane::platform::grid
