// A workbook read from a foreign spreadsheet file, before it replaces the grid's contents.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/grid/grid_files.h"
#include "platform/grid/grid_types.h"
#include "platform/grid/sheet.h"

namespace korvane::platform::grid {

class Workbook;

// Readers stop at these counts, whatever a file claims.
inline constexpr int kMaxImportedSheets = 255;
inline constexpr size_t kMaxImportedCells = size_t(1) << 24;
// The longest sheet name kept: the most an .xls sheet list can state.
inline constexpr qsizetype kMaxImportedSheetName = 255;

struct ImportedCell {
    int32_t row = 1;
    int32_t column = 1;
    ValueKind kind = ValueKind::Empty;
    double number = 0;  // the number, or 0/1 for a logical
    QString text;
    FormulaError error = FormulaError::None;
    uint16_t format = 0;  // index into ImportedBook::formats; 0 = General
    QString formula;      // the formula source without its "=", whose last result is above
};

struct ImportedSheet {
    QString name;
    // The cells as read, in the grid's compact store; a cell's style is its format index until
    // the book is installed. Null until the first cell.
    std::unique_ptr<Sheet> cells;
    QHash<int32_t, int32_t> columnWidths;  // pixels
    // Widths as the number of digits of the default font that fit, as .xlsx files state them:
    // made pixels of the grid's own font when the book is installed.
    QHash<int32_t, double> columnDigits;
    QHash<int32_t, bool> hiddenColumns;
};

struct ImportedBook {
    std::vector<ImportedSheet> sheets;
    QStringList formats{QString()};  // number format codes; entry 0 is General
    int activeSheet = 1;
    bool droppedColumns = false;  // cells right of the grid's last column were left out
    QStringList notes;            // what the user is told about the reading, in order
    size_t cellCount = 0;

    // Adds a cell to the last sheet; false when the cell limit is reached. A later cell at the
    // same place replaces an earlier one; an empty one is left out.
    bool addCell(const ImportedCell& cell);
    // Puts a cell into a sheet in place of the one there, keeping that one's format.
    void replaceCell(size_t sheet, ImportedCell cell);
    // The index of a number format code, adding it when new.
    uint16_t formatIndex(const QString& code);
};

// True when a format code shows a date or a time (letters d, m, y, h or s outside quotes).
bool isDateFormatCode(const QString& code);
// The day number of a calendar date and time in the 1900 date system (1 = 1900-01-01, with the
// 1900 leap-day gap after 28 February 1900).
double serialDate(int year, int month, int day, int hour = 0, int minute = 0, double second = 0);

// Builds the sheets and formats, then replaces the workbook's contents in one step; the
// workbook is untouched when the imported book cannot be used. The result's text holds the
// book's notes.
FileResult installImportedBook(Workbook& book, ImportedBook&& imported);

}  // namespace korvane::platform::grid
