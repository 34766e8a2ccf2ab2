// The table adapter: shows the current sheet of a workbook to Qt's item views and passes edits
// back as user edits.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include "platform/grid/grid_types.h"
#include "platform/grid/workbook.h"

namespace korvane::platform::grid {

class GridTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridTableModel(Workbook* book, QObject* parent = nullptr);

    Workbook* workbook() const { return m_book; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The rows and columns the view shows (a dialog's small grid); cells outside read empty and
    // take no edits. Until set, every column of the sheet, and rows as below.
    void setExtent(int32_t rows, int32_t columns);
    int32_t extentRows() const { return m_rows; }
    int32_t extentColumns() const { return m_columns; }

    // A sheet's view holds the rows in use (cells, row formats, the selection) and a margin
    // beyond them, and grows as the user moves towards its end, up to the sheet's last row: the
    // view keeps a record for each of its rows, and a million of them would hold megabytes for
    // an empty sheet. showRow grows the rows so that row lies a margin above their end.
    static constexpr int32_t kRowMargin = 1024;
    void showRow(int32_t row);
    // Whether the view stands for every row of the sheet below its last: rows it cannot show
    // (a range reaching its last row reaches the sheet's).
    bool rowsFollowSheet() const { return !m_fixed && m_rows < kMaxRows; }

    // Grid rows and columns (1-based) of a model index and back.
    static QModelIndex toIndexOf(const QAbstractItemModel* model, int32_t row, int32_t column);

private:
    void onCellsChanged(int sheet, const CellRange& range);
    void onReset();
    void onLayoutChanged(int sheet);
    // The rows in use on the current sheet, and the margin beyond them.
    int32_t rowsInUse() const;
    void growRows(int32_t rows);

    QPointer<Workbook> m_book;
    bool m_fixed = false;  // setExtent was called
    int32_t m_rows = kMaxRows;
    int32_t m_columns = kMaxColumns;
};

}  // namespace korvane::platform::grid
