// The workbook window's own commands: editing, inserting and deleting, formatting, frozen
// panes, print areas and printing, delimited export, sorting, and the option dialogs. Each
// acts on the current workbook (the window whose menu was used when none is current).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/grid/grid_types.h"

namespace korvane::platform::grid {
class Workbook;
}

class QPrinter;

namespace korvane::worksheet {

class WorksheetForm;

// Edit menu: 1 Cut, 2 Copy, 3 Paste, 4 Paste Special, 5 Fill Down, 6 Fill Right, 7 Undo Last.
void EditCommand(WorksheetForm& form, int16_t index);
// 1 Find, 2 Replace, 3 Go To Cell.
void SearchCommand(WorksheetForm& form, int16_t index);
// 1 Clear, 2 Delete Special, 3 Delete Row, 4 Delete Column, 5 Delete Sheet.
void DeleteCommand(WorksheetForm& form, int16_t index);
// 1 Cells, 2 Row, 3 Column, 4 Sheet.
void InsertCommand(WorksheetForm& form, int16_t index);
void LockSheetCommand(WorksheetForm& form);
// The quick summary of the active cell's column.
void DescribeColumnCommand(WorksheetForm& form);

// Format menu.
void FormatCellsCommand(WorksheetForm& form);
void ColourPaletteCommand(WorksheetForm& form);
void DefaultFontCommand(WorksheetForm& form);
// 1 Hide, 2 Unhide, 3 Height, 4 Default Height.
void FormatRowCommand(WorksheetForm& form, int16_t index);
// 1 Hide, 2 Unhide, 3 Width, 4 Default Width, 5 Auto-Fit Width.
void FormatColumnCommand(WorksheetForm& form, int16_t index);
void FreezePanesCommand(WorksheetForm& form);

// Frozen panes as first row or column and count of each; nothing frozen when both counts are 0.
struct FreezePanes {
    int32_t firstColumn = 1;
    int32_t columns = 0;
    int32_t firstRow = 1;
    int32_t rows = 0;
};
// What Freeze Panes does with the first selected range while nothing is frozen; false when the
// range is neither one cell nor whole columns nor whole rows.
bool FreezePanesFor(const platform::grid::CellRange& range, FreezePanes& out);

// Why the printer's page leaves the cells less than 1 cm across or down, naming the margins in
// centimetres (inches where the regional settings measure in inches); empty when it leaves room.
QString PageRoomProblem(const QPrinter& printer);
// File menu: printing and export. Margins without room for the cells are refused at Page
// Setup and at printing and preview. Print: 1 Page Setup, 2 Set Print Area, 3 Print,
// 4 Print Preview, 5 Printer Setup.
void PrintCommand(WorksheetForm& form, int16_t index);
// Shrinks the selection to its last range clamped to the used area and gives its cell count.
void ClampSelectionToUsedArea(platform::grid::Workbook& book, int32_t& cellCount);
// Asks for a file and writes the current sheet as delimited text; repeated in batch mode.
void ExportCommand(WorksheetForm& form);
// The delimited text of the current sheet's used area from row 1 and column 1: entries with
// surrounding blanks removed, quoted where they hold the delimiter, a quote or a line break; a
// text cell as Save As writes it (whole, quoted or after an apostrophe), so it reads back as text.
// With progress set, it is told the fraction done after each row; true from it stops the rows.
QString ExportText(const platform::grid::Workbook& book, QChar delimiter,
                   const std::function<bool(double)>& progress = {});
// The file name the export proposes for a window caption.
QString ExportFileName(const QString& caption);

// Data menu: sorting.
void SortInPlaceCommand(WorksheetForm& form);
void SortedColumnsCommand(WorksheetForm& form);
// The last row with text in the first of columns c1..c2 that holds any from r1 down; r1 - 1
// when none does.
int32_t LastDataRow(const platform::grid::Workbook& book, const platform::grid::CellRange& range);
// The block of data that holds the range: the range grown by the columns beside it and the
// rows below it for as long as they hold any cell; the rows above are never added.
platform::grid::CellRange DataBlockAround(const platform::grid::Workbook& book,
                                          const platform::grid::CellRange& range);

// Format menu options.
void SheetSettingsCommand(WorksheetForm& form);
void WorkbookOptionsCommand(WorksheetForm& form);

}  // namespace korvane::worksheet
