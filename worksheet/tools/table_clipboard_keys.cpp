// table_clipboard_keys.cpp: the clipboard keys of the tools' tables.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/table_clipboard_keys.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTableWidget>

namespace korvane::worksheet::tools {

namespace {

// The selected block as tab-separated rows (the bounding block of the selection).
QString SelectedText(const QTableWidget& t) {
    // The result is one rectangle, so cells that lie between separate selected ranges are copied
    // too. Selecting row 0, column 0 and row 2, column 1 gives three lines of two cells each.
    const QList<QTableWidgetSelectionRange> ranges = t.selectedRanges();
    if (ranges.isEmpty()) return QString();
    int top = ranges[0].topRow(), bottom = ranges[0].bottomRow();
    int left = ranges[0].leftColumn(), right = ranges[0].rightColumn();
    for (const QTableWidgetSelectionRange& r : ranges) {
        top = std::min(top, r.topRow());
        bottom = std::max(bottom, r.bottomRow());
        left = std::min(left, r.leftColumn());
        right = std::max(right, r.rightColumn());
    }
    QStringList lines;
    for (int r = top; r <= bottom; ++r) {
        QStringList cells;
        for (int c = left; c <= right; ++c) {
            const QTableWidgetItem* item = t.item(r, c);
            // A cell that was never given an item is null here; it adds an empty string so that
            // the cells to its right keep their columns.
            cells << (item != nullptr ? item->text() : QString());
        }
        lines << cells.join(u'\t');
    }
    return lines.join(QStringLiteral("\r\n"));
}

// Empties the text and keeps the items, with their flags and formatting, in place.
void ClearSelected(QTableWidget& t) {
    for (QTableWidgetItem* item : t.selectedItems()) item->setText(QString());
}

void Paste(QTableWidget& t) {
    QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) return;
    // Both line endings are brought to a single one, and one closing line break is dropped, so
    // that "a\r\nb\r\n" fills two rows and does not blank a third.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n')) text.chop(1);
    // Without a current cell Qt reports -1, and the paste then starts at row 0, column 0.
    const int row0 = std::max(t.currentRow(), 0);
    const int column0 = std::max(t.currentColumn(), 0);
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int row = row0 + i;
        // The table grows downwards to hold the pasted lines, but not sideways: the loop below
        // stops at the last column and drops the remaining cells of the line.
        if (row >= t.rowCount()) t.setRowCount(row + 1);
        const QStringList cells = lines[i].split(u'\t');
        for (int j = 0; j < cells.size() && column0 + j < t.columnCount(); ++j) {
            QTableWidgetItem* item = t.item(row, column0 + j);
            if (item == nullptr) t.setItem(row, column0 + j, item = new QTableWidgetItem);
            item->setText(cells[j]);
        }
    }
}

class ClipboardKeys final : public QObject {
public:
    // The table is the parent of the filter and deletes it, so table_ stays valid for as long as
    // the filter receives its events.
    explicit ClipboardKeys(QTableWidget* table) : QObject(table), table_(table) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        if (key->key() == Qt::Key_Insert && (ctrl || shift)) {
            // The copy must come first: with both modifiers held, the paste then reads back the
            // text just copied.
            if (ctrl) QApplication::clipboard()->setText(SelectedText(*table_));
            if (shift) Paste(*table_);
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            if (shift) {
                // The text has to reach the clipboard before the cells are emptied, or the cut
                // would copy blanks.
                QApplication::clipboard()->setText(SelectedText(*table_));
                ClearSelected(*table_);
            }
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTableWidget* table_;
};

}  // namespace

void InstallClipboardKeys(QTableWidget* table) {
    table->installEventFilter(new ClipboardKeys(table));
}

}  // namespace korvane::worksheet::tools
