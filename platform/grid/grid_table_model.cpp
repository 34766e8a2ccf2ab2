// The table adapter over the workbook model.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/grid_table_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <algorithm>

#include "platform/grid/formula.h"
#include "platform/grid/workbook.h"

namespace korvane::platform::grid {

// Shows the current sheet of a workbook to Qt views as a flat table. Cell contents, headings and
// flags are read from the workbook on each call, with Qt's indexes from 0 turned into sheet rows
// and columns from 1, and setData hands edits back to it. The number of rows starts a margin past
// what the sheet uses and grows as cells or layout reach further down, until setExtent fixes the
// size. The workbook's signals connected here become dataChanged, headerDataChanged or a reset for
// the views.
GridTableModel::GridTableModel(Workbook* book, QObject* parent)
    : QAbstractTableModel(parent), m_book(book) {
    connect(book, &Workbook::cellsChanged, this, &GridTableModel::onCellsChanged);
    connect(book, &Workbook::sheetsChanged, this, &GridTableModel::onReset);
    connect(book, &Workbook::currentSheetChanged, this, &GridTableModel::onReset);
    connect(book, &Workbook::layoutChanged, this, &GridTableModel::onLayoutChanged);
    m_rows = rowsInUse();
}

// The lowest row that matters, plus the margin: the last row with content, the active cell, the
// frozen rows, the selection and any row with a height, heading or hidden mark of its own. With
// content down to row 40 and the active cell in row 90, the answer is 90 + kRowMargin, held to the
// sheet's limit.
int32_t GridTableModel::rowsInUse() const {
    if (!m_book) return kMaxRows;
    const Sheet& sheet = m_book->current();
    int32_t used = std::max({sheet.lastRow(), sheet.activeCell().row, sheet.layout().frozenRows});
    // A selected block counts by its first row only, so selecting a whole column does not stretch
    // the view to the end of the sheet.
    for (const CellRange& r : sheet.selection()) used = std::max(used, r.row1);
    const SheetLayout& l = sheet.layout();
    const auto rowsOf = [&used](const auto& rows) {
        for (auto it = rows.keyBegin(); it != rows.keyEnd(); ++it) used = std::max(used, *it);
    };
    rowsOf(l.rowHeights);
    rowsOf(l.rowHeadings);
    rowsOf(l.hiddenRows);
    return std::clamp(used + kRowMargin, 1, kMaxRows);
}

// Only ever adds rows; onReset is where the count can shrink. Announcing an insertion instead of a
// reset lets views keep their selection and scroll position.
void GridTableModel::growRows(int32_t rows) {
    rows = std::min(rows, kMaxRows);
    if (m_fixed || rows <= m_rows) return;
    // Qt wants the first and last new row, counted from 0: growing from 100 to 150 rows announces
    // 100 to 149. m_rows must change between the begin and end calls.
    beginInsertRows(QModelIndex(), m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
}

// Acts once the row comes within half a margin of the last one shown, so that there are rows to
// move into before the end is reached.
void GridTableModel::showRow(int32_t row) {
    if (m_fixed || row + kRowMargin / 2 <= m_rows) return;
    // Doubling: a user who keeps going down makes the view grow a few times, not at each step.
    growRows(std::max(row + kRowMargin, 2 * m_rows));
}

int GridTableModel::rowCount(const QModelIndex& parent) const {
    // A cell has no children in a flat table, so a valid parent gets 0.
    return parent.isValid() || !m_book ? 0 : m_rows;
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_book ? 0 : m_columns;
}

void GridTableModel::setExtent(int32_t rows, int32_t columns) {
    rows = std::clamp(rows, 1, kMaxRows);
    columns = std::clamp(columns, 1, kMaxColumns);
    // Set before the early return, so that asking for the present size also stops the growth. From
    // here on growRows and showRow do nothing, and onReset keeps the row count.
    m_fixed = true;
    if (rows == m_rows && columns == m_columns) return;
    beginResetModel();
    m_rows = rows;
    m_columns = columns;
    endResetModel();
}

QModelIndex GridTableModel::toIndexOf(const QAbstractItemModel* model, int32_t row,
                                      int32_t column) {
    // Row 7, column 2 of the sheet is index 6, 1 of the model.
    return model->index(row - 1, column - 1);
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
    if (!m_book || !index.isValid()) return {};
    const int32_t row = index.row() + 1, column = index.column() + 1;
    switch (role) {
        case Qt::DisplayRole: {
            const QString text = m_book->formattedText(row, column);
            // An empty text goes out as an invalid QVariant, which tells the view that there is
            // nothing to draw.
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        case Qt::EditRole:
            // The editor gets the cell's entry, not the formatted text that is displayed.
            return m_book->entry(row, column);
        case Qt::TextAlignmentRole: {
            const CellStyle& s = m_book->cellStyle(row, column);
            int v = s.vertical == VerticalAlignment::Top      ? Qt::AlignTop
                    : s.vertical == VerticalAlignment::Centre ? Qt::AlignVCenter
                                                              : Qt::AlignBottom;
            switch (s.horizontal) {
                case HorizontalAlignment::Left:
                    return int(Qt::AlignLeft | v);
                case HorizontalAlignment::Centre:
                    return int(Qt::AlignHCenter | v);
                case HorizontalAlignment::Right:
                    return int(Qt::AlignRight | v);
                case HorizontalAlignment::General:
                    break;
            }
            // General alignment: numbers right, logicals and errors centred, text left.
            switch (m_book->current().kind(row, column)) {
                case ValueKind::Number:
                    return int(Qt::AlignRight | v);
                case ValueKind::Logical:
                case ValueKind::Error:
                    return int(Qt::AlignHCenter | v);
                default:
                    return int(Qt::AlignLeft | v);
            }
        }
        case Qt::FontRole: {
            const uint16_t style = m_book->current().styleAt(row, column);
            // Style 0 returns no font, so the view draws the cell in its own. Other styles start
            // from the default QFont and replace the family and size only where they set them.
            if (style == 0) return {};
            const CellStyle& s = m_book->styles().at(style);
            QFont font;
            if (!s.fontName.isEmpty()) font.setFamily(s.fontName);
            if (s.fontSize > 0) font.setPointSizeF(s.fontSize);
            font.setBold(s.bold);
            font.setItalic(s.italic);
            font.setUnderline(s.underline);
            return font;
        }
        case Qt::BackgroundRole: {
            const uint32_t c = m_book->cellStyle(row, column).fillColour;
            // An alpha of 0 means that no colour is set; the invalid QVariant leaves the view its
            // own background. The text colour below works the same way.
            return c >> 24 ? QVariant(QBrush(QColor::fromRgba(c))) : QVariant();
        }
        case Qt::ForegroundRole: {
            const uint32_t c = m_book->cellStyle(row, column).textColour;
            return c >> 24 ? QVariant(QBrush(QColor::fromRgba(c))) : QVariant();
        }
        default:
            return {};
    }
}

bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!m_book || !index.isValid() || role != Qt::EditRole) return false;
    // No dataChanged is emitted here: views hear of changed cells through onCellsChanged, when the
    // workbook signals them.
    return m_book->userEdit(index.row() + 1, index.column() + 1, value.toString());
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const {
    const Workbook* book = m_book.data();
    if (!book || !index.isValid()) return Qt::NoItemFlags;
    constexpr Qt::ItemFlags kOpen = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Qt asks this of every row of a selected column at each header paint: on an unprotected
    // sheet every cell of the view is editable, with no look-up of the cell.
    if (!book->isProtected()) return kOpen | Qt::ItemIsEditable;
    // On a protected sheet the workbook decides cell by cell; a cell that may not be edited can
    // still be selected.
    return book->isCellEditable(index.row() + 1, index.column() + 1) ? kOpen | Qt::ItemIsEditable
                                                                     : kOpen;
}

// A heading set in the workbook wins over the default letters or number: section 6 of the vertical
// header shows 7 when row 7 has no heading of its own.
QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!m_book || role != Qt::DisplayRole || section < 0) return {};
    if (orientation == Qt::Horizontal) {
        const QString heading = m_book->columnHeading(section + 1);
        return heading.isEmpty() ? columnLetters(section + 1) : heading;
    }
    const QString heading = m_book->rowHeading(section + 1);
    return heading.isEmpty() ? QString::number(section + 1) : heading;
}

void GridTableModel::onCellsChanged(int sheet, const CellRange& range) {
    // Changes on other sheets are ignored, as onReset has everything read again when the current
    // sheet changes.
    if (!m_book || sheet != m_book->currentSheet()) return;
    // Cells written below the rows shown: the view takes them in with its margin.
    if (!m_fixed && range.row2 > m_rows - kRowMargin) growRows(rowsInUse());
    // Growth comes first, so that the range is clipped to the new row count. What still lies
    // outside is cut off, since indexes past the extent would be invalid: with 100 fixed rows, a
    // change in rows 90 to 500 is reported as indexes 89 to 99.
    if (range.row1 > m_rows || range.column1 > m_columns) return;
    emit dataChanged(
        index(range.row1 - 1, range.column1 - 1),
        index(std::min(range.row2, m_rows) - 1, std::min(range.column2, m_columns) - 1));
}

void GridTableModel::onReset() {
    beginResetModel();
    // Another sheet, or the sheets read anew: the rows follow what they hold.
    if (!m_fixed) m_rows = rowsInUse();
    endResetModel();
}

void GridTableModel::onLayoutChanged(int sheet) {
    if (!m_book || sheet != m_book->currentSheet()) return;
    // A height, heading or hidden mark set far down can call for more rows; they are added before
    // the signals, so that the vertical range covers them.
    if (!m_fixed) growRows(rowsInUse());
    emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
    emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
}

}  // namespace korvane::platform::grid
