// The index from cells to the formulas that read them, so that a change recalculates only the
// formulas it reaches.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QSet>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/grid/formula_references.h"
#include "platform/grid/grid_types.h"

namespace korvane::platform::grid {

// Formulas are named by the sheet's number for each (an id that stays with the formula when its
// cell moves). Each formula's references are filed by the cells they read: a single cell in a
// list of (cell, formula) kept in column and row order, a range in the buckets of the finest of
// three row spans that holds it in a few buckets, or, when it spans too much of the sheet even
// then, in a short list that every query reads. Cells inserted or deleted move the entries of
// single cells in place, in one pass that keeps their order. Removing a formula leaves its
// entries in place, to be skipped and swept when they outnumber the live ones, so entering and
// removing formulas costs no search.
class FormulaDependencies {
public:
    // A formula that reads the ranges; `unparsed` when its parse gave an error value.
    void add(uint32_t formula, std::vector<CellRange> ranges, bool unparsed);
    void remove(uint32_t formula);
    void clear();
    bool empty() const { return m_live == 0; }
    int32_t size() const { return int32_t(m_live); }

    // Calls visit with each formula that reads a cell of the block. A formula may be named more
    // than once.
    void readersOf(const CellRange& block,
                   const std::function<void(uint32_t formula)>& visit) const;
    // Calls visit with each formula whose source may name a cell of the block: its readers, and
    // every formula that did not parse, whose references only its text holds. A formula may be
    // named more than once.
    void mayName(const CellRange& block, const std::function<void(uint32_t formula)>& visit) const;
    // The ranges a formula reads (null for none).
    const std::vector<CellRange>* references(uint32_t formula) const;
    // Cells were inserted or deleted as `change` says: every entry follows its cells, as the
    // formulas' references do, without a look at the formulas.
    void shift(const LineChange& change);

private:
    static constexpr int kLevels = 3;
    // Rows per bucket at each level, as a shift.
    static constexpr int kLevelShift[kLevels] = {6, 12, 18};
    static constexpr int64_t kMaxBucketsPerReference = 64;

    // A single cell read, by column then row, and the formula that reads it.
    struct CellEntry {
        uint64_t place;  // column << 32 | row
        uint32_t formula;
        friend bool operator<(const CellEntry& a, const CellEntry& b) {
            return a.place < b.place || (a.place == b.place && a.formula < b.formula);
        }
    };
    static uint64_t placeOf(int32_t row, int32_t column) {
        return (uint64_t(uint32_t(column)) << 32) | uint32_t(row);
    }
    static uint64_t bucketKey(int level, int32_t column, int32_t rowBucket);
    void file(uint32_t formula, const CellRange& range);
    // The entries added since the last query join the ordered list.
    void settle() const;
    bool live(uint32_t formula) const { return formula < m_references.size() && m_isLive[formula]; }
    // Whether a cell entry names a formula that reads that cell now (and not a removed one).
    bool readsCell(uint32_t formula, int32_t row, int32_t column) const;
    void sweep();

    std::vector<std::vector<CellRange>> m_references;  // by formula
    std::vector<uint8_t> m_isLive;
    uint32_t m_live = 0;
    mutable std::vector<CellEntry> m_cells;  // in order
    mutable std::vector<CellEntry> m_added;  // not yet in order
    QHash<uint64_t, std::vector<uint32_t>> m_buckets;
    std::vector<uint32_t> m_wide;  // formulas with a reference too wide for buckets
    QSet<uint32_t> m_unparsed;     // formulas whose parse gave an error value
    int64_t m_staleCells = 0;      // cell entries left by removed formulas
    int64_t m_entries = 0;         // bucket and wide entries, live and stale
    int64_t m_liveEntries = 0;
};

}  // namespace korvane::platform::grid
