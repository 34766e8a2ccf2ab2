// Single-cell access with the program's rules for titles, numbers and missing marks: on a
// given workbook model, or on the current workbook's grid.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace korvane::platform::grid {
class Workbook;
}

namespace korvane::worksheet {

// The letters of a worksheet column: A .. Z, then AA .. ZZ.
QString ColumnLetters(int32_t column);

// The title text of a cell (its displayed text), of a row (row heading or number, column 0)
// or of a column (column heading or letters, row 0); trimmed.
QString GetColumnTitle(const platform::grid::Workbook& book, int32_t row, int32_t column);
// The cell's number, MissingMarkerValue for "*", "." or "MISSING" text, else MissingValue.
double ReadCellNumber(const platform::grid::Workbook& book, int32_t row, int32_t column);
// Whether the cell counts as missing; userNumber (MissingValue for none) and userText (empty
// for none) are a code of the user's own.
bool IsMissingCell(const platform::grid::Workbook& book, int32_t row, int32_t column,
                   double userNumber, const QString& userText);
// Writes the number, or "*" for MissingValue.
void WriteCellValue(platform::grid::Workbook& book, int32_t row, int32_t column, double value);

// The same on the current workbook; with no workbook current they give the failed-read results.
QString GetColumnTitle(int32_t row, int32_t column);
double ReadCellNumber(int32_t row, int32_t column);
bool IsMissingCell(int32_t row, int32_t column, double userNumber, const QString& userText);
void WriteCellValue(int32_t row, int32_t column, double value);

// The current workbook's model, or null.
platform::grid::Workbook* CurrentWorkbookModel();

}  // namespace korvane::worksheet
