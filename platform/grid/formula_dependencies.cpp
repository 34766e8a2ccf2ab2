// The index from cells to the formulas that read them.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/formula_dependencies.h"

#include <algorithm>

namespace korvane::platform::grid {

namespace {

// Keeps track of which formulas read which cells, so that a change can be answered with the
// formulas it reaches. file sends single cells to m_added and on to the ordered m_cells, ranges of
// moderate size to m_buckets and the widest ones to m_wide. m_references holds the ranges
// themselves, against which candidates are tested, so entries of removed formulas may linger.
// remove counts those as stale and calls sweep once they pile up. readersOf settles pending cells
// before it searches them, and mayName adds the formulas that did not parse.
bool overlaps(const CellRange& a, const CellRange& b) {
    return a.row1 <= b.row2 && b.row1 <= a.row2 && a.column1 <= b.column2 && b.column1 <= a.column2;
}

// Rows start at 1 and buckets at 0, so at shift 6 rows 1 to 64 share bucket 0 and row 65 opens
// bucket 1.
int32_t rowBucket(int32_t row, int shift) { return (row - 1) >> shift; }

bool isCell(const CellRange& r) { return r.row1 == r.row2 && r.column1 == r.column2; }

}  // namespace

// The level takes the bits from 48 up, the column bits 24 to 47 and the bucket the low 24. Column
// and bucket must each fit in 24 bits, since readersOf takes the key apart again at these
// positions.
uint64_t FormulaDependencies::bucketKey(int level, int32_t column, int32_t bucket) {
    return (uint64_t(level) << 48) | (uint64_t(uint32_t(column)) << 24) | uint32_t(bucket);
}

// The finest level at which the range takes few buckets, or kLevels when none does.
static int levelFor(const CellRange& r, const int* shifts, int levels, int64_t maxBuckets) {
    // Each column needs at least one bucket of its own, so with a limit of 64 a range of more than
    // 64 columns fits no level and ends up in m_wide.
    const int64_t columns = int64_t(r.column2) - r.column1 + 1;
    for (int level = 0; level < levels; ++level) {
        const int64_t rows =
            int64_t(rowBucket(r.row2, shifts[level])) - rowBucket(r.row1, shifts[level]) + 1;
        // For A1:C10000, level 0 needs 3 * 157 = 471 buckets, over the limit of 64; level 1 needs
        // 3 * 3 = 9 and is chosen.
        if (columns * rows <= maxBuckets) return level;
    }
    return levels;
}

void FormulaDependencies::file(uint32_t formula, const CellRange& r) {
    if (isCell(r)) {
        // Single cells are appended unsorted, which keeps entering many formulas cheap; settle
        // orders them when a query or a shift needs it. They are left out of m_entries, which
        // counts bucket and wide entries.
        m_added.push_back(CellEntry{placeOf(r.row1, r.column1), formula});
        return;
    }
    const int level = levelFor(r, kLevelShift, kLevels, kMaxBucketsPerReference);
    if (level == kLevels) {
        m_wide.push_back(formula);
        ++m_entries;
        ++m_liveEntries;
        return;
    }
    const int shift = kLevelShift[level];
    for (int32_t c = r.column1; c <= r.column2; ++c)
        for (int32_t b = rowBucket(r.row1, shift); b <= rowBucket(r.row2, shift); ++b) {
            m_buckets[bucketKey(level, c, b)].push_back(formula);
            ++m_entries;
            ++m_liveEntries;
        }
}

void FormulaDependencies::settle() const {
    if (m_added.empty()) return;
    std::sort(m_added.begin(), m_added.end());
    // The old size is kept as an index because the insertion may invalidate iterators. Both parts
    // are sorted by then, so a merge is enough.
    const size_t middle = m_cells.size();
    m_cells.insert(m_cells.end(), m_added.begin(), m_added.end());
    std::inplace_merge(m_cells.begin(), m_cells.begin() + std::ptrdiff_t(middle), m_cells.end());
    m_added.clear();
}

void FormulaDependencies::add(uint32_t formula, std::vector<CellRange> ranges, bool unparsed) {
    // A formula entered again must first give up its old ranges, or m_live would count it twice
    // and its old entries would not be counted as stale.
    if (live(formula)) remove(formula);
    for (CellRange& r : ranges) {
        r = r.normalized();
        r.row1 = std::clamp(r.row1, 1, kMaxRows);
        r.row2 = std::clamp(r.row2, 1, kMaxRows);
        r.column1 = std::clamp(r.column1, 1, kMaxColumns);
        r.column2 = std::clamp(r.column2, 1, kMaxColumns);
    }
    // Sorting brings equal ranges together for unique, so a formula such as =A1+A1 is filed once
    // under A1.
    std::sort(ranges.begin(), ranges.end(), [](const CellRange& a, const CellRange& b) {
        return std::tie(a.row1, a.column1, a.row2, a.column2) <
               std::tie(b.row1, b.column1, b.row2, b.column2);
    });
    ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
    for (const CellRange& r : ranges) file(formula, r);
    if (formula >= m_references.size()) {
        m_references.resize(size_t(formula) + 1);
        m_isLive.resize(size_t(formula) + 1, 0);
    }
    m_references[formula] = std::move(ranges);
    m_isLive[formula] = 1;
    ++m_live;
    if (unparsed) m_unparsed.insert(formula);
}

void FormulaDependencies::remove(uint32_t formula) {
    if (!live(formula)) return;
    m_unparsed.remove(formula);
    // Its entries stay behind, stale, until a sweep.
    std::vector<CellRange>& ranges = m_references[formula];
    for (const CellRange& r : ranges) {
        if (isCell(r)) {
            ++m_staleCells;
            continue;
        }
        const int level = levelFor(r, kLevelShift, kLevels, kMaxBucketsPerReference);
        if (level == kLevels) {
            --m_liveEntries;
            continue;
        }
        const int shift = kLevelShift[level];
        // levelFor gives the same level for the same range, so this is the number of entries that
        // file counted for it.
        m_liveEntries -= (int64_t(r.column2) - r.column1 + 1) *
                         (int64_t(rowBucket(r.row2, shift)) - rowBucket(r.row1, shift) + 1);
    }
    ranges = {};
    m_isLive[formula] = 0;
    --m_live;
    // The 4096 spares a small index from constant rebuilding: with 1000 live entries, the first
    // test waits for more than 6096 in all. The formula is already marked dead, so sweep does not
    // file it again.
    if (m_entries > 2 * m_liveEntries + 4096 ||
        m_staleCells > int64_t(m_cells.size() + m_added.size()) / 2 + 4096)
        sweep();
}

void FormulaDependencies::sweep() {
    m_cells.clear();
    m_added.clear();
    m_buckets.clear();
    m_wide.clear();
    m_entries = m_liveEntries = m_staleCells = 0;
    for (uint32_t f = 0; f < m_references.size(); ++f)
        if (m_isLive[f])
            for (const CellRange& r : m_references[f]) file(f, r);
}

void FormulaDependencies::clear() {
    m_references.clear();
    m_isLive.clear();
    m_live = 0;
    m_cells.clear();
    m_added.clear();
    m_buckets.clear();
    m_wide.clear();
    m_unparsed.clear();
    m_entries = m_liveEntries = m_staleCells = 0;
}

void FormulaDependencies::shift(const LineChange& change) {
    // Entries still in m_added would miss the pass below, which walks m_cells alone.
    settle();
    const int32_t last = change.first + change.count - 1;
    const int32_t end = change.rows ? kMaxRows : kMaxColumns;
    // A single cell read moves with its cell; one deleted or pushed off the sheet goes, as its
    // reference becomes #REF!. Down a column the order stays; across whole columns too.
    bool ordered = true;
    uint64_t previous = 0;
    size_t kept = 0;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        CellEntry e = m_cells[i];
        if (m_staleCells != 0 && !live(e.formula)) continue;
        int32_t row = int32_t(e.place & 0xFFFFFFFF), column = int32_t(e.place >> 32);
        int32_t& along = change.rows ? row : column;
        const int32_t across = change.rows ? column : row;
        if (across >= change.bandFirst && across <= change.bandLast && along >= change.first) {
            if (change.insert) {
                along += change.count;
                if (along > end) continue;
            } else {
                if (along <= last) continue;
                along -= change.count;
            }
            e.place = placeOf(row, column);
        }
        // Inserting a column for some rows only can carry a cell past its neighbours: with one
        // inserted at B for row 1, B1 becomes C1 while B2 stays, so C1 now stands before B2 and
        // the list must be sorted again.
        ordered = ordered && e.place >= previous;
        previous = e.place;
        m_cells[kept++] = e;
    }
    m_cells.resize(kept);
    if (!ordered) std::sort(m_cells.begin(), m_cells.end());
    // Entries of formulas that no longer read the cell (removed, or reading it no more) stay
    // stale, as before the step.
    for (uint32_t f = 0; f < m_references.size(); ++f) {
        if (!m_isLive[f]) continue;
        std::vector<CellRange>& ranges = m_references[f];
        std::erase_if(ranges, [&](CellRange& r) { return !rangeAfterLineChange(r, change); });
    }
    // Ranges are few beside single cells: they are filed again.
    m_buckets.clear();
    m_wide.clear();
    m_entries = m_liveEntries = 0;
    for (uint32_t f = 0; f < m_references.size(); ++f)
        if (m_isLive[f])
            for (const CellRange& r : m_references[f])
                if (!isCell(r)) file(f, r);
}

void FormulaDependencies::mayName(const CellRange& block,
                                  const std::function<void(uint32_t)>& visit) const {
    readersOf(block, visit);
    for (const uint32_t f : m_unparsed) visit(f);
}

const std::vector<CellRange>* FormulaDependencies::references(uint32_t formula) const {
    return live(formula) ? &m_references[formula] : nullptr;
}

bool FormulaDependencies::readsCell(uint32_t formula, int32_t row, int32_t column) const {
    if (!live(formula)) return false;
    const CellRange cell{row, column, row, column};
    for (const CellRange& r : m_references[formula])
        if (r == cell) return true;
    return false;
}

void FormulaDependencies::readersOf(const CellRange& block,
                                    const std::function<void(uint32_t)>& visit) const {
    // Bucket entries are only candidates, as a bucket covers 64 rows or more; the formula's own
    // ranges decide.
    auto check = [&](uint32_t formula) {
        if (!live(formula)) return;  // a stale entry
        for (const CellRange& r : m_references[formula])
            if (overlaps(r, block)) {
                visit(formula);
                return;
            }
    };
    for (const uint32_t f : m_wide) check(f);
    settle();
    for (int32_t c = std::max(block.column1, 1); c <= std::min(block.column2, kMaxColumns); ++c) {
        // Formula number 0 is the lowest, so the search lands on the first entry of this column at
        // or after the block's first row. A column's rows stand together in the order, so the walk
        // can end at the block's last row.
        auto it =
            std::lower_bound(m_cells.begin(), m_cells.end(), CellEntry{placeOf(block.row1, c), 0});
        const uint64_t stop = placeOf(block.row2, c);
        for (; it != m_cells.end() && it->place <= stop; ++it) {
            // A cell's own entries name formulas that read it, unless a removed formula left
            // one there.
            if (m_staleCells == 0 ||
                readsCell(it->formula, int32_t(it->place & 0xFFFFFFFF), int32_t(it->place >> 32)))
                visit(it->formula);
        }
    }
    if (m_buckets.isEmpty()) return;
    const int64_t columns = int64_t(block.column2) - block.column1 + 1;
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
            // Turns the bucket number back into rows: bucket 1 at shift 6 covers rows 65 to 128.
            // The end is capped because the last bucket may reach past the sheet.
            const CellRange span{(bucket << shift) + 1, column,
                                 std::min(((bucket + 1) << shift), kMaxRows), column};
            if (!overlaps(span, block)) continue;
            for (const uint32_t f : *it) check(f);
        }
        return;
    }
    // Each range is filed at one level only, so a query has to look at all of them.
    for (int level = 0; level < kLevels; ++level) {
        const int shift = kLevelShift[level];
        for (int32_t c = block.column1; c <= block.column2; ++c)
            for (int32_t b = rowBucket(block.row1, shift); b <= rowBucket(block.row2, shift); ++b) {
                const auto it = m_buckets.constFind(bucketKey(level, c, b));
                if (it == m_buckets.cend()) continue;
                for (const uint32_t f : *it) check(f);
            }
    }
}

}  // namespace korvane::platform::grid
