// crosstab_counts_computation.cpp: crosstab counts.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/crosstab_counts_computation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace korvane::analyses::tables {

namespace {

// Index (from 0) of each code's category, -1 for a code no category carries. Codes are whole
// positions, so the look-up is an array indexed by the code.
struct CodeIndex {
    std::vector<int32_t> slot;
    explicit CodeIndex(const CategoryList& list) {
        double top = 0;
        for (const CategoryEntry& e : list)
            if (e.code > top && e.code < 1e9) top = e.code;
        // Codes 1, 2 and 4 give five entries: -1, 0, 1, -1, 2. An empty list still gets one entry
        // of -1, so every look-up fails without a special case.
        slot.assign(size_t(top) + 1, -1);
        for (size_t k = 0; k < list.size(); ++k) {
            const double c = list[k].code;
            // The code of an inserted category is negative and fails c >= 1, so its row or column
            // stays at zero counts. If two categories share a code, the later one takes the slot.
            if (c >= 1 && c <= top && c == std::trunc(c)) slot[size_t(c)] = int32_t(k);
        }
    }
    int32_t operator()(double code) const {
        // The negated comparison also turns away NaN. All three tests must come before the cast,
        // since converting a negative or too large double to size_t is undefined.
        if (!(code >= 1) || code >= double(slot.size()) || code != std::trunc(code)) return -1;
        return slot[size_t(code)];
    }
};

}  // namespace

std::vector<ContingencyTable> CountCrossTables(const std::vector<double>& rowCodes,
                                               const CategoryList& rows,
                                               const std::vector<double>& columnCodes,
                                               const CategoryList& columns,
                                               const std::vector<double>* strataCodes,
                                               const CategoryList* strata) {
    const int32_t r = int32_t(rows.size()), c = int32_t(columns.size());
    // Strata apply only when both the codes and their list are given; otherwise one table is
    // returned.
    const bool split = strataCodes && strata;
    const size_t s = split ? strata->size() : 1;
    std::vector<ContingencyTable> tables(s, ContingencyTable(r, c));
    const CodeIndex rowIndex(rows), columnIndex(columns);
    const CodeIndex strataIndex(split ? *strata : CategoryList{});
    const size_t n = std::min(rowCodes.size(), columnCodes.size());
    for (size_t k = 0; k < n; ++k) {
        const int32_t i = rowIndex(rowCodes[k]);
        if (i < 0) continue;
        const int32_t j = columnIndex(columnCodes[k]);
        if (j < 0) continue;
        int32_t t = 0;
        if (split) {
            if (k >= strataCodes->size()) continue;
            t = strataIndex((*strataCodes)[k]);
            if (t < 0) continue;
        }
        // Cells are stored column by column with indices from 0: with r = 3, i = 2 and j = 1 the
        // record lands in cell 5.
        tables[size_t(t)].cells[size_t(j) * size_t(r) + size_t(i)] += 1;
    }
    return tables;
}

}  // namespace korvane::analyses::tables
