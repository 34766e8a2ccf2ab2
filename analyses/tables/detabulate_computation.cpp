// detabulate_computation.cpp: a table of counts expanded into observations.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/detabulate_computation.h"

#include <algorithm>
#include <cmath>

namespace korvane::analyses::tables {

// Turns a table of counts into one row and column pair per observation, in two passes. The first
// pass checks every cell, adds up the rounded counts and remembers the greatest one; a bad cell or
// too large a total returns before any pair is written. The second pass writes the pairs row by
// row. For example, columns {2, 0} and {1, 3} give row categories 1, 1, 1, 2, 2, 2 and column
// categories 1, 1, 2, 2, 2, 2.
DetabulateResult ExpandCountTable(const std::vector<std::vector<CountCell>>& columns) {
    DetabulateResult r;
    size_t rows = 0;
    int64_t total = 0;
    double largest = -1;  // the greatest count, which a refusal of too many names
    for (size_t i = 0; i < columns.size(); ++i) {
        rows = std::max(rows, columns[i].size());
        for (size_t j = 0; j < columns[i].size(); ++j) {
            const CountCell& cell = columns[i][j];
            if (cell.kind == CountCell::Empty) continue;
            const bool text = cell.kind != CountCell::Number;
            // The negated comparison catches NaN as well as negative counts; the last test catches
            // infinity.
            if (text || !(cell.value >= 0) || !std::isfinite(cell.value)) {
                r.fault = text ? kDetabulateTextCell : kDetabulateInvalidCell;
                r.faultColumn = int32_t(i) + 1;
                r.faultRow = int32_t(j) + 1;
                return r;
            }
            // The counter goes up only for a fractional count, and the place is stored only for
            // the first.
            if (cell.value != std::floor(cell.value) && r.fractionalCount++ == 0) {
                r.fractionalColumn = int32_t(i) + 1;
                r.fractionalRow = int32_t(j) + 1;
            }
            // The cap keeps the cast within int64_t, and a capped count still exceeds the limit.
            total += int64_t(std::nearbyint(std::min(cell.value, 1e12)));
            if (cell.value > largest) {
                largest = cell.value;
                r.faultColumn = int32_t(i) + 1;
                r.faultRow = int32_t(j) + 1;
            }
        }
    }
    if (total > kDetabulateLimit) {
        r.fault = kDetabulateTooMany;
        return r;
    }
    // The place of the greatest count matters only for a refusal, so it is cleared on success.
    r.faultColumn = r.faultRow = 0;
    r.rowCategory.reserve(size_t(total));
    r.columnCategory.reserve(size_t(total));
    for (size_t j = 0; j < rows; ++j)
        for (size_t i = 0; i < columns.size(); ++i) {
            if (j >= columns[i].size() || columns[i][j].kind != CountCell::Number) continue;
            // Must round as the first pass did, or the number of pairs would differ from the
            // checked total.
            const int64_t n = int64_t(std::nearbyint(columns[i][j].value));
            for (int64_t t = 0; t < n; ++t) {
                r.rowCategory.push_back(int32_t(j) + 1);
                r.columnCategory.push_back(int32_t(i) + 1);
            }
        }
    return r;
}

}  // namespace korvane::analyses::tables
