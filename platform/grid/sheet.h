// One worksheet: sparse cell storage, headings, column and row layout, protection, selection.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "platform/grid/formula.h"
#include "platform/grid/formula_dependencies.h"
#include "platform/grid/formula_references.h"
#include "platform/grid/grid_types.h"

namespace korvane::platform::grid {

struct FormulaNode;

inline uint64_t cellKey(int32_t row, int32_t column) {
    return (uint64_t(uint32_t(row)) << 32) | uint32_t(column);
}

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

    // Formula cells and their parsed form, kept for recalculation. Each has a number of its own
    // (1 on), which its cell holds and which stays with it when the cell moves.
    struct FormulaCell {
        int32_t row = 0;
        int32_t column = 0;
        std::shared_ptr<const FormulaNode> node;  // parsed from the source as entered
        QString source;                           // without its "=", as entered
        // Each reference of the source as the cell holds it: moved with the cells it names,
        // a formula is left as it was.
        std::vector<FormulaReference> references;
        bool live = false;
        // The source as it reads at the formula's cell now.
        QString text() const { return heldFormulaText(source, references, row, column); }
        // The ranges it reads now.
        std::vector<CellRange> ranges() const;
        bool parsed() const;
    };
    // The formula's number at a cell; 0 for a cell without one.
    uint32_t formulaId(int32_t row, int32_t column) const;
    const FormulaCell* formulaAt(int32_t row, int32_t column) const {
        const uint32_t id = formulaId(row, column);
        return id ? &m_formulaCells[id - 1] : nullptr;
    }
    const FormulaCell& formula(uint32_t id) const { return m_formulaCells[id - 1]; }
    uint64_t formulaKey(uint32_t id) const {
        const FormulaCell& f = formula(id);
        return cellKey(f.row, f.column);
    }
    size_t formulaCount() const { return m_formulaCount; }
    template <class Visit>
    void forEachFormula(Visit visit) const {
        for (const FormulaCell& f : m_formulaCells)
            if (f.live) visit(f);
    }
    // Which formulas read which cells, kept as formulas are entered and removed.
    const FormulaDependencies& dependencies() const { return m_dependencies; }
    void setFormulaNode(int32_t row, int32_t column, std::shared_ptr<const FormulaNode> node);
    // A formula as a structural step found it, before it changed its references.
    struct FormerReferences {
        CellRef cell;
        QString source;
        std::shared_ptr<const FormulaNode> node;
        std::vector<FormulaReference> references;
    };
    // Puts back a formula a structural step changed (its undo): the cell holds the formula the
    // step left, or one entered as that reads. False when the cell holds it already.
    bool setFormulaReferences(int32_t row, int32_t column, const FormerReferences& former);

    // Cells inserted or deleted as `change` says, moved in place: the cells of deleted lines,
    // and those pushed off the sheet's end, are gone, and every formula's references follow
    // their cells (a move leaves a formula as it was, so only the formulas whose references
    // cross the step are changed). `mayChange` gets the formulas whose value the step may
    // change; `former` (when given) the references before the step of every formula whose
    // references it changed, at the formula's place after it.
    void shiftLines(const LineChange& change, std::vector<CellRef>& mayChange,
                    std::vector<FormerReferences>* former);
    // Where the recalculation under way has a formula cell: 0 not to compute, 1 to compute, 2
    // under way, 3 done; 0 for every cell between recalculations. It lies in the cell's own
    // flags, so following a sheet's formulas costs no table of them.
    uint8_t recalcState(int32_t row, int32_t column) const;
    void setRecalcState(int32_t row, int32_t column, uint8_t state);  // a formula cell only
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
    // Visits the cells of rows row1..row2 of a column that hold a number or a logical (a
    // formula's result too), top to bottom, with visit(row, value): a bulk read without a
    // look-up per cell.
    template <class Visit>
    void forEachNumber(int32_t column, int32_t row1, int32_t row2, Visit&& visit) const;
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
    static constexpr int kBlockShift = 10;
    static constexpr int32_t kBlockRows = 1 << kBlockShift;
    // A block of rows of one column, held in parts of kBlockRows entries, each part made when a
    // cell of the block first needs it. Parts come from fresh pages, whose zero bytes are an
    // empty cell, number 0, no text, style 0 and no formula, and are never cleared. A block of
    // numbers holds kinds and numbers, nine bytes a cell; one of texts kinds and text indexes,
    // five, and a text shared by many cells is stored once.
    struct Block {
        ValueKind* kinds;  // made with the block
        double* numbers;
        uint32_t* texts;  // 1-based index into m_strings; 0 = no text
        uint16_t* styles;
        uint8_t* flags;  // bit 0 formula; bits 1-2 the recalculation's state; bits 4-7 the error
        uint32_t* formulas;  // the number of the cell's formula; 0 = none
    };
    static double numberIn(const Block& b, size_t i) { return b.numbers ? b.numbers[i] : 0.0; }
    static uint32_t textIn(const Block& b, size_t i) { return b.texts ? b.texts[i] : 0; }
    static uint16_t styleIn(const Block& b, size_t i) { return b.styles ? b.styles[i] : 0; }
    static uint8_t flagsIn(const Block& b, size_t i) { return b.flags ? b.flags[i] : 0; }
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

    // The block of a cell and the cell's index in it; null when the block was never made.
    const Block* blockAt(int32_t row, int32_t column, size_t& index) const;
    Block& slot(int32_t row, int32_t column, size_t& index);
    Block* newBlock();
    void* newPart(size_t bytes);
    // The part, made if it is not there yet.
    template <class T>
    T* made(T*& part) {
        if (!part) part = static_cast<T*>(newPart(sizeof(T) * kBlockRows));
        return part;
    }
    void releaseSlabs();
    uint32_t storeText(const QString& text);
    // One more cell holds the stored text.
    void shareText(uint32_t index) { ++m_strings[index - 1].uses; }
    void releaseText(uint32_t index);
    void recomputeLastRow(Column& column);
    // The block b of a column, made when `make` says and it is not there; else maybe null.
    Block* columnBlock(Column& column, size_t b, bool make);
    // Rows from..from+count-1 of one column copied to rows to.. of another (or the same: the
    // copy goes in the order that overlap asks).
    void copyRows(Column& target, int32_t to, Column& source, int32_t from, int32_t count);
    // Rows from..to of a column emptied, without a look at what they held.
    void zeroRows(Column& column, int32_t from, int32_t to);
    // Gives up the texts and formulas of rows from..to of a column.
    void releaseRows(Column& column, int32_t from, int32_t to);
    // The last row a column's blocks reach.
    static int32_t blockEnd(const Column& column) {
        return std::min(kMaxRows, int32_t(column.blocks.size()) * kBlockRows);
    }
    void shiftStorage(const LineChange& change);

    QString m_name;
    std::vector<Column> m_columns;  // index = column number
    std::vector<Slab> m_slabs;
    bool m_largeSlabs = false;  // a bulk write is under way: slabs of huge pages
    // Texts in chunks of fixed size: the store grows without moving the texts it holds. Each
    // counts the cells that hold it; a chunk's entries are made as they are first taken.
    struct StoredText {
        QString text;
        uint32_t uses = 0;
    };
    class TextStore {
    public:
        TextStore() = default;
        TextStore(const TextStore&) = delete;
        TextStore& operator=(const TextStore&) = delete;
        ~TextStore() { clear(); }
        StoredText& operator[](size_t i) { return chunk(i)[i & (kChunk - 1)]; }
        const StoredText& operator[](size_t i) const { return chunk(i)[i & (kChunk - 1)]; }
        size_t size() const { return m_size; }
        void push_back(const QString& text) {
            if (m_size == m_chunks.size() * kChunk) m_chunks.push_back(std::make_unique<Chunk>());
            new (&chunk(m_size)[m_size & (kChunk - 1)]) StoredText{text, 1};
            ++m_size;
        }
        void clear() {
            for (size_t i = 0; i < m_size; ++i) (*this)[i].~StoredText();
            m_chunks.clear();
            m_size = 0;
        }

    private:
        static constexpr int kShift = 12;
        static constexpr size_t kChunk = size_t(1) << kShift;
        struct Chunk {
            alignas(StoredText) unsigned char bytes[kChunk * sizeof(StoredText)];
        };
        StoredText* chunk(size_t i) const {
            return std::launder(reinterpret_cast<StoredText*>(m_chunks[i >> kShift]->bytes));
        }
        std::vector<std::unique_ptr<Chunk>> m_chunks;
        size_t m_size = 0;
    };
    TextStore m_strings;
    std::vector<uint32_t> m_freeStrings;
    // Made a formula's number for the cell, or given it up.
    uint32_t newFormula(FormulaCell cell);
    void releaseFormula(uint32_t id);
    // The parsed form of a source, shared by every formula of its shape (a column of formulas
    // filled down holds one).
    std::shared_ptr<const FormulaNode> nodeOf(const QString& source,
                                              const std::vector<ReferenceSpan>& spans);
    QHash<QString, std::weak_ptr<const FormulaNode>> m_shapes;
    std::vector<FormulaCell> m_formulaCells;  // by number - 1
    std::vector<uint32_t> m_freeFormulas;
    size_t m_formulaCount = 0;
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
        size_t i = 0;
        const Block* block = existing(row, column, i);
        return block ? styleIn(*block, i) : 0;
    }
    // The cell's format stays; a formula or text it held goes.
    void setNumber(int32_t row, int32_t column, double number) {
        Current& current = m_blocks[size_t(column)];
        const size_t i = size_t(row - 1) & (kBlockRows - 1);
        if (current.numbers && current.index == size_t(row - 1) >> kBlockShift) {
            if (row > current.column->lastRow) current.column->lastRow = row;
            current.numbers[i] = number;
            current.block->kinds[i] = ValueKind::Number;
            return;
        }
        setNumberOtherwise(row, column, number);
    }
    // A text the column has just stored, the very same string (a category read again), is
    // stored once for all its cells. `stored` is where the caller keeps the sheet's index of
    // the string, which the write gives (0 at first): the string found there is not looked for.
    void setText(int32_t row, int32_t column, const QString& text, uint32_t& stored) {
        Current& current = m_blocks[size_t(column)];
        const size_t i = size_t(row - 1) & (kBlockRows - 1);
        if (current.texts && current.index == size_t(row - 1) >> kBlockShift &&
            current.texts[i] == 0 && stored != 0) {
            StoredText& same = m_sheet.m_strings[stored - 1];
            if (same.uses > 0 && same.text.constData() == text.constData() &&
                same.text.size() == text.size()) {
                ++same.uses;
                if (row > current.column->lastRow) current.column->lastRow = row;
                current.texts[i] = stored;
                current.block->kinds[i] = ValueKind::Text;
                return;
            }
        }
        stored = setTextOtherwise(row, column, text);
    }
    void setText(int32_t row, int32_t column, const QString& text) {
        uint32_t stored = 0;
        setText(row, column, text, stored);
    }
    void setContent(int32_t row, int32_t column, const CellContent& content) {
        m_sheet.setContent(row, column, content);
        // Looked up again: the write may have made the cell's block or a part of it.
        Current& current = m_blocks[size_t(column)];
        current.block = nullptr;
        refresh(current);
    }

private:
    struct Current {
        Block* block = nullptr;
        size_t index = 0;
        Column* column = nullptr;
        // The block's numbers while it has no texts or flags: a number is written there alone.
        double* numbers = nullptr;
        // Its texts while it has no numbers or flags: a text is written there alone.
        uint32_t* texts = nullptr;
        // The texts the column stored last, each a 1-based index into the sheet's texts.
        std::array<uint32_t, 8> recent{};
        size_t nextRecent = 0;
    };
    Block* existing(int32_t row, int32_t column, size_t& i) {
        const Current& current = m_blocks[size_t(column)];
        const size_t b = size_t(row - 1) >> kBlockShift;
        i = size_t(row - 1) & (kBlockRows - 1);
        if (current.block && current.index == b) return current.block;
        return lookUp(row, column);
    }
    // The cell's block when it is there, which becomes the column's current block.
    Block* lookUp(int32_t row, int32_t column);
    // After a write that may have made a part of the column's current block.
    static void refresh(Current& current) {
        const Block* b = current.block;
        current.numbers = b && !b->texts && !b->flags ? b->numbers : nullptr;
        current.texts = b && !b->numbers && !b->flags ? b->texts : nullptr;
    }
    // The cell's block, made if need be, with its numbers; null when the cell holds a formula
    // or text, which setContent releases.
    Block* plain(int32_t row, int32_t column, size_t& i);
    // What setNumber leaves: a block or its numbers still to make, a text or formula to release.
    void setNumberOtherwise(int32_t row, int32_t column, double number);
    // What setText leaves; the sheet's index of the string, 0 where setContent wrote it.
    uint32_t setTextOtherwise(int32_t row, int32_t column, const QString& text);
    // Through the sheet's own write, which releases a text or formula the cell held.
    void replace(int32_t row, int32_t column, ValueKind kind, double number, const QString& text);

    Sheet& m_sheet;
    std::vector<Current> m_blocks;  // index = column number
};

template <class Visit>
void Sheet::forEachNumber(int32_t column, int32_t row1, int32_t row2, Visit&& visit) const {
    if (column < 1 || column > kMaxColumns) return;
    row1 = std::max(row1, 1);
    row2 = std::min(row2, kMaxRows);
    if (row1 > row2) return;
    const Column& col = m_columns[size_t(column)];
    const size_t lastBlock = size_t(row2 - 1) >> kBlockShift;
    for (size_t b = size_t(row1 - 1) >> kBlockShift; b < col.blocks.size() && b <= lastBlock; ++b) {
        const Block* block = col.blocks[b];
        if (!block) continue;
        const int32_t base = int32_t(b) * kBlockRows;
        const int32_t from = std::max(row1 - 1 - base, 0);
        const int32_t to = std::min(row2 - 1 - base, kBlockRows - 1);
        for (int32_t i = from; i <= to; ++i) {
            const ValueKind kind = block->kinds[i];
            if (kind == ValueKind::Number || kind == ValueKind::Logical)
                visit(base + i + 1, numberIn(*block, size_t(i)));
        }
    }
}

}  // namespace korvane::platform::grid
