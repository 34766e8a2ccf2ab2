// One worksheet's storage: cells in blocks of rows per column, allocated when first written.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/sheet.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <type_traits>

#include "platform/grid/formula.h"

namespace korvane::platform::grid {

namespace {

// A slab of ordinary pages holds 16 blocks; one of a bulk write, 2 MB of huge pages where the
// system gives them, so that millions of cells cost few page faults.
constexpr size_t kSlabBytes = size_t(256) << 10;
constexpr size_t kLargeSlabBytes = size_t(2) << 20;

}  // namespace

Sheet::Sheet(QString name) : m_name(std::move(name)), m_columns(kMaxColumns + 1) {}
Sheet::~Sheet() { releaseSlabs(); }

Sheet::Block* Sheet::newBlock() {
    static_assert(std::is_trivially_default_constructible_v<Block>);
    if (m_slabs.empty() || m_slabs.back().bytes - m_slabs.back().used < sizeof(Block)) {
        const size_t bytes = m_largeSlabs ? kLargeSlabBytes : kSlabBytes;
        // Twice the size, so that a huge-page slab can start on a boundary of its page.
        const size_t mapped = m_largeSlabs ? 2 * bytes : bytes;
        void* base =
            mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) throw std::bad_alloc();
        if (m_largeSlabs) {
            const auto start = reinterpret_cast<uintptr_t>(base);
            const uintptr_t aligned = (start + bytes - 1) & ~(uintptr_t(bytes) - 1);
            if (aligned > start) munmap(base, aligned - start);
            if (aligned + bytes < start + mapped)
                munmap(reinterpret_cast<void*>(aligned + bytes), start + mapped - aligned - bytes);
            base = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
            madvise(base, bytes, MADV_HUGEPAGE);
#endif
        }
        m_slabs.push_back(Slab{base, bytes, 0});
    }
    Slab& slab = m_slabs.back();
    // Mapped pages are zero, and zero bytes are empty cells.
    auto* block = new (static_cast<char*>(slab.base) + slab.used) Block;
    slab.used += sizeof(Block);
    return block;
}

void Sheet::releaseSlabs() {
    for (const Slab& slab : m_slabs) munmap(slab.base, slab.bytes);
    m_slabs.clear();
}

const Sheet::Cell* Sheet::find(int32_t row, int32_t column) const {
    if (!isValidCell(row, column)) return nullptr;
    const Column& col = m_columns[size_t(column)];
    const size_t b = size_t(row - 1) >> kBlockShift;
    if (b >= col.blocks.size() || !col.blocks[b]) return nullptr;
    return &(*col.blocks[b])[size_t(row - 1) & (kBlockRows - 1)];
}

Sheet::Cell& Sheet::slot(int32_t row, int32_t column) {
    Column& col = m_columns[size_t(column)];
    const size_t b = size_t(row - 1) >> kBlockShift;
    if (b >= col.blocks.size()) col.blocks.resize(b + 1, nullptr);
    if (!col.blocks[b]) col.blocks[b] = newBlock();
    return (*col.blocks[b])[size_t(row - 1) & (kBlockRows - 1)];
}

uint32_t Sheet::storeText(const QString& text) {
    if (!m_freeStrings.empty()) {
        const uint32_t index = m_freeStrings.back();
        m_freeStrings.pop_back();
        m_strings[index - 1] = text;
        return index;
    }
    m_strings.push_back(text);
    return uint32_t(m_strings.size());
}

void Sheet::releaseText(uint32_t index) {
    if (index == 0) return;
    m_strings[index - 1] = QString();
    m_freeStrings.push_back(index);
}

CellContent Sheet::content(int32_t row, int32_t column) const {
    CellContent c;
    const Cell* cell = find(row, column);
    if (!cell) return c;
    c.kind = cell->kind;
    c.number = cell->number;
    c.style = cell->style;
    if (cell->textIndex) c.text = m_strings[cell->textIndex - 1];
    if (cell->flags & 1) c.formula = m_formulaSources.value(cellKey(row, column));
    c.error = FormulaError(cell->flags >> 4);
    return c;
}

void Sheet::setContent(int32_t row, int32_t column, const CellContent& content) {
    if (!isValidCell(row, column)) return;
    if (content.isBlank() && !find(row, column)) return;
    Cell& cell = slot(row, column);
    releaseText(cell.textIndex);
    cell.textIndex = content.text.isEmpty() ? 0 : storeText(content.text);
    cell.number = content.number;
    cell.kind = content.kind;
    cell.style = content.style;
    const uint64_t key = cellKey(row, column);
    if (content.formula.isEmpty()) {
        if (cell.flags & 1) {
            m_formulaSources.remove(key);
            m_formulas.remove(key);
            m_dependencies.remove(row, column);
        }
        cell.flags = uint8_t(uint8_t(content.error) << 4);
    } else {
        cell.flags = uint8_t(1 | (uint8_t(content.error) << 4));
        m_formulaSources.insert(key, content.formula);
        auto node = parseFormula(content.formula);
        m_dependencies.add(row, column, *node);
        m_formulas.insert(key, FormulaCell{row, column, std::move(node)});
    }
    Column& col = m_columns[size_t(column)];
    if (content.hasValue()) {
        if (row > col.lastRow) col.lastRow = row;
    } else if (row == col.lastRow) {
        recomputeLastRow(col);
    }
}

void Sheet::setFormulaNode(int32_t row, int32_t column, std::shared_ptr<const FormulaNode> node) {
    auto it = m_formulas.find(cellKey(row, column));
    if (it == m_formulas.end()) return;
    if (node)
        m_dependencies.add(row, column, *node);
    else
        m_dependencies.remove(row, column);
    it->node = std::move(node);
}

void Sheet::setFormulaResult(int32_t row, int32_t column, ValueKind kind, double number,
                             const QString& text, FormulaError error) {
    if (!find(row, column)) return;
    Cell& cell = slot(row, column);
    releaseText(cell.textIndex);
    cell.textIndex = text.isEmpty() ? 0 : storeText(text);
    cell.kind = kind;
    cell.number = number;
    cell.flags = uint8_t((cell.flags & 1) | (uint8_t(error) << 4));
}

void Sheet::recomputeLastRow(Column& col) {
    for (size_t b = col.blocks.size(); b-- > 0;) {
        if (!col.blocks[b]) continue;
        const Block& block = *col.blocks[b];
        for (int32_t i = kBlockRows; i-- > 0;) {
            const Cell& cell = block[size_t(i)];
            if (cell.kind != ValueKind::Empty || (cell.flags & 1)) {
                col.lastRow = int32_t(b) * kBlockRows + i + 1;
                return;
            }
        }
    }
    col.lastRow = 0;
}

ValueKind Sheet::kind(int32_t row, int32_t column) const {
    const Cell* cell = find(row, column);
    return cell ? cell->kind : ValueKind::Empty;
}

bool Sheet::isFormula(int32_t row, int32_t column) const {
    const Cell* cell = find(row, column);
    return cell && (cell->flags & 1);
}

double Sheet::numberAt(int32_t row, int32_t column) const {
    const Cell* cell = find(row, column);
    return cell ? cell->number : 0.0;
}

QString Sheet::textAt(int32_t row, int32_t column) const {
    const Cell* cell = find(row, column);
    return cell && cell->textIndex ? m_strings[cell->textIndex - 1] : QString();
}

FormulaError Sheet::errorAt(int32_t row, int32_t column) const {
    const Cell* cell = find(row, column);
    return cell ? FormulaError(cell->flags >> 4) : FormulaError::None;
}

uint16_t Sheet::styleAt(int32_t row, int32_t column) const {
    const Cell* cell = find(row, column);
    return cell ? cell->style : 0;
}

void Sheet::setStyleAt(int32_t row, int32_t column, uint16_t style) {
    if (!isValidCell(row, column)) return;
    if (style == 0 && !find(row, column)) return;
    slot(row, column).style = style;
}

int32_t Sheet::lastRow() const {
    int32_t last = 0;
    for (const Column& col : m_columns) last = std::max(last, col.lastRow);
    return last;
}

int32_t Sheet::lastColumn() const {
    for (int32_t c = kMaxColumns; c >= 1; --c)
        if (m_columns[size_t(c)].lastRow > 0) return c;
    return 0;
}

int32_t Sheet::lastRowInColumn(int32_t column) const {
    if (column < 1 || column > kMaxColumns) return 0;
    return m_columns[size_t(column)].lastRow;
}

void Sheet::forEachInColumn(int32_t column, int32_t row1, int32_t row2,
                            const std::function<void(int32_t, const CellContent&)>& visit) const {
    if (column < 1 || column > kMaxColumns) return;
    row1 = std::max(row1, 1);
    row2 = std::min(row2, kMaxRows);
    if (row1 > row2) return;
    const Column& col = m_columns[size_t(column)];
    const size_t firstBlock = size_t(row1 - 1) >> kBlockShift;
    const size_t lastBlock = size_t(row2 - 1) >> kBlockShift;
    for (size_t b = firstBlock; b < col.blocks.size() && b <= lastBlock; ++b) {
        if (!col.blocks[b]) continue;
        const Block& block = *col.blocks[b];
        const int32_t base = int32_t(b) * kBlockRows;
        const int32_t from = std::max(row1 - 1 - base, 0);
        const int32_t to = std::min(row2 - 1 - base, kBlockRows - 1);
        for (int32_t i = from; i <= to; ++i) {
            const Cell& cell = block[size_t(i)];
            if (cell.kind == ValueKind::Empty && cell.style == 0 && !(cell.flags & 1)) continue;
            const int32_t row = base + i + 1;
            visit(row, content(row, column));
        }
    }
}

std::vector<uint16_t> Sheet::numberStylesInColumn(int32_t column) const {
    std::vector<uint16_t> styles;
    if (column < 1 || column > kMaxColumns) return styles;
    uint16_t last = 0;
    bool any = false;
    for (const Block* block : m_columns[size_t(column)].blocks) {
        if (!block) continue;
        for (const Cell& cell : *block) {
            if (cell.kind != ValueKind::Number || (any && cell.style == last)) continue;
            any = true;
            last = cell.style;
            if (std::find(styles.begin(), styles.end(), last) == styles.end())
                styles.push_back(last);
        }
    }
    return styles;
}

void Sheet::clearBlock(const CellRange& block) {
    const int32_t row1 = std::max(block.row1, 1), row2 = std::min(block.row2, kMaxRows);
    for (int32_t column = std::max(block.column1, 1);
         column <= std::min(block.column2, kMaxColumns); ++column) {
        const Column& col = m_columns[size_t(column)];
        const int32_t last = std::min(row2, int32_t(col.blocks.size()) * kBlockRows);
        for (int32_t row = row1; row <= last; ++row) {
            const Cell* cell = find(row, column);
            if (!cell) {
                // An unallocated block: go on at the first row of the next one.
                row = ((row - 1) | (kBlockRows - 1)) + 1;
                continue;
            }
            if (cell->kind != ValueKind::Empty || cell->style != 0 || (cell->flags & 1))
                setContent(row, column, CellContent{});
        }
    }
}

Sheet::Cell* Sheet::CellWriter::lookUp(int32_t row, int32_t column) {
    Current& current = m_blocks[size_t(column)];
    Column& col = m_sheet.m_columns[size_t(column)];
    const size_t b = size_t(row - 1) >> kBlockShift;
    current.column = &col;
    current.index = b;
    current.block = b < col.blocks.size() ? col.blocks[b] : nullptr;
    return current.block ? &(*current.block)[size_t(row - 1) & (kBlockRows - 1)] : nullptr;
}

Sheet::Cell* Sheet::CellWriter::plain(int32_t row, int32_t column) {
    Cell* cell = existing(row, column);
    if (!cell) {
        m_sheet.slot(row, column);
        cell = lookUp(row, column);
    }
    if (cell->textIndex || (cell->flags & 1)) return nullptr;
    Column& col = *m_blocks[size_t(column)].column;
    if (row > col.lastRow) col.lastRow = row;
    return cell;
}

void Sheet::CellWriter::replace(int32_t row, int32_t column, ValueKind kind, double number,
                                const QString& text) {
    CellContent content;
    content.kind = kind;
    content.number = number;
    content.text = text;
    content.style = styleAt(row, column);
    m_sheet.setContent(row, column, content);
}

void Sheet::CellWriter::setNumberOtherwise(int32_t row, int32_t column, double number) {
    Cell* cell = plain(row, column);
    if (!cell) {
        replace(row, column, ValueKind::Number, number, QString());
        return;
    }
    cell->number = number;
    cell->kind = ValueKind::Number;
    cell->flags = 0;
}

void Sheet::CellWriter::setText(int32_t row, int32_t column, const QString& text) {
    Cell* cell = text.isEmpty() ? nullptr : plain(row, column);
    if (!cell) {
        replace(row, column, ValueKind::Text, 0, text);
        return;
    }
    cell->textIndex = m_sheet.storeText(text);
    cell->number = 0;
    cell->kind = ValueKind::Text;
    cell->flags = 0;
}

void Sheet::reserveRows(int32_t column1, int32_t column2, int32_t rows) {
    const size_t blocks = size_t(std::clamp(rows, 0, kMaxRows) + kBlockRows - 1) >> kBlockShift;
    const int32_t first = std::max(column1, 1), last = std::min(column2, kMaxColumns);
    for (int32_t c = first; c <= last; ++c) m_columns[size_t(c)].blocks.reserve(blocks);
    m_largeSlabs = m_largeSlabs || size_t(std::max(last - first + 1, 0)) * blocks * sizeof(Block) >=
                                       kLargeSlabBytes;
}

void Sheet::clearAll() {
    for (Column& col : m_columns) {
        col.blocks.clear();
        col.lastRow = 0;
    }
    releaseSlabs();
    m_largeSlabs = false;
    m_strings.clear();
    m_freeStrings.clear();
    m_formulaSources.clear();
    m_formulas.clear();
    m_dependencies.clear();
}

}  // namespace korvane::platform::grid
