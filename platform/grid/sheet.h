// One worksheet: sparse cell storage, headings, column and row layout, protection, selection.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/grid/formula_dependencies.h"
#include "platform/grid/grid_types.h"

namespace korvane::platform::grid {

struct FormulaNode;

// A cell's whole state, as commands snapshot it and files store it.
struct CellContent {
    ValueKind kind = ValueKind::Empty;
    double number = 0;  // the number, the logical (0 or 1) or the result of a formula
    QString text;       // the text value (or the text result of a formula)
    QString formula;    // the formula source without its "=", empty for a constant
    FormulaError error = FormulaError::None;
    uint16_t style = 0;

    bool hasValue() const { return kind != ValueKind::Empty || !formula.isEmpty(); }
    bool isBlank() const { return !hasValue() && style == 0; }
    friend bool operator==(const CellContent&, const CellContent&) = default;
};

// Column, row and display layout of a sheet; small and copied whole by undo.
struct SheetLayout {
    QHash<int32_t, int32_t> columnWidths;  // pixels; absent = default
    QHash<int32_t, int32_t> rowHeights;    // pixels; absent = default
    QHash<int32_t, bool> hiddenRows;
    QHash<int32_t, bool> hiddenColumns;
    QHash<int32_t, QString> rowHeadings;
    QHash<int32_t, QString> columnHeadings;
    int32_t frozenRows = 0;
    int32_t frozenColumns = 0;
    bool isProtected = false;
    QString printArea;
    friend bool operator==(const SheetLayout&, const SheetLayout&) = default;
};

inline constexpr int32_t kDefaultColumnWidth = 72;
inline constexpr int32_t kDefaultRowHeight = 20;

class Sheet {
public:
    explicit Sheet(QString name);
    ~Sheet();
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // Raw storage; the workbook wraps these in commands and recalculation.
    CellContent content(int32_t row, int32_t column) const;
    void setContent(int32_t row, int32_t column, const CellContent& content);
    ValueKind kind(int32_t row, int32_t column) const;
    bool isFormula(int32_t row, int32_t column) const;
    double numberAt(int32_t row, int32_t column) const;
    QString textAt(int32_t row, int32_t column) const;
    FormulaError errorAt(int32_t row, int32_t column) const;
    uint16_t styleAt(int32_t row, int32_t column) const;
    void setStyleAt(int32_t row, int32_t column, uint16_t style);

    // Formula cells and their parsed form, kept for recalculation.
    struct FormulaCell {
        int32_t row = 0;
        int32_t column = 0;
        std::shared_ptr<const FormulaNode> node;
    };
    const QHash<uint64_t, FormulaCell>& formulas() const { return m_formulas; }
    // Which formulas read which cells, kept as formulas are entered and removed.
    const FormulaDependencies& dependencies() const { return m_dependencies; }
    void setFormulaNode(int32_t row, int32_t column, std::shared_ptr<const FormulaNode> node);
    // Stores a formula's result without touching its source or style.
    void setFormulaResult(int32_t row, int32_t column, ValueKind kind, double number,
                          const QString& text, FormulaError error);

    // Extent of the cells that hold a value; 0 when the sheet holds none.
    int32_t lastRow() const;
    int32_t lastColumn() const;
    int32_t lastRowInColumn(int32_t column) const;

    // Visits every stored cell (value or format) of a column, top to bottom.
    void forEachInColumn(int32_t column,
                         const std::function<void(int32_t row, const CellContent&)>& visit) const {
        forEachInColumn(column, 1, kMaxRows, visit);
    }
    void forEachInColumn(int32_t column, int32_t row1, int32_t row2,
                         const std::function<void(int32_t row, const CellContent&)>& visit) const;
    // The styles of the cells of a column that hold a number, each once.
    std::vector<uint16_t> numberStylesInColumn(int32_t column) const;
    // Removes every cell of a block, values and formats.
    void clearBlock(const CellRange& block);
    // Removes every cell.
    void clearAll();
    // Makes room for the cell blocks of the columns down to the row, so that a bulk write of
    // that many rows does not grow the block lists one block at a time.
    void reserveRows(int32_t column1, int32_t column2, int32_t rows);

    // Writes of values down the columns in row order (an import): each column keeps the block
    // it writes in, so a cell costs no lookup.
    class CellWriter;

    SheetLayout& layout() { return m_layout; }
    const SheetLayout& layout() const { return m_layout; }

    // Selection: ranges in the order made, and the active cell.
    const std::vector<CellRange>& selection() const { return m_selection; }
    void setSelectionRanges(std::vector<CellRange> ranges) { m_selection = std::move(ranges); }
    CellRef activeCell() const { return m_active; }
    void setActiveCellRef(CellRef cell) { m_active = cell; }

private:
    // All zero bytes are an empty cell: blocks come from zeroed pages and are never cleared.
    struct Cell {
        double number;
        uint32_t textIndex;  // 1-based index into m_strings; 0 = no text
        uint16_t style;
        ValueKind kind;
        uint8_t flags;  // bit 0 formula; bits 4-7 the formula error code
    };
    static constexpr int kBlockShift = 10;
    static constexpr int32_t kBlockRows = 1 << kBlockShift;
    using Block = std::array<Cell, kBlockRows>;
    struct Column {
        std::vector<Block*> blocks;  // held by m_slabs
        int32_t lastRow = 0;         // last row holding a value
    };
    // Fresh pages mapped for blocks, handed out in order and unmapped with the sheet.
    struct Slab {
        void* base = nullptr;
        size_t bytes = 0;
        size_t used = 0;
    };

    const Cell* find(int32_t row, int32_t column) const;
    Cell& slot(int32_t row, int32_t column);
    Block* newBlock();
    void releaseSlabs();
    uint32_t storeText(const QString& text);
    void releaseText(uint32_t index);
    void recomputeLastRow(Column& column);

    QString m_name;
    std::vector<Column> m_columns;  // index = column number
    std::vector<Slab> m_slabs;
    bool m_largeSlabs = false;  // a bulk write is under way: slabs of huge pages
    // Texts in chunks of fixed size: the store grows without moving the texts it holds.
    class TextStore {
    public:
        QString& operator[](size_t i) { return m_chunks[i >> kShift][i & (kChunk - 1)]; }
        const QString& operator[](size_t i) const {
            return m_chunks[i >> kShift][i & (kChunk - 1)];
        }
        size_t size() const { return m_size; }
        void push_back(const QString& text) {
            if (m_size == m_chunks.size() * kChunk)
                m_chunks.push_back(std::make_unique<QString[]>(kChunk));
            (*this)[m_size++] = text;
        }
        void clear() {
            m_chunks.clear();
            m_size = 0;
        }

    private:
        static constexpr int kShift = 12;
        static constexpr size_t kChunk = size_t(1) << kShift;
        std::vector<std::unique_ptr<QString[]>> m_chunks;
        size_t m_size = 0;
    };
    TextStore m_strings;
    std::vector<uint32_t> m_freeStrings;
    QHash<uint64_t, QString> m_formulaSources;
    QHash<uint64_t, FormulaCell> m_formulas;
    FormulaDependencies m_dependencies;
    SheetLayout m_layout;
    std::vector<CellRange> m_selection{CellRange{}};
    CellRef m_active{};
};

// It holds the blocks it writes in: the sheet is not cleared while a writer lives.
class Sheet::CellWriter {
public:
    explicit CellWriter(Sheet& sheet) : m_sheet(sheet), m_blocks(kMaxColumns + 1) {}
    uint16_t styleAt(int32_t row, int32_t column) {
        const Cell* cell = existing(row, column);
        return cell ? cell->style : 0;
    }
    // The cell's format stays; a formula or text it held goes.
    void setNumber(int32_t row, int32_t column, double number) {
        Cell* cell = existing(row, column);
        if (!cell || cell->textIndex || (cell->flags & 1)) {
            setNumberOtherwise(row, column, number);
            return;
        }
        cell->number = number;
        cell->kind = ValueKind::Number;
        cell->flags = 0;
        Column& col = *m_blocks[size_t(column)].column;
        if (row > col.lastRow) col.lastRow = row;
    }
    void setText(int32_t row, int32_t column, const QString& text);
    void setContent(int32_t row, int32_t column, const CellContent& content) {
        m_sheet.setContent(row, column, content);
    }

private:
    struct Current {
        Block* block = nullptr;
        size_t index = 0;
        Column* column = nullptr;
    };
    Cell* existing(int32_t row, int32_t column) {
        const Current& current = m_blocks[size_t(column)];
        const size_t b = size_t(row - 1) >> kBlockShift;
        if (current.block && current.index == b)
            return &(*current.block)[size_t(row - 1) & (kBlockRows - 1)];
        return lookUp(row, column);
    }
    // The cell when its block is there, which becomes the column's current block.
    Cell* lookUp(int32_t row, int32_t column);
    // The cell, its block made if need be; null when it holds a formula or text, which
    // setContent releases.
    Cell* plain(int32_t row, int32_t column);
    // What setNumber leaves: a block still to make, a text or formula to release.
    void setNumberOtherwise(int32_t row, int32_t column, double number);
    // Through the sheet's own write, which releases a text or formula the cell held.
    void replace(int32_t row, int32_t column, ValueKind kind, double number, const QString& text);

    Sheet& m_sheet;
    std::vector<Current> m_blocks;  // index = column number
};

inline uint64_t cellKey(int32_t row, int32_t column) {
    return (uint64_t(uint32_t(row)) << 32) | uint32_t(column);
}

}  // namespace korvane::platform::grid
