// Printing: each range is cut into pages of whole columns and rows, drawn with grid lines.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/grid_printer.h"

#include <QPainter>
#include <QPrinter>

#include "platform/dialogs/page_room.h"
#include "platform/grid/workbook.h"

namespace korvane::platform::grid {

// Prints the current sheet block by block. printRanges picks the blocks: the print area when its
// address list parses to at least one range, else a single block from row 1, column 1 to the last
// used row and column, and none for a sheet without used rows. printWorkbook cuts each block into
// strips of whole columns that fit the page and prints a strip down through its rows before it
// moves right to the next. The row and column positions carry over from page to page, so a page
// begins where the one before it stopped.
std::vector<CellRange> printRanges(const Workbook& book) {
    std::vector<CellRange> ranges;
    if (!Workbook::parseAddressList(book.printArea(), ranges) || ranges.empty()) {
        ranges.clear();
        if (book.current().lastRow() > 0)
            ranges.push_back(CellRange{1, 1, book.lastUsedRow(), book.lastUsedColumn()});
    }
    return ranges;
}

// The tests that need no painter come first, so a job they refuse is not started on the printer.
// Each range begins on a new page.
bool printWorkbook(const Workbook& book, QPrinter& printer) {
    const std::vector<CellRange> ranges = printRanges(book);
    if (ranges.empty()) return false;
    // A page without 1 cm of room would take one cell a page, drawn past the margins.
    if (!dialogs::PrinterPageRoomProblem(printer, false).isEmpty()) return false;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // Sheet sizes are screen pixels at 96 per inch.
    const double scale = printer.resolution() / 96.0;
    // Only the size of the printable area is used: drawing starts at 0, 0 on every page.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double pageWidth = page.width(), pageHeight = page.height();
    QFont baseFont = painter.font();
    baseFont.setPointSizeF(10);
    bool first = true;
    for (const CellRange& range : ranges) {
        int32_t column = range.column1;
        while (column <= range.column2) {
            // Columns that fit across one page (at least one).
            int32_t lastColumn = column;
            double width = book.columnWidth(column) * scale;
            // The next column is measured before it is taken. With a page 700 wide and columns of
            // 300, the widths add up to 300 and 600, and 900 is too much, so the strip holds two
            // columns. The first column is taken untested, so one wider than the page still moves
            // the loop on.
            while (lastColumn < range.column2 &&
                   width + book.columnWidth(lastColumn + 1) * scale <= pageWidth) {
                ++lastColumn;
                width += book.columnWidth(lastColumn) * scale;
            }
            int32_t row = range.row1;
            while (row <= range.row2) {
                // The painter opens on the first page, so a new page is asked for only before the
                // later ones; the flag spans all ranges and strips, which leaves no blank page
                // between or after them.
                if (!first) printer.newPage();
                first = false;
                double y = 0;
                for (; row <= range.row2; ++row) {
                    if (book.isRowHidden(row)) continue;
                    const double h = book.rowHeight(row) * scale;
                    // A row that does not fit is left for the next page: break skips the
                    // increment, so row still names it. The test on y lets a row taller than the
                    // page be drawn at the top of one; without it the loop would ask for new pages
                    // without end.
                    if (y > 0 && y + h > pageHeight) break;
                    double x = 0;
                    for (int32_t c = column; c <= lastColumn; ++c) {
                        if (book.isColumnHidden(c)) continue;
                        const double w = book.columnWidth(c) * scale;
                        const QRectF cell(x, y, w, h);
                        const CellStyle& s = book.cellStyle(row, c);
                        // The top byte is the alpha: 0 means that the cell has no fill. The fill
                        // goes first so that the cell's own outline and text lie over it.
                        if (s.fillColour >> 24)
                            painter.fillRect(cell, QColor::fromRgba(s.fillColour));
                        painter.setPen(QColor(200, 200, 200));
                        painter.drawRect(cell);
                        // Starting from the base font for each cell keeps one cell's style from
                        // carrying over to the next.
                        QFont font = baseFont;
                        if (!s.fontName.isEmpty()) font.setFamily(s.fontName);
                        if (s.fontSize > 0) font.setPointSizeF(s.fontSize);
                        font.setBold(s.bold);
                        font.setItalic(s.italic);
                        font.setUnderline(s.underline);
                        painter.setFont(font);
                        // The pen is still the grey of the grid lines here, so it is set again for
                        // the text.
                        painter.setPen(s.textColour >> 24 ? QColor::fromRgba(s.textColour)
                                                          : QColor(Qt::black));
                        int align = Qt::AlignVCenter;
                        switch (s.horizontal) {
                            case HorizontalAlignment::Left:
                                align |= Qt::AlignLeft;
                                break;
                            case HorizontalAlignment::Centre:
                                align |= Qt::AlignHCenter;
                                break;
                            case HorizontalAlignment::Right:
                                align |= Qt::AlignRight;
                                break;
                            case HorizontalAlignment::General:
                                // Every kind but a number goes left here, logicals and errors
                                // included.
                                align |= book.current().kind(row, c) == ValueKind::Number
                                             ? Qt::AlignRight
                                             : Qt::AlignLeft;
                        }
                        painter.drawText(cell.adjusted(2 * scale, 0, -2 * scale, 0), align,
                                         book.formattedText(row, c));
                        x += w;
                    }
                    y += h;
                }
            }
            column = lastColumn + 1;
        }
    }
    painter.end();
    return true;
}

}  // namespace korvane::platform::grid
