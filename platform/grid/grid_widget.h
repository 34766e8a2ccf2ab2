// The grid control: a table view over one workbook with sheet tabs, key and mouse
// notifications for its host, clipboard commands and printing.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFont>
#include <QPointer>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/grid/grid_types.h"
#include "platform/grid/workbook.h"

class QFontMetricsF;
class QPrinter;
class QTabBar;

namespace korvane::platform::grid {

class GridTableModel;

// The table part; it forwards keys to its host before handling them.
// The text of a date in a cell room pixels wide: the date when it fits, else as many "#" as
// fit (at least one), as spreadsheets show a number too wide for its column: cut short, a date
// would read as another. Widths are fractional, as the view measures them when it elides.
QString DateTextThatFits(const QString& text, int room, const QFontMetricsF& metrics);
// The text of a number in a cell room pixels wide, never cut short: `text` when it fits; under
// the general format the value rounded to the most significant digits that fit (in exponent
// form where its whole part does not fit); else as many "#" as fit.
QString NumberTextThatFits(double value, const QString& text, bool general, QChar decimal, int room,
                           const QFontMetricsF& metrics);

class GridTableView : public QTableView {
    Q_OBJECT
public:
    explicit GridTableView(QWidget* parent = nullptr);

    // Key-down and key-up: the host may set the key code to 0 to swallow the key.
    // Shift state: bit 0 Shift, bit 1 Ctrl, bit 2 Alt.
    std::function<void(int& key, int shift)> keyDown;
    std::function<void(int& key, int shift)> keyUp;
    // A printable character about to be typed; 0 swallows it.
    std::function<void(int& key)> keyTyped;
    bool enterMovesDown = true;
    // False: a click or a drag never scrolls the grid, so that the cells stay under the
    // pointer (a small form's grid, whose last column shows only in part); the keys still do.
    bool clickScrolls = true;
    // Stores a cell edit in progress and closes its editor.
    void commitEditor();
    bool editing() const { return state() == EditingState; }
    // Selects A1, or the last used cell, and scrolls it into view (Ctrl+Home, Ctrl+End).
    void goToCorner(bool lastUsed);

signals:
    void rightClicked(QPoint globalPosition);
    void gotFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
};

class GridWidget : public QWidget {
    Q_OBJECT
public:
    explicit GridWidget(Workbook* book, QWidget* parent = nullptr);
    ~GridWidget() override;

    Workbook* workbook() const { return m_book; }
    GridTableView* table() const { return m_table; }

    // Mouse pointer codes of the host: 0 default, 11 hourglass.
    void setMousePointer(int code);
    int mousePointer() const { return m_pointer; }
    int helpContextId() const { return m_helpContext; }
    void setHelpContextId(int id) { m_helpContext = id; }

    // Clipboard commands on the selection: tab-separated text for other programs, and the cells
    // themselves (formulas, values, formats) for a paste in this program. A paste of cells this
    // grid cut, before any other change of the workbook, moves them: the references to them
    // follow.
    void copy();
    void cut();
    void paste();
    // Pastes the program's own copied cells at the cell, as paste does; false when the
    // clipboard holds none.
    bool pasteCopiedCells(int32_t row, int32_t column);
    // Commits a cell edit in progress.
    void commitEdit();
    // Scrolls so that the cell is visible and makes it the active cell.
    void goToCell(int32_t row, int32_t column);
    int32_t firstVisibleRow() const;
    void setFirstVisibleRow(int32_t row);

    // A dialog's grid: the rows and columns shown (cells outside are ignored), the two
    // heading bars together, and the sheet tabs.
    void setExtent(int32_t rows, int32_t columns);
    int32_t extentRows() const;
    int32_t extentColumns() const;
    void setHeadingBarsVisible(bool visible);
    void setSheetTabsVisible(bool visible);

    // Prints the print area (or the used area); false when nothing was printed.
    bool print(QPrinter& printer) const;
    bool printWithDialog();

signals:
    void cellEdited(int row, int column);
    void rightClicked(QPoint globalPosition);
    void gotFocus();
    void activeCellChanged(int row, int column);

private:
    void applyLayout();
    void rebuildTabs();
    void syncSelectionToBook();
    void syncSelectionFromBook();

    QPointer<Workbook> m_book;
    GridTableModel* m_model = nullptr;
    GridTableView* m_table = nullptr;
    QTabBar* m_tabs = nullptr;
    bool m_syncing = false;
    // The clipboard form of the cells last cut, and their sheet, until the workbook changes.
    struct PendingCut {
        QByteArray cells;
        int sheet = 0;
    };
    std::optional<PendingCut> m_cut;
    int m_pointer = 0;
    int m_helpContext = 0;
    QFont m_baseFont;  // the grid's font before any workbook's default font

    // Frozen panes: views over the same cells laid on the table, the rows above the frozen
    // line (which scroll across with the table), the columns left of it (which scroll down
    // with it) and their corner (which stays), as the sheet's frozen counts ask.
    void applySections(QTableView* view);
    void applyFrozenPanes();
    void placeFrozenPanes();
    void pinFrozenPanes();
    bool m_applying = false;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QTableView* m_frozenRows = nullptr;
    QTableView* m_frozenColumns = nullptr;
    QTableView* m_frozenCorner = nullptr;
    int32_t m_frozenRowCount = 0, m_frozenColumnCount = 0;
};

}  // namespace korvane::platform::grid
