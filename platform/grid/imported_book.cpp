// Turning a workbook read from a foreign spreadsheet file into the grid's sheets and formats.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/imported_book.h"

#include <QCoreApplication>
#include <QDate>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/grid/cell_style.h"
#include "platform/grid/formula.h"
#include "platform/grid/sheet.h"
#include "platform/grid/workbook.h"

namespace korvane::platform::grid {

namespace {
QString tr(const char* text) { return QCoreApplication::translate("WorkbookFile", text); }
}  // namespace

namespace {

void storeCell(ImportedSheet& sheet, const ImportedCell& c, qsizetype formats) {
    CellContent content;
    content.kind = c.kind;
    content.number = c.number;
    content.text = c.text;
    content.error = c.error;
    content.formula = c.formula;
    if (c.kind == ValueKind::Error && c.error == FormulaError::None)
        content.error = FormulaError::NA;
    if (c.kind == ValueKind::Text && c.text.isEmpty()) content.kind = ValueKind::Empty;
    if (!content.hasValue()) return;
    content.style = c.format < formats ? c.format : 0;
    if (!sheet.cells) sheet.cells = std::make_unique<Sheet>(QString());
    sheet.cells->setContent(c.row, c.column, content);
}

}  // namespace

bool ImportedBook::addCell(const ImportedCell& cell) {
    if (sheets.empty() || cellCount >= kMaxImportedCells) return false;
    if (cell.row < 1 || cell.row > kMaxRows || cell.column < 1) return true;
    if (cell.column > kMaxColumns) {
        droppedColumns = true;
        return true;
    }
    storeCell(sheets.back(), cell, formats.size());
    ++cellCount;
    return true;
}

void ImportedBook::replaceCell(size_t sheet, ImportedCell cell) {
    if (sheet >= sheets.size() || !isValidCell(cell.row, cell.column)) return;
    ImportedSheet& in = sheets[sheet];
    const bool present = in.cells && in.cells->kind(cell.row, cell.column) != ValueKind::Empty;
    if (present) {
        cell.format = in.cells->styleAt(cell.row, cell.column);
    } else {
        if (cellCount >= kMaxImportedCells) return;
        ++cellCount;
    }
    storeCell(in, cell, formats.size());
}

uint16_t ImportedBook::formatIndex(const QString& code) {
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return 0;
    const qsizetype k = formats.indexOf(code);
    if (k >= 0) return uint16_t(k);
    if (formats.size() >= 4000) return 0;
    formats << code;
    return uint16_t(formats.size() - 1);
}

bool isDateFormatCode(const QString& code) {
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;  // the next character is shown as it is
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            if (end < 0) return false;
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            // Elapsed-time brackets ([h], [mm], [ss]) are times; colours and conditions are not.
            if (!inside.isEmpty() &&
                (inside[0] == u'h' || inside[0] == u'm' || inside[0] == u's') &&
                inside.count(inside[0]) == inside.size())
                return true;
            i = end;
        } else {
            const QChar l = c.toLower();
            if (l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u's') return true;
        }
    }
    return false;
}

double serialDate(int year, int month, int day, int hour, int minute, double second) {
    const QDate date(year, month, day);
    if (!date.isValid()) return 0;
    double days = double(QDate(1899, 12, 31).daysTo(date));
    // The 1900 system counts 29 February 1900, a day that never was.
    if (date >= QDate(1900, 3, 1)) days += 1;
    return days + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

FileResult installImportedBook(Workbook& book, ImportedBook&& imported) {
    if (imported.sheets.empty()) return FileResult::failure(tr("The file holds no worksheet."));
    if (int(imported.sheets.size()) > kMaxImportedSheets)
        return FileResult::failure(
            tr("The file holds more than %1 worksheets.").arg(kMaxImportedSheets));
    StyleTable styles;
    std::vector<uint16_t> styleOf(size_t(imported.formats.size()), 0);
    for (qsizetype k = 1; k < imported.formats.size(); ++k) {
        CellStyle s;
        s.numberFormat = imported.formats[k];
        styleOf[size_t(k)] = styles.intern(s);
    }
    // The widest digit of the grid's font, to a fraction of a pixel.
    double digit = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d)
        digit = std::max(digit, book.measureText(QString(10, QChar(d)), CellStyle{}) / 10.0);
    std::vector<std::unique_ptr<Sheet>> sheets;
    QSet<QString> names;
    for (size_t s = 0; s < imported.sheets.size(); ++s) {
        ImportedSheet& in = imported.sheets[s];
        // Sheet names stay unique and non-empty, whatever the file holds. A name longer than
        // an .xls can store is kept whole (Save names the change it must make); one longer
        // than any sheet list holds is no name a user gave.
        QString name = in.name.trimmed().left(kMaxImportedSheetName);
        if (name.isEmpty()) name = QStringLiteral("Sheet%1").arg(s + 1);
        const QString stem = name;
        for (int k = 2; names.contains(name.toLower()); ++k)
            name = QStringLiteral("%1 (%2)").arg(stem).arg(k);
        names.insert(name.toLower());
        std::unique_ptr<Sheet> sheet =
            in.cells ? std::move(in.cells) : std::make_unique<Sheet>(QString());
        sheet->setName(name);
        // Cells carry their format index; map it to the style where the two differ.
        bool identity = true;
        for (size_t k = 0; k < styleOf.size(); ++k) identity = identity && styleOf[k] == k;
        for (int32_t column = 1; !identity && column <= sheet->lastColumn(); ++column)
            sheet->forEachInColumn(column, [&](int32_t row, const CellContent& c) {
                sheet->setStyleAt(row, column, c.style < styleOf.size() ? styleOf[c.style] : 0);
            });
        for (auto it = in.columnWidths.constBegin(); it != in.columnWidths.constEnd(); ++it)
            if (it.key() >= 1 && it.key() <= kMaxColumns && it.value() >= 0)
                sheet->layout().columnWidths.insert(it.key(), std::min(it.value(), 4000));
        // As many digits as fit in the file's column, and the cell's margins (as a fitted
        // column has them); a column narrower than its margins there shows nothing here either.
        for (auto it = in.columnDigits.constBegin(); it != in.columnDigits.constEnd(); ++it)
            if (it.key() >= 1 && it.key() <= kMaxColumns && std::isfinite(it.value()))
                sheet->layout().columnWidths.insert(
                    it.key(), it.value() <= 0
                                  ? 0
                                  : int32_t(std::min(std::ceil(it.value() * digit) + 8, 4000.0)));
        for (auto it = in.hiddenColumns.constBegin(); it != in.hiddenColumns.constEnd(); ++it)
            if (it.key() >= 1 && it.key() <= kMaxColumns && it.value())
                sheet->layout().hiddenColumns.insert(it.key(), true);
        // Another program's widths fit its dates in its own font.
        sheet->layout() = book.layoutFittingDates(*sheet, styles, 1, kMaxColumns);
        sheets.push_back(std::move(sheet));
    }
    book.resetContents(std::move(sheets), std::move(styles), imported.activeSheet);
    QStringList notes = imported.notes;
    if (imported.droppedColumns)
        notes << tr("Only the first %1 columns of the file were read.").arg(kMaxColumns);
    return FileResult{true, notes.join(u' ')};
}

}  // namespace korvane::platform::grid
