// Single-cell access with the program's rules for titles, numbers and missing marks.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/cell_access.h"

#include "platform/grid/workbook.h"
#include "worksheet/analysis_data.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::worksheet {

using platform::grid::Workbook;
namespace grid = platform::grid;

namespace {

// Logical cells count as numbers, so they are read by value and never tested for missing marks.
bool IsNumberType(int16_t type) {
    return type == grid::kTypeNumber || type == grid::kTypeFormulaNumber ||
           type == grid::kTypeLogical || type == grid::kTypeFormulaLogical;
}

bool IsTextType(int16_t type) { return type == grid::kTypeText || type == grid::kTypeFormulaText; }

// The text is compared untrimmed, and a blank is not a mark; callers that treat blanks as missing
// test for them separately.
bool IsMissingMark(const QString& text) {
    return text == QLatin1String("*") || text == QLatin1String(".") ||
           text.compare(QLatin1String("MISSING"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Null when there is no current workbook; the overloads without a book argument each turn that
// into their own fallback.
Workbook* CurrentWorkbookModel() {
    WorksheetForm* form = workbookTable().currentWorkbook();
    return form ? &form->book() : nullptr;
}

QString ColumnLetters(int32_t column) {
    if (column < 1) return QString();
    if (column <= 26) return QString(QChar(char16_t(64 + column)));
    // Letters run from 1 to 26 with no zero, so a remainder of 0 borrows from the first letter: 52
    // gives 2 and 0, then 1 and 26, "AZ"; 53 gives 2 and 1, "BA".
    int32_t first = column / 26, second = column % 26;
    if (second == 0) {
        first -= 1;
        second = 26;
    }
    return QString(QChar(char16_t(64 + first))) + QChar(char16_t(64 + second));
}

QString GetColumnTitle(const Workbook& book, int32_t row, int32_t column) {
    QString text;
    // Index 0 addresses a heading: column 0 the row's, row 0 the column's. A blank heading falls
    // back to the row number or the column letters.
    if (row != 0 && column != 0) {
        text = book.formattedText(row, column);
    } else if (row != 0) {
        text = book.rowHeading(row).trimmed();
        if (text.isEmpty()) text = QString::number(row);
    } else {
        text = book.columnHeading(column).trimmed();
        if (text.isEmpty()) text = ColumnLetters(column);
    }
    return text.trimmed();
}

double ReadCellNumber(const Workbook& book, int32_t row, int32_t column) {
    if (row <= 0 || column <= 0) return MissingValue;
    const int16_t type = book.cellType(row, column);
    if (IsNumberType(type)) return book.number(row, column);
    // A missing mark gives MissingMarkerValue and any other text MissingValue, so a caller that
    // skips missing cells has to test for both.
    if (IsTextType(type))
        return IsMissingMark(book.entry(row, column)) ? MissingMarkerValue : MissingValue;
    return MissingValue;
}

bool IsMissingCell(const Workbook& book, int32_t row, int32_t column, double userNumber,
                   const QString& userText) {
    // Cells that are neither number nor text, such as empty ones, keep this value.
    bool missing = true;
    const int16_t type = book.cellType(row, column);
    if (IsNumberType(type)) {
        const double v = book.number(row, column);
        if (v != MissingValue) missing = false;
        // MissingValue as userNumber means that no number was chosen as a missing code.
        if (userNumber != MissingValue && v == userNumber) missing = true;
    } else if (IsTextType(type)) {
        const QString t = book.entry(row, column);
        // Ordinary text such as "abc" is not missing here, although ReadCellNumber returns
        // MissingValue for it. An empty userText switches off the extra comparison below.
        missing = IsMissingMark(t) || t.trimmed().isEmpty();
        if (!userText.isEmpty() && t.compare(userText, Qt::CaseInsensitive) == 0) missing = true;
    }
    return missing;
}

void WriteCellValue(Workbook& book, int32_t row, int32_t column, double value) {
    // A missing result is entered as "*"; a text cell holding that reads back as
    // MissingMarkerValue, not MissingValue.
    if (value != MissingValue)
        book.setNumber(row, column, value);
    else
        book.setEntry(row, column, QStringLiteral("*"));
}

QString GetColumnTitle(int32_t row, int32_t column) {
    if (Workbook* book = CurrentWorkbookModel()) return GetColumnTitle(*book, row, column);
    // With no workbook a row heading can still be given as its number; column headings and cells
    // give an empty text.
    return row != 0 && column == 0 ? QString::number(row) : QString();
}

double ReadCellNumber(int32_t row, int32_t column) {
    Workbook* book = CurrentWorkbookModel();
    return book ? ReadCellNumber(*book, row, column) : MissingValue;
}

bool IsMissingCell(int32_t row, int32_t column, double userNumber, const QString& userText) {
    Workbook* book = CurrentWorkbookModel();
    // With no workbook every cell counts as missing, in line with ReadCellNumber returning
    // MissingValue.
    return book ? IsMissingCell(*book, row, column, userNumber, userText) : true;
}

void WriteCellValue(int32_t row, int32_t column, double value) {
    // With no workbook the value is dropped and the caller is not told.
    if (Workbook* book = CurrentWorkbookModel()) WriteCellValue(*book, row, column, value);
}

}  // namespace korvane::worksheet
