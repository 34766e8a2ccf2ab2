// One worksheet's storage: cells in blocks of rows per column, allocated when first written.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/sheet.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "platform/grid/formula.h"

namespace korvane::platform::grid {

namespace {

// A slab of ordinary pages holds the parts of some thirty blocks of numbers; one of a bulk
// write, 2 MB of huge pages where the system gives them, so that millions of cells cost few
// page faults.
constexpr size_t kSlabBytes = size_t(256) << 10;
// Must be a power of two: newPart rounds a slab's start up with a mask of this size less one.
constexpr size_t kLargeSlabBytes = size_t(2) << 20;

}  // namespace

// One entry more than there are columns, so that a column's number from 1 on indexes the list
// directly.
Sheet::Sheet(QString name) : m_name(std::move(name)), m_columns(kMaxColumns + 1) {}
// Blocks and their parts are plain bytes in the slabs and hold no objects to destroy, so unmapping
// the slabs is all they need.
Sheet::~Sheet() { releaseSlabs(); }

// Hands out bytes from the end of the newest slab and maps another when they do not fit. What is
// left of an older slab stays unused, and no part is given back alone: memory returns only through
// releaseSlabs. The largest part, 1024 doubles, is 8192 bytes, so any part fits a fresh slab of
// either size.
void* Sheet::newPart(size_t bytes) {
    if (m_slabs.empty() || m_slabs.back().bytes - m_slabs.back().used < bytes) {
        // The size may change while slabs exist, so each slab records its own length for the
        // unmapping.
        const size_t slabBytes = m_largeSlabs ? kLargeSlabBytes : kSlabBytes;
        // Twice the size, so that a huge-page slab can start on a boundary of its page.
        const size_t mapped = m_largeSlabs ? 2 * slabBytes : slabBytes;
        void* base =
            mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // mmap reports failure as MAP_FAILED, which is not null.
        if (base == MAP_FAILED) throw std::bad_alloc();
        if (m_largeSlabs) {
            const auto start = reinterpret_cast<uintptr_t>(base);
            // Rounds up to the next multiple of 2 MB. A start of 0x10301000 gives 0x10400000; the
            // 0xff000 bytes before it and the 0x101000 bytes after the slab are then unmapped,
            // which leaves exactly slabBytes for releaseSlabs to unmap later.
            const uintptr_t aligned = (start + slabBytes - 1) & ~(uintptr_t(slabBytes) - 1);
            if (aligned > start) munmap(base, aligned - start);
            if (aligned + slabBytes < start + mapped)
                munmap(reinterpret_cast<void*>(aligned + slabBytes),
                       start + mapped - aligned - slabBytes);
            base = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
            // Only advice: the result is not looked at, since the slab works with ordinary pages
            // as well.
            madvise(base, slabBytes, MADV_HUGEPAGE);
#endif
        }
        m_slabs.push_back(Slab{base, slabBytes, 0});
    }
    Slab& slab = m_slabs.back();
    // Mapped pages are zero, and zero bytes are empty cells. Every part is a multiple of eight
    // bytes long, so each starts aligned for its entries.
    void* part = static_cast<char*>(slab.base) + slab.used;
    slab.used += bytes;
    return part;
}

// The block's part pointers have to start as the zero bytes of the fresh page, so its constructor
// must write nothing; the first assertion holds it to that. The second keeps the offsets in a slab
// multiples of eight.
Sheet::Block* Sheet::newBlock() {
    static_assert(std::is_trivially_default_constructible_v<Block>);
    static_assert(sizeof(Block) % 8 == 0);
    auto* block = new (newPart(sizeof(Block))) Block;
    // Made at once because readers index kinds without a test for null, as they may not do with
    // the other parts.
    made(block->kinds);
    return block;
}

// Leaves each block pointer in the columns dangling, so the columns' lists must be emptied first
// or go away with the sheet.
void Sheet::releaseSlabs() {
    for (const Slab& slab : m_slabs) munmap(slab.base, slab.bytes);
    m_slabs.clear();
}

// Splits a row into block and place: row 2500 is 2499 from zero, so block 2 and index 451. A cell
// off the sheet, a row past the column's list and a block not yet made all give null; index means
// something only when the result is not null.
const Sheet::Block* Sheet::blockAt(int32_t row, int32_t column, size_t& index) const {
    if (!isValidCell(row, column)) return nullptr;
    const Column& col = m_columns[size_t(column)];
    const size_t b = size_t(row - 1) >> kBlockShift;
    if (b >= col.blocks.size()) return nullptr;
    index = size_t(row - 1) & (kBlockRows - 1);
    return col.blocks[b];
}

// The writing counterpart of blockAt, which makes what is missing. It does not check the cell, so
// callers do that first, and those with nothing to store ask blockAt beforehand to avoid making a
// block for a blank cell.
Sheet::Block& Sheet::slot(int32_t row, int32_t column, size_t& index) {
    Column& col = m_columns[size_t(column)];
    const size_t b = size_t(row - 1) >> kBlockShift;
    // The gap down to the block is filled with null pointers; blocks above it cost a pointer each
    // until written.
    if (b >= col.blocks.size()) col.blocks.resize(b + 1, nullptr);
    if (!col.blocks[b]) col.blocks[b] = newBlock();
    index = size_t(row - 1) & (kBlockRows - 1);
    return *col.blocks[b];
}

// Gives a 1-based number, so that the zero of a fresh page can mean no text. A number given up
// earlier is taken again before the store grows, and the entry starts with one use, that of the
// calling cell.
uint32_t Sheet::storeText(const QString& text) {
    if (!m_freeStrings.empty()) {
        const uint32_t index = m_freeStrings.back();
        m_freeStrings.pop_back();
        m_strings[index - 1] = StoredText{text, 1};
        return index;
    }
    m_strings.push_back(text);
    return uint32_t(m_strings.size());
}

// Takes one cell's use away. The string is dropped at the last one, while the entry stays in place
// for storeText to reuse, because other cells hold their texts by position. The caller must clear
// or overwrite the index in its cell, or a later release would count the same use twice.
void Sheet::releaseText(uint32_t index) {
    if (index == 0) return;
    StoredText& stored = m_strings[index - 1];
    if (--stored.uses > 0) return;
    stored.text = QString();
    m_freeStrings.push_back(index);
}

// Puts the cell together from the parts its block has; a part not made reads as zero. A formula's
// source is not copied from what was entered but written anew by text(), so it shows where its
// references stand now.
CellContent Sheet::content(int32_t row, int32_t column) const {
    CellContent c;
    size_t i = 0;
    const Block* block = blockAt(row, column, i);
    if (!block) return c;
    c.kind = block->kinds[i];
    c.number = numberIn(*block, i);
    c.style = styleIn(*block, i);
    if (const uint32_t text = textIn(*block, i)) c.text = m_strings[text - 1].text;
    const uint8_t flags = flagsIn(*block, i);
    if ((flags & 1) && block->formulas && block->formulas[i])
        c.formula = m_formulaCells[block->formulas[i] - 1].text();
    // The error lies in the upper four bits: flags of 0x31 are a formula with error value 3.
    c.error = FormulaError(flags >> 4);
    return c;
}

// Replaces the whole cell: gives up the old text and formula, stores the new ones, and keeps the
// column's last row right. All writes that may meet a text or formula have to come through here or
// release them as it does, or use counts and dependencies go wrong.
void Sheet::setContent(int32_t row, int32_t column, const CellContent& content) {
    if (!isValidCell(row, column)) return;
    size_t i = 0;
    // Blanking a cell whose block was never made must not make one.
    if (content.isBlank() && !blockAt(row, column, i)) return;
    Block& block = slot(row, column, i);
    // Released before the new text is stored, so that an entry this cell alone held can be taken
    // again at once.
    releaseText(textIn(block, i));
    if (!content.text.isEmpty())
        made(block.texts)[i] = storeText(content.text);
    else if (block.texts)
        block.texts[i] = 0;
    // A part stays unmade while every cell of the block holds its zero (-0 is no zero here).
    if (std::bit_cast<uint64_t>(content.number) != 0 || block.numbers)
        made(block.numbers)[i] = content.number;
    block.kinds[i] = content.kind;
    // A zero style is written only over an existing part, where it has to replace the cell's
    // former style.
    if (content.style != 0 || block.styles) made(block.styles)[i] = content.style;
    const uint32_t former = block.formulas ? block.formulas[i] : 0;
    // Built afresh, without the old bits 1-2, so a newly written cell starts with recalculation
    // state 0.
    const auto flags = uint8_t((content.formula.isEmpty() ? 0 : 1) | (uint8_t(content.error) << 4));
    if (flags != 0 || block.flags) made(block.flags)[i] = flags;
    // The old formula goes first, with its dependencies. Its number is then the last one freed,
    // and newFormula below takes that one.
    if (former) {
        releaseFormula(former);
        block.formulas[i] = 0;
    }
    if (!content.formula.isEmpty()) {
        const std::vector<ReferenceSpan> spans = referenceSpans(content.formula);
        // The references are bound to this row and column; FormulaCell resolves them against its
        // own place later, which is why shiftLines must keep that place up to date.
        FormulaCell cell{row, column, nodeOf(content.formula, spans), content.formula,
                         heldReferences(spans, row, column)};
        made(block.formulas)[i] = newFormula(std::move(cell));
    }
    Column& col = m_columns[size_t(column)];
    // A formula counts as a value even while its result is empty. Only emptying the last row
    // itself calls for a scan: with the last value in row 50, clearing row 20 changes nothing.
    if (content.hasValue()) {
        if (row > col.lastRow) col.lastRow = row;
    } else if (row == col.lastRow) {
        recomputeLastRow(col);
    }
}

// Looks the formula up by its shape and parses only when no living node of that shape is left. The
// table holds weak pointers, so it keeps no tree alive by itself. It is swept only above 4096
// shapes and above twice the formula count: with 4000 formulas, 10000 shapes are swept and 7000
// are not.
std::shared_ptr<const FormulaNode> Sheet::nodeOf(const QString& source,
                                                 const std::vector<ReferenceSpan>& spans) {
    const QString shape = formulaShape(source, spans);
    auto it = m_shapes.find(shape);
    if (it != m_shapes.end())
        if (std::shared_ptr<const FormulaNode> node = it->lock()) return node;
    std::shared_ptr<const FormulaNode> node = parseFormula(source);
    // Shapes whose formulas are all gone are dropped as the table grows.
    if (m_shapes.size() > 4096 && m_shapes.size() > 2 * qsizetype(m_formulaCount))
        m_shapes.removeIf([](const auto& entry) { return entry.value().expired(); });
    // Also replaces an expired entry under the same shape.
    m_shapes.insert(shape, node);
    return node;
}

// A formula without a node counts as not parsed, like one whose tree is an error.
bool Sheet::FormulaCell::parsed() const { return node && node->kind != FormulaNode::Kind::Error; }

std::vector<CellRange> Sheet::FormulaCell::ranges() const {
    std::vector<CellRange> out;
    // A formula that did not parse reads nothing; its references stand in its text alone.
    if (!parsed()) return out;
    out.reserve(references.size());
    for (const FormulaReference& r : references)
        if (!r.deleted) out.push_back(r.at(row, column));
    return out;
}

// Takes a freed number or the next new one, stores the cell under it and enters what it reads in
// the dependencies. The caller writes the number into the cell's block; the two must agree, since
// formulaId finds a formula through the block alone.
uint32_t Sheet::newFormula(FormulaCell cell) {
    cell.live = true;
    uint32_t id = 0;
    if (!m_freeFormulas.empty()) {
        id = m_freeFormulas.back();
        m_freeFormulas.pop_back();
        m_formulaCells[id - 1] = std::move(cell);
    } else {
        m_formulaCells.push_back(std::move(cell));
        id = uint32_t(m_formulaCells.size());
    }
    const FormulaCell& f = m_formulaCells[id - 1];
    m_dependencies.add(id, f.ranges(), !f.parsed());
    ++m_formulaCount;
    return id;
}

void Sheet::releaseFormula(uint32_t id) {
    // Number 0 and a formula already given up are passed over, so that no number gets into the
    // free list twice.
    if (id == 0 || !m_formulaCells[id - 1].live) return;
    m_dependencies.remove(id);
    // Clears live, which makes scans skip the entry, and lets go of the node, whose shape may then
    // expire in m_shapes.
    m_formulaCells[id - 1] = FormulaCell{};
    m_freeFormulas.push_back(id);
    --m_formulaCount;
}

uint32_t Sheet::formulaId(int32_t row, int32_t column) const {
    size_t i = 0;
    const Block* block = blockAt(row, column, i);
    return block && block->formulas ? block->formulas[i] : 0;
}

// Works on the formula already at the cell and keeps its number, place and flags; only source,
// node and references are exchanged. A cell without a formula gives false as well.
bool Sheet::setFormulaReferences(int32_t row, int32_t column, const FormerReferences& former) {
    const uint32_t id = formulaId(row, column);
    if (id == 0) return false;
    FormulaCell& f = m_formulaCells[id - 1];
    // The inverse step puts most references back by itself.
    if (f.node == former.node && f.references == former.references && f.source == former.source)
        return false;
    f.source = former.source;
    f.node = former.node;
    f.references = former.references;
    // What the formula reads comes from the node and references just replaced, so the dependencies
    // are told anew.
    m_dependencies.add(id, f.ranges(), !f.parsed());
    return true;
}

// Exchanges the parsed form and leaves source and references alone. With a null node the formula
// stays in its cell but is taken out of the dependencies.
void Sheet::setFormulaNode(int32_t row, int32_t column, std::shared_ptr<const FormulaNode> node) {
    const uint32_t id = formulaId(row, column);
    if (id == 0) return;
    FormulaCell& f = m_formulaCells[id - 1];
    f.node = std::move(node);
    if (f.node)
        m_dependencies.add(id, f.ranges(), !f.parsed());
    else
        m_dependencies.remove(id);
}

// Writes a result over the old one, text released as in setContent. The column's last row is left
// alone, because a formula cell counts towards it whatever its result. A cell without a block is
// passed over.
void Sheet::setFormulaResult(int32_t row, int32_t column, ValueKind kind, double number,
                             const QString& text, FormulaError error) {
    size_t i = 0;
    if (!blockAt(row, column, i)) return;
    Block& block = slot(row, column, i);
    releaseText(textIn(block, i));
    if (!text.isEmpty())
        made(block.texts)[i] = storeText(text);
    else if (block.texts)
        block.texts[i] = 0;
    block.kinds[i] = kind;
    if (std::bit_cast<uint64_t>(number) != 0 || block.numbers) made(block.numbers)[i] = number;
    // Keeps the formula bit and the recalculation state and replaces only the error: flags 0x05 (a
    // formula in state 2) with error value 3 become 0x35.
    const auto flags = uint8_t((flagsIn(block, i) & 7) | (uint8_t(error) << 4));
    if (flags != 0 || block.flags) made(block.flags)[i] = flags;
}

uint8_t Sheet::recalcState(int32_t row, int32_t column) const {
    size_t i = 0;
    const Block* block = blockAt(row, column, i);
    return block ? uint8_t((flagsIn(*block, i) >> 1) & 3) : 0;
}

void Sheet::setRecalcState(int32_t row, int32_t column, uint8_t state) {
    size_t i = 0;
    const Block* block = blockAt(row, column, i);
    // A formula's cell has a flags part, since setContent sets bit 0 there; without one there is
    // no state to keep.
    if (!block || !block->flags) return;
    // The mask 6 covers bits 1-2: flags 0x31 set to state 3 become 0x37, formula bit and error
    // untouched.
    block->flags[i] = uint8_t((block->flags[i] & ~6) | ((state & 3) << 1));
}

// Scans from the bottom up and stops at the first value or formula; cells with only a format do
// not count. Block 2, index 451 gives 2 * 1024 + 451 + 1 = 2500.
void Sheet::recomputeLastRow(Column& col) {
    // Tested before it is lowered, so the body sees the last block down to block 0 although b is
    // unsigned.
    for (size_t b = col.blocks.size(); b-- > 0;) {
        if (!col.blocks[b]) continue;
        const Block& block = *col.blocks[b];
        for (int32_t i = kBlockRows; i-- > 0;) {
            if (block.kinds[i] != ValueKind::Empty || (flagsIn(block, size_t(i)) & 1)) {
                col.lastRow = int32_t(b) * kBlockRows + i + 1;
                return;
            }
        }
    }
    col.lastRow = 0;
}

ValueKind Sheet::kind(int32_t row, int32_t column) const {
    size_t i = 0;
    const Block* block = blockAt(row, column, i);
    return block ? block->kinds[i] : ValueKind::Empty;
}

bool Sheet::isFormula(int32_t row, int32_t column) const {
    size_t i = 0;
    const Block* block = blockAt(row, column, i);
    return block && (flagsIn(*block, i) & 1);
}

// Does not look at the kind: 0 may be a stored zero or a cell without a number, which only kind()
// tells apart.
double Sheet::numberAt(int32_t row, int32_t column) const {
    size_t i = 0;
    const Block* block = blockAt(row, column, i);
    return block ? numberIn(*block, i) : 0.0;
}

QString Sheet::textAt(int32_t row, int32_t column) const {
    size_t i = 0;
    const Block* block = blockAt(row, column, i);
    const uint32_t text = block ? textIn(*block, i) : 0;
    return text ? m_strings[text - 1].text : QString();
}

FormulaError Sheet::errorAt(int32_t row, int32_t column) const {
    size_t i = 0;
    const Block* block = blockAt(row, column, i);
    return block ? FormulaError(flagsIn(*block, i) >> 4) : FormulaError::None;
}

uint16_t Sheet::styleAt(int32_t row, int32_t column) const {
    size_t i = 0;
    const Block* block = blockAt(row, column, i);
    return block ? styleIn(*block, i) : 0;
}

// Leaves the last row alone, as formats do not count towards it, and makes no block just to store
// style 0.
void Sheet::setStyleAt(int32_t row, int32_t column, uint16_t style) {
    if (!isValidCell(row, column)) return;
    size_t i = 0;
    if (style == 0 && !blockAt(row, column, i)) return;
    Block& block = slot(row, column, i);
    if (style != 0 || block.styles) made(block.styles)[i] = style;
}

// Reads the last rows kept per column, not the cells, so each write has to keep them right.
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
        // For rows 1000 to 1100 the first block gives indexes 999 to 1023 and the second 0 to 75:
        // from and to cut the range to the part inside this block.
        const int32_t from = std::max(row1 - 1 - base, 0);
        const int32_t to = std::min(row2 - 1 - base, kBlockRows - 1);
        for (int32_t i = from; i <= to; ++i) {
            const auto at = size_t(i);
            // A formula with an empty result and a cell with only a format are still visited.
            if (block.kinds[at] == ValueKind::Empty && styleIn(block, at) == 0 &&
                !(flagsIn(block, at) & 1))
                continue;
            const int32_t row = base + i + 1;
            visit(row, content(row, column));
        }
    }
}

std::vector<uint16_t> Sheet::numberStylesInColumn(int32_t column) const {
    std::vector<uint16_t> styles;
    if (column < 1 || column > kMaxColumns) return styles;
    // Remembers the style met before, so that a long run of one style searches the list once.
    // `any` is needed because style 0 is a style like others: without it a column of unformatted
    // numbers would match the starting 0 and report nothing. Styles 0, 0, 5, 0 give 0 and 5.
    uint16_t last = 0;
    bool any = false;
    for (const Block* block : m_columns[size_t(column)].blocks) {
        if (!block) continue;
        for (size_t i = 0; i < size_t(kBlockRows); ++i) {
            if (block->kinds[i] != ValueKind::Number) continue;
            const uint16_t style = styleIn(*block, i);
            if (any && style == last) continue;
            any = true;
            last = style;
            if (std::find(styles.begin(), styles.end(), last) == styles.end())
                styles.push_back(last);
        }
    }
    return styles;
}

// Clears through setContent, which releases texts and formulas and corrects the last row; cells
// already blank are skipped.
void Sheet::clearBlock(const CellRange& block) {
    const int32_t row1 = std::max(block.row1, 1), row2 = std::min(block.row2, kMaxRows);
    for (int32_t column = std::max(block.column1, 1);
         column <= std::min(block.column2, kMaxColumns); ++column) {
        const Column& col = m_columns[size_t(column)];
        // Rows past the column's list hold nothing, so the walk ends with the list.
        const int32_t last = std::min(row2, int32_t(col.blocks.size()) * kBlockRows);
        for (int32_t row = row1; row <= last; ++row) {
            size_t i = 0;
            const Block* cells = blockAt(row, column, i);
            if (!cells) {
                // An unallocated block: go on at the first row of the next one.
                row = ((row - 1) | (kBlockRows - 1)) + 1;
                // The loop's own step adds the last row: from row 1500 the line above gives 2048,
                // and the walk goes on at 2049.
                continue;
            }
            if (cells->kinds[i] != ValueKind::Empty || styleIn(*cells, i) != 0 ||
                (flagsIn(*cells, i) & 1))
                setContent(row, column, CellContent{});
        }
    }
}

// The column's block by its number, for whole-row work. A null result while `make` is false means
// that these rows are all empty.
Sheet::Block* Sheet::columnBlock(Column& col, size_t b, bool make) {
    if (b >= col.blocks.size()) {
        if (!make) return nullptr;
        col.blocks.resize(b + 1, nullptr);
    }
    if (!col.blocks[b] && make) col.blocks[b] = newBlock();
    return col.blocks[b];
}

// Copies the raw entries, text indexes and formula numbers included, without touching use counts.
// The caller must have released what the target rows held, and must afterwards clear or overwrite
// the source rows, or two cells would share one counted use.
void Sheet::copyRows(Column& target, int32_t to, Column& source, int32_t from, int32_t count) {
    if (count <= 0) return;
    // One piece lies in one block of each column.
    const auto piece = [&](int32_t s, int32_t d, int32_t n) {
        const size_t si = size_t(s - 1) & (kBlockRows - 1), di = size_t(d - 1) & (kBlockRows - 1);
        Block* src = columnBlock(source, size_t(s - 1) >> kBlockShift, false);
        // A target block is made only when there is something to copy. Growing the same column's
        // list here does not disturb src, which points at the block and not into the list.
        Block* dst = columnBlock(target, size_t(d - 1) >> kBlockShift, src != nullptr);
        if (!dst) return;
        // Copies one part of the block. Where the source has no such part its entries are zero, so
        // an existing target part is zeroed rather than left with old values. memmove, because
        // source and target may overlap within one block.
        const auto part = [&](auto Block::*member) {
            auto* from = src ? src->*member : nullptr;
            auto*& into = dst->*member;
            const size_t bytes = size_t(n) * sizeof(*into);
            if (from)
                std::memmove(made(into) + di, from + si, bytes);
            else if (into)
                std::memset(into + di, 0, bytes);
        };
        part(&Block::kinds);
        part(&Block::numbers);
        part(&Block::texts);
        part(&Block::styles);
        part(&Block::flags);
        part(&Block::formulas);
    };
    // Rows from this one to the end of its block, itself included: 1024 for row 1, 1 for row 1024.
    const auto room = [](int32_t row) {
        return kBlockRows - int32_t(size_t(row - 1) & (kBlockRows - 1));
    };
    if (&target == &source && to > from) {
        // Backwards, so that no row is overwritten before it is copied.
        for (int32_t left = count; left > 0;) {
            const int32_t sEnd = from + left - 1, dEnd = to + left - 1;
            // The last two terms count the rows from a block's start to the end row. Moving rows
            // 1000-1049 to 1010 takes 25 rows first (1025-1049), as many as the source's block has
            // up to row 1049, then 10 (1015-1024) and then 15 (1000-1014).
            const int32_t n =
                std::min({left, kBlockRows - room(sEnd) + 1, kBlockRows - room(dEnd) + 1});
            piece(sEnd - n + 1, dEnd - n + 1, n);
            left -= n;
        }
        return;
    }
    // Top to bottom, which is also the right order for a move upwards in the same column: each row
    // is read before a later piece lands on it.
    for (int32_t done = 0; done < count;) {
        const int32_t n = std::min({count - done, room(from + done), room(to + done)});
        piece(from + done, to + done, n);
        done += n;
    }
}

// Only wipes the entries. Texts and formulas must have been released, or copied to their new
// place, beforehand; otherwise their uses stay counted with no cell holding them.
void Sheet::zeroRows(Column& col, int32_t from, int32_t to) {
    to = std::min(to, blockEnd(col));
    for (int32_t row = std::max(from, 1); row <= to;) {
        const size_t i = size_t(row - 1) & (kBlockRows - 1);
        const int32_t n = std::min(to - row + 1, kBlockRows - int32_t(i));
        if (Block* block = columnBlock(col, size_t(row - 1) >> kBlockShift, false)) {
            const auto part = [&](auto Block::*member) {
                if (auto* p = block->*member) std::memset(p + i, 0, size_t(n) * sizeof(*p));
            };
            part(&Block::kinds);
            part(&Block::numbers);
            part(&Block::texts);
            part(&Block::styles);
            part(&Block::flags);
            part(&Block::formulas);
        }
        row += n;
    }
}

// Gives up uses and formulas but leaves the text indexes standing, so the rows have to be
// overwritten, zeroed or dropped with their column next; a second release would count them off
// twice.
void Sheet::releaseRows(Column& col, int32_t from, int32_t to) {
    to = std::min(to, blockEnd(col));
    for (int32_t row = std::max(from, 1); row <= to;) {
        const size_t i = size_t(row - 1) & (kBlockRows - 1);
        const int32_t n = std::min(to - row + 1, kBlockRows - int32_t(i));
        const Block* block = columnBlock(col, size_t(row - 1) >> kBlockShift, false);
        if (block && block->texts)
            for (int32_t k = 0; k < n; ++k) releaseText(block->texts[i + size_t(k)]);
        if (block && block->formulas)
            for (int32_t k = 0; k < n; ++k) {
                uint32_t& id = block->formulas[i + size_t(k)];
                releaseFormula(id);
                // Cleared at once, since the number may soon belong to another formula.
                id = 0;
            }
        row += n;
    }
}

// Moves cells in three ways: rows within each column of the band, whole columns by exchanging
// their block lists, or a band of rows from column to column. Each way releases the cells that
// vanish first, then moves, then empties what the move left behind. The places held in
// m_formulaCells are not changed here; shiftLines does that.
void Sheet::shiftStorage(const LineChange& change) {
    const int32_t last = change.first + change.count - 1;
    if (change.rows) {
        // Down or up each column of the band.
        for (int32_t c = std::max(change.bandFirst, 1); c <= std::min(change.bandLast, kMaxColumns);
             ++c) {
            Column& col = m_columns[size_t(c)];
            const int32_t end = blockEnd(col);
            // Nothing is stored from the step on, so the column stays as it is.
            if (end < change.first) continue;
            if (change.insert) {
                // The last change.count rows of the sheet have nowhere to go. With fewer rows
                // stored, the range is empty and nothing is released.
                releaseRows(col, std::max(change.first, kMaxRows - change.count + 1), end);
                const int32_t moveEnd = std::min(end, kMaxRows - change.count);
                if (moveEnd >= change.first)
                    copyRows(col, change.first + change.count, col, change.first,
                             moveEnd - change.first + 1);
                // The moved rows' old indexes still stand in the opened lines and now belong to
                // the copies, so they are wiped and not released.
                zeroRows(col, change.first, std::min(last, end));
            } else {
                releaseRows(col, change.first, last);
                if (end > last) {
                    // Deleting rows 5 to 7 of a column with one block moves rows 8-1024 to 5-1021
                    // and empties 1022-1024.
                    copyRows(col, change.first, col, last + 1, end - last);
                    zeroRows(col, end - change.count + 1, end);
                } else {
                    zeroRows(col, change.first, end);
                }
            }
            recomputeLastRow(col);
        }
        return;
    }
    const int32_t row1 = std::max(change.bandFirst, 1), row2 = std::min(change.bandLast, kMaxRows);
    int32_t lastColumn = 0;
    // Looks for blocks and not for values, because cells with only a format have to move too.
    for (int32_t c = kMaxColumns; c >= 1 && lastColumn == 0; --c)
        if (!m_columns[size_t(c)].blocks.empty()) lastColumn = c;
    if (lastColumn < change.first) return;
    if (row1 == 1 && row2 == kMaxRows) {
        // Whole columns: the columns themselves move.
        if (change.insert) {
            for (int32_t c = std::max(change.first, kMaxColumns - change.count + 1);
                 c <= lastColumn; ++c)
                releaseRows(m_columns[size_t(c)], 1, kMaxRows);
            const auto begin = m_columns.begin() + change.first;
            // Brings the last columns round to the step's place. With five columns, inserting two
            // at column 2 turns 2 3 4 5 into 4 5 2 3; the loop below then replaces the released 4
            // and 5 with empty columns. No cell is copied, and each last row moves with its
            // column.
            std::rotate(begin,
                        m_columns.end() - std::min(change.count, kMaxColumns - change.first + 1),
                        m_columns.end());
            for (int32_t c = change.first; c <= std::min(last, kMaxColumns); ++c)
                m_columns[size_t(c)] = Column{};
        } else {
            for (int32_t c = change.first; c <= std::min(last, kMaxColumns); ++c) {
                releaseRows(m_columns[size_t(c)], 1, kMaxRows);
                // Drops the list of blocks; their pages stay mapped until the slabs are released.
                m_columns[size_t(c)] = Column{};
            }
            const int32_t gone = std::min(change.count, kMaxColumns - change.first + 1);
            // The emptied columns go to the end: with five columns, deleting 2 and 3 leaves 4 5
            // and two empty ones.
            std::rotate(m_columns.begin() + change.first, m_columns.begin() + change.first + gone,
                        m_columns.end());
        }
        return;
    }
    // The band's rows of each column from the step on, across.
    const int32_t rows = row2 - row1 + 1;
    if (change.insert) {
        for (int32_t c = std::max(change.first, kMaxColumns - change.count + 1); c <= lastColumn;
             ++c)
            releaseRows(m_columns[size_t(c)], row1, row2);
        // From right to left, so that a column is copied on before its neighbour's cells land in
        // it.
        for (int32_t c = std::min(lastColumn, kMaxColumns - change.count); c >= change.first; --c)
            copyRows(m_columns[size_t(c + change.count)], row1, m_columns[size_t(c)], row1, rows);
        for (int32_t c = change.first; c <= std::min(last, kMaxColumns); ++c)
            zeroRows(m_columns[size_t(c)], row1, row2);
    } else {
        for (int32_t c = change.first; c <= std::min(last, lastColumn); ++c)
            releaseRows(m_columns[size_t(c)], row1, row2);
        // From left to right here, for the same reason. Deleting columns 3 and 4 with 10 the last
        // one copies 5-10 into 3-8, and the loop below empties 9 and 10.
        for (int32_t c = change.first; c + change.count <= lastColumn; ++c)
            copyRows(m_columns[size_t(c)], row1, m_columns[size_t(c + change.count)], row1, rows);
        for (int32_t c = std::max(change.first, lastColumn - change.count + 1); c <= lastColumn;
             ++c)
            zeroRows(m_columns[size_t(c)], row1, row2);
    }
    // An insert may have filled columns up to change.count past the former last one, so those are
    // counted again as well.
    for (int32_t c = change.first;
         c <= std::min(lastColumn + (change.insert ? change.count : 0), kMaxColumns); ++c)
        recomputeLastRow(m_columns[size_t(c)]);
}

void Sheet::shiftLines(const LineChange& change, std::vector<CellRef>& mayChange,
                       std::vector<FormerReferences>* former) {
    // Comes first: it gives up the formulas of vanished cells, so that the count and the live
    // marks below stand for the remaining ones only.
    shiftStorage(change);
    if (m_formulaCount == 0) return;
    const int32_t last = change.first + change.count - 1;
    const int32_t end = change.rows ? kMaxRows : kMaxColumns;
    // The opposite step, used to find out what an undo would restore by itself.
    LineChange inverse = change;
    inverse.insert = !change.insert;
    const auto inBand = [&](int32_t across) {
        return across >= change.bandFirst && across <= change.bandLast;
    };
    // Where a cell goes; false when it goes with the deleted lines or off the sheet.
    const auto follow = [&](int32_t& row, int32_t& column) {
        int32_t& along = change.rows ? row : column;
        if (!inBand(change.rows ? column : row) || along < change.first) return true;
        if (change.insert) {
            along += change.count;
            return along <= end;
        }
        if (along <= last) return false;
        along -= change.count;
        return true;
    };
    for (FormulaCell& f : m_formulaCells) {
        if (!f.live) continue;
        // The new place is worked out in copies, as the references must still be resolved against
        // the old one.
        int32_t row = f.row, column = f.column;
        // The cells the step took off gave up their formulas: this one stays on the sheet.
        follow(row, column);
        bool keep = false, mayChangeValue = false;
        for (const FormulaReference& r : f.references) {
            if (r.deleted) continue;
            const CellRange was = r.at(f.row, f.column);
            CellRange now = was;
            const bool kept = rangeAfterLineChange(now, change);
            // A range moved whole with its cells names the same values; one the step reaches
            // otherwise may name others.
            const int32_t along1 = change.rows ? was.row1 : was.column1;
            const int32_t along2 = change.rows ? was.row2 : was.column2;
            const int32_t across1 = change.rows ? was.column1 : was.row1;
            const int32_t across2 = change.rows ? was.column2 : was.row2;
            const bool reached =
                along2 >= change.first && across2 >= change.bandFirst && across1 <= change.bandLast;
            // With an insert at row 5, a range over rows 8-10 moves whole and keeps its values;
            // one over 3-10 is reached but not whole, so its formula is reported.
            const bool whole = inBand(across1) && inBand(across2) &&
                               along1 >= (change.insert ? change.first : last + 1);
            if (!kept || (reached && !whole)) mayChangeValue = true;
            // Undo keeps the references that the inverse step would not give back (a range the
            // step shrank to nothing or by its last lines, cells deleted); the others the
            // inverse step puts back itself.
            if (former && !keep) {
                // Tried on a copy: the range goes through the opposite step and is compared with
                // where it began.
                CellRange back = now;
                keep = !kept || !rangeAfterLineChange(back, inverse) || !(back == was);
            }
        }
        std::vector<FormulaReference> before;
        // Copied before the next loop changes them; that loop is a separate one because a single
        // reference decides for the whole formula.
        if (keep) before = f.references;
        for (FormulaReference& r : f.references) {
            if (r.deleted) continue;
            // Resolved at the old place, moved, and compared with what the reference reads at the
            // new place. If both agree, the formula's own move has carried it along and it stays
            // as it was.
            CellRange now = r.at(f.row, f.column);
            if (!rangeAfterLineChange(now, change))
                r.deleted = true;
            else if (!(now == r.at(row, column)))
                r.place(now, row, column);
        }
        // keep is set only when former was given, so the pointer is not null here.
        if (keep) former->push_back({CellRef{row, column}, f.source, f.node, std::move(before)});
        if (mayChangeValue) mayChange.push_back(CellRef{row, column});
        // Only now, after each reference has been resolved from the old place.
        f.row = row;
        f.column = column;
    }
    m_dependencies.shift(change);
}

// Makes the cell's block the column's current one, even when it is null, so that plain finds the
// column set either way. refresh then decides whether the short paths of setNumber and setText may
// be used.
Sheet::Block* Sheet::CellWriter::lookUp(int32_t row, int32_t column) {
    Current& current = m_blocks[size_t(column)];
    Column& col = m_sheet.m_columns[size_t(column)];
    const size_t b = size_t(row - 1) >> kBlockShift;
    current.column = &col;
    current.index = b;
    current.block = b < col.blocks.size() ? col.blocks[b] : nullptr;
    refresh(current);
    return current.block;
}

// Prepares a cell for a direct write. Null means that something must be released first, and then
// the last row is left to setContent too.
Sheet::Block* Sheet::CellWriter::plain(int32_t row, int32_t column, size_t& i) {
    Block* block = existing(row, column, i);
    if (!block) {
        m_sheet.slot(row, column, i);
        block = lookUp(row, column);
    }
    if (textIn(*block, i) || (flagsIn(*block, i) & 1)) return nullptr;
    Column& col = *m_blocks[size_t(column)].column;
    if (row > col.lastRow) col.lastRow = row;
    return block;
}

// Carries the cell's format over, since setContent would otherwise reset it to 0.
void Sheet::CellWriter::replace(int32_t row, int32_t column, ValueKind kind, double number,
                                const QString& text) {
    CellContent content;
    content.kind = kind;
    content.number = number;
    content.text = text;
    content.style = styleAt(row, column);
    setContent(row, column, content);
}

void Sheet::CellWriter::setNumberOtherwise(int32_t row, int32_t column, double number) {
    size_t i = 0;
    Block* block = plain(row, column, i);
    if (!block) {
        replace(row, column, ValueKind::Number, number, QString());
        return;
    }
    m_sheet.made(block->numbers)[i] = number;
    block->kinds[i] = ValueKind::Number;
    // plain has ruled out a formula, so this drops only an old error and state.
    if (block->flags) block->flags[i] = 0;
    // The numbers may just have been made; from here on the block's other cells can take the short
    // path.
    refresh(m_blocks[size_t(column)]);
}

// An empty text has no entry in the store and goes through setContent, which records only the
// kind; 0 tells the caller that there is no index to keep.
uint32_t Sheet::CellWriter::setTextOtherwise(int32_t row, int32_t column, const QString& text) {
    size_t i = 0;
    Block* block = text.isEmpty() ? nullptr : plain(row, column, i);
    if (!block) {
        replace(row, column, ValueKind::Text, 0, text);
        return 0;
    }
    Current& current = m_blocks[size_t(column)];
    uint32_t index = 0;
    // An index here may have been freed or given to another text since, so both its uses and its
    // characters' address are checked before it is shared.
    for (const uint32_t r : current.recent) {
        if (r == 0) continue;
        const StoredText& stored = m_sheet.m_strings[r - 1];
        // The same characters in the same place: the very same string.
        if (stored.uses > 0 && stored.text.constData() == text.constData() &&
            stored.text.size() == text.size()) {
            index = r;
            m_sheet.shareText(r);
            break;
        }
    }
    if (index == 0) {
        index = m_sheet.storeText(text);
        // A ring of eight: the ninth new text takes the place of the first.
        current.recent[current.nextRecent++ % current.recent.size()] = index;
    }
    m_sheet.made(block->texts)[i] = index;
    // A number that stood here would otherwise still be read by numberAt.
    if (block->numbers) block->numbers[i] = 0;
    block->kinds[i] = ValueKind::Text;
    if (block->flags) block->flags[i] = 0;
    refresh(current);
    return index;
}

// Only the lists get room; blocks are still made by the first write. Rows are rounded up to
// blocks, so 2500 rows ask for 3. At nine bytes a cell a block counts 9216 bytes, and from 228
// blocks on over all the columns the 2 MB is reached and large slabs are used until clearAll.
void Sheet::reserveRows(int32_t column1, int32_t column2, int32_t rows) {
    const size_t blocks = size_t(std::clamp(rows, 0, kMaxRows) + kBlockRows - 1) >> kBlockShift;
    const int32_t first = std::max(column1, 1), last = std::min(column2, kMaxColumns);
    for (int32_t c = first; c <= last; ++c) m_columns[size_t(c)].blocks.reserve(blocks);
    // A number column's blocks take nine bytes a cell.
    m_largeSlabs = m_largeSlabs || size_t(std::max(last - first + 1, 0)) * blocks * kBlockRows *
                                           (sizeof(ValueKind) + sizeof(double)) >=
                                       kLargeSlabBytes;
}

// Drops everything at once instead of releasing cell by cell, so all the stores that refer to each
// other by number have to be emptied together. The block lists go before the slabs they point
// into. Name, layout and selection stay.
void Sheet::clearAll() {
    for (Column& col : m_columns) {
        col.blocks.clear();
        col.lastRow = 0;
    }
    releaseSlabs();
    m_largeSlabs = false;
    m_strings.clear();
    m_freeStrings.clear();
    m_formulaCells.clear();
    m_freeFormulas.clear();
    m_shapes.clear();
    m_formulaCount = 0;
    m_dependencies.clear();
}

}  // namespace korvane::platform::grid
