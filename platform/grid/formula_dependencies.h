// The index from cells to the formulas that read them, so that a change recalculates only the
// formulas it reaches.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/grid/formula_references.h"
#include "platform/grid/grid_types.h"

namespace korvane::platform::grid {

struct FormulaNode;

// Each formula's references are filed by the cells they read: a single cell under its own key,
// a range in the buckets of the finest of three row spans that holds it in a few buckets, or,
// when it spans too much of the sheet even then, in a short list that every query reads. Removing a
// formula leaves its bucket entries in place, to be skipped and swept when they outnumber the live
// ones, so entering and removing formulas costs no search of a bucket.
class FormulaDependencies {
public:
    void add(int32_t row, int32_t column, const FormulaNode& node);
    // A formula that reads the ranges; `unparsed` when its parse gave an error value.
    void add(int32_t row, int32_t column, std::vector<CellRange> ranges, bool unparsed);
    void remove(int32_t row, int32_t column);
    // Cells were inserted or deleted as `change` says: `moveCell` moves a cell key where its cell
    // went (false when it is gone). Every entry follows its cells, as the formulas' references
    // do, without a look at the formulas.
    void shift(const LineChange& change, const std::function<bool(uint64_t&)>& moveCell);
    void clear();
    bool empty() const { return m_references.isEmpty(); }
    int32_t size() const { return int32_t(m_references.size()); }

    // Calls visit with the cell key of each formula that reads a cell of the block. A formula
    // may be named more than once.
    void readersOf(const CellRange& block, const std::function<void(uint64_t key)>& visit) const;
    // Calls visit with the cell key of each formula whose source may name a cell of the block:
    // its readers, and every formula that did not parse, whose references only its text holds.
    // A formula may be named more than once.
    void mayName(const CellRange& block, const std::function<void(uint64_t key)>& visit) const;
    // The ranges a formula reads (empty for a cell without a formula).
    const std::vector<CellRange>* references(uint64_t key) const;
    // Every formula cell.
    template <class Visit>
    void forEachFormula(Visit visit) const {
        for (auto it = m_references.cbegin(); it != m_references.cend(); ++it) visit(it.key());
    }

private:
    static constexpr int kLevels = 3;
    // Rows per bucket at each level, as a shift.
    static constexpr int kLevelShift[kLevels] = {6, 12, 18};
    static constexpr int64_t kMaxBucketsPerReference = 64;

    static uint64_t bucketKey(int level, int32_t column, int32_t rowBucket);
    void file(uint64_t key, const CellRange& range);
    void sweep();

    QHash<uint64_t, std::vector<CellRange>> m_references;
    QHash<uint64_t, std::vector<uint64_t>> m_cells;  // by the cell key of the cell read
    QHash<uint64_t, std::vector<uint64_t>> m_buckets;
    std::vector<uint64_t> m_wide;      // keys of formulas with a reference too wide for buckets
    QHash<uint64_t, bool> m_unparsed;  // formulas whose parse gave an error value
    int64_t m_staleCells = 0;          // entries of m_cells left by removed formulas
    int64_t m_entries = 0;             // bucket and wide entries, live and stale
    int64_t m_liveEntries = 0;
};

}  // namespace korvane::platform::grid
