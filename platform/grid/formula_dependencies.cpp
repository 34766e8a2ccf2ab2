// The index from cells to the formulas that read them.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/formula_dependencies.h"

#include <algorithm>

#include "platform/grid/formula.h"
#include "platform/grid/sheet.h"

namespace korvane::platform::grid {

namespace {

bool overlaps(const CellRange& a, const CellRange& b) {
    return a.row1 <= b.row2 && b.row1 <= a.row2 && a.column1 <= b.column2 && b.column1 <= a.column2;
}

int32_t rowBucket(int32_t row, int shift) { return (row - 1) >> shift; }

}  // namespace

uint64_t FormulaDependencies::bucketKey(int level, int32_t column, int32_t bucket) {
    return (uint64_t(level) << 48) | (uint64_t(uint32_t(column)) << 24) | uint32_t(bucket);
}

// The finest level at which the range takes few buckets, or kLevels when none does.
static int levelFor(const CellRange& r, const int* shifts, int levels, int64_t maxBuckets) {
    const int64_t columns = int64_t(r.column2) - r.column1 + 1;
    for (int level = 0; level < levels; ++level) {
        const int64_t rows =
            int64_t(rowBucket(r.row2, shifts[level])) - rowBucket(r.row1, shifts[level]) + 1;
        if (columns * rows <= maxBuckets) return level;
    }
    return levels;
}

void FormulaDependencies::file(uint64_t key, const CellRange& r) {
    if (r.row1 == r.row2 && r.column1 == r.column2) {
        m_cells[cellKey(r.row1, r.column1)].push_back(key);
        ++m_entries;
        ++m_liveEntries;
        return;
    }
    const int level = levelFor(r, kLevelShift, kLevels, kMaxBucketsPerReference);
    if (level == kLevels) {
        m_wide.push_back(key);
        ++m_entries;
        ++m_liveEntries;
        return;
    }
    const int shift = kLevelShift[level];
    for (int32_t c = r.column1; c <= r.column2; ++c)
        for (int32_t b = rowBucket(r.row1, shift); b <= rowBucket(r.row2, shift); ++b) {
            m_buckets[bucketKey(level, c, b)].push_back(key);
            ++m_entries;
            ++m_liveEntries;
        }
}

void FormulaDependencies::add(int32_t row, int32_t column, const FormulaNode& node) {
    add(row, column, formulaReferences(node), node.kind == FormulaNode::Kind::Error);
}

void FormulaDependencies::shift(const LineChange& change,
                                const std::function<bool(uint64_t&)>& moveCell) {
    // The single cells read: each entry moves with its cell, and names its readers where they
    // went; entries left by removed formulas go.
    QHash<uint64_t, std::vector<uint64_t>> cells;
    cells.reserve(m_cells.size());
    int64_t entries = 0;
    for (auto it = m_cells.begin(); it != m_cells.end(); ++it) {
        uint64_t cell = it.key();
        if (!moveCell(cell)) continue;
        std::vector<uint64_t>& keys = *it;
        std::erase_if(keys, [&](uint64_t& key) {
            return (m_staleCells != 0 && !m_references.contains(key)) || !moveCell(key);
        });
        if (keys.empty()) continue;
        entries += int64_t(keys.size());
        cells.emplace(cell, std::move(keys));
    }
    m_cells = std::move(cells);
    m_staleCells = 0;
    QHash<uint64_t, std::vector<CellRange>> references;
    references.reserve(m_references.size());
    for (auto it = m_references.begin(); it != m_references.end(); ++it) {
        uint64_t key = it.key();
        if (!moveCell(key)) continue;
        std::vector<CellRange>& ranges = *it;
        std::erase_if(ranges, [&](CellRange& r) { return !rangeAfterLineChange(r, change); });
        references.emplace(key, std::move(ranges));
    }
    m_references = std::move(references);
    QHash<uint64_t, bool> unparsed;
    for (auto it = m_unparsed.cbegin(); it != m_unparsed.cend(); ++it) {
        uint64_t key = it.key();
        if (moveCell(key)) unparsed.insert(key, true);
    }
    m_unparsed = std::move(unparsed);
    // Ranges are few beside single cells: they are filed again.
    m_buckets.clear();
    m_wide.clear();
    m_entries = m_liveEntries = entries;
    for (auto it = m_references.cbegin(); it != m_references.cend(); ++it)
        for (const CellRange& r : *it)
            if (r.row1 != r.row2 || r.column1 != r.column2) file(it.key(), r);
}

void FormulaDependencies::add(int32_t row, int32_t column, std::vector<CellRange> ranges,
                              bool unparsed) {
    const uint64_t key = cellKey(row, column);
    if (m_references.contains(key)) remove(row, column);
    for (CellRange& r : ranges) {
        r = r.normalized();
        r.row1 = std::clamp(r.row1, 1, kMaxRows);
        r.row2 = std::clamp(r.row2, 1, kMaxRows);
        r.column1 = std::clamp(r.column1, 1, kMaxColumns);
        r.column2 = std::clamp(r.column2, 1, kMaxColumns);
    }
    std::sort(ranges.begin(), ranges.end(), [](const CellRange& a, const CellRange& b) {
        return std::tie(a.row1, a.column1, a.row2, a.column2) <
               std::tie(b.row1, b.column1, b.row2, b.column2);
    });
    ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
    for (const CellRange& r : ranges) file(key, r);
    m_references.insert(key, std::move(ranges));
    if (unparsed) m_unparsed.insert(key, true);
}

void FormulaDependencies::remove(int32_t row, int32_t column) {
    const auto it = m_references.find(cellKey(row, column));
    if (it == m_references.end()) return;
    m_unparsed.remove(it.key());
    // Its entries stay behind, stale, until a sweep.
    for (const CellRange& r : *it) {
        const int level = levelFor(r, kLevelShift, kLevels, kMaxBucketsPerReference);
        if (r.row1 == r.row2 && r.column1 == r.column2) {
            --m_liveEntries;
            ++m_staleCells;
            continue;
        }
        if (level == kLevels) {
            --m_liveEntries;
            continue;
        }
        const int shift = kLevelShift[level];
        m_liveEntries -= (int64_t(r.column2) - r.column1 + 1) *
                         (int64_t(rowBucket(r.row2, shift)) - rowBucket(r.row1, shift) + 1);
    }
    m_references.erase(it);
    if (m_entries > 2 * m_liveEntries + 4096) sweep();
}

void FormulaDependencies::sweep() {
    m_cells.clear();
    m_buckets.clear();
    m_wide.clear();
    m_entries = m_liveEntries = m_staleCells = 0;
    for (auto it = m_references.cbegin(); it != m_references.cend(); ++it)
        for (const CellRange& r : *it) file(it.key(), r);
}

void FormulaDependencies::clear() {
    m_references.clear();
    m_cells.clear();
    m_buckets.clear();
    m_wide.clear();
    m_unparsed.clear();
    m_entries = m_liveEntries = m_staleCells = 0;
}

void FormulaDependencies::mayName(const CellRange& block,
                                  const std::function<void(uint64_t)>& visit) const {
    readersOf(block, visit);
    for (auto it = m_unparsed.cbegin(); it != m_unparsed.cend(); ++it) visit(it.key());
}

const std::vector<CellRange>* FormulaDependencies::references(uint64_t key) const {
    const auto it = m_references.constFind(key);
    return it == m_references.cend() ? nullptr : &*it;
}

void FormulaDependencies::readersOf(const CellRange& block,
                                    const std::function<void(uint64_t)>& visit) const {
    auto check = [&](uint64_t key) {
        const auto it = m_references.constFind(key);
        if (it == m_references.cend()) return;  // a stale entry
        for (const CellRange& r : *it)
            if (overlaps(r, block)) {
                visit(key);
                return;
            }
    };
    for (uint64_t key : m_wide) check(key);
    // A cell's own entries name formulas that read it, unless a removed formula left one there.
    auto cellReader = [&](uint64_t key) {
        if (m_staleCells == 0)
            visit(key);
        else
            check(key);
    };
    const int64_t columns = int64_t(block.column2) - block.column1 + 1;
    const int64_t cells = columns * (int64_t(block.row2) - block.row1 + 1);
    if (cells > int64_t(m_cells.size())) {
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
            const int32_t row = int32_t(it.key() >> 32), column = int32_t(it.key() & 0xFFFFFFFF);
            if (row < block.row1 || row > block.row2 || column < block.column1 ||
                column > block.column2)
                continue;
            for (uint64_t key : *it) cellReader(key);
        }
    } else {
        for (int32_t c = block.column1; c <= block.column2; ++c)
            for (int32_t row = block.row1; row <= block.row2; ++row) {
                const auto it = m_cells.constFind(cellKey(row, c));
                if (it == m_cells.cend()) continue;
                for (uint64_t key : *it) cellReader(key);
            }
    }
    if (m_buckets.isEmpty()) return;
    // Looking each bucket of the block up, unless the block has more buckets than the index.
    int64_t lookups = 0;
    for (int level = 0; level < kLevels; ++level)
        lookups += columns * (int64_t(rowBucket(block.row2, kLevelShift[level])) -
                              rowBucket(block.row1, kLevelShift[level]) + 1);
    if (lookups > int64_t(m_buckets.size())) {
        for (auto it = m_buckets.cbegin(); it != m_buckets.cend(); ++it) {
            const int level = int(it.key() >> 48);
            const int32_t column = int32_t((it.key() >> 24) & 0xFFFFFF);
            const int32_t bucket = int32_t(it.key() & 0xFFFFFF);
            const int shift = kLevelShift[level];
            const CellRange span{(bucket << shift) + 1, column,
                                 std::min(((bucket + 1) << shift), kMaxRows), column};
            if (!overlaps(span, block)) continue;
            for (uint64_t key : *it) check(key);
        }
        return;
    }
    for (int level = 0; level < kLevels; ++level) {
        const int shift = kLevelShift[level];
        for (int32_t c = block.column1; c <= block.column2; ++c)
            for (int32_t b = rowBucket(block.row1, shift); b <= rowBucket(block.row2, shift); ++b) {
                const auto it = m_buckets.constFind(bucketKey(level, c, b));
                if (it == m_buckets.cend()) continue;
                for (uint64_t key : *it) check(key);
            }
    }
}

}  // namespace korvane::platform::grid
