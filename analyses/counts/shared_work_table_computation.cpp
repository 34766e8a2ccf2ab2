// shared_work_table_computation.cpp: the program-wide hand-over table.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/shared_work_table_computation.h"

#include <algorithm>

namespace korvane::analyses::counts {

// Keeps a table of doubles in one row-by-row vector and hands every caller the same instance;
// reads outside the bounds give 0 and writes there are ignored.
void SharedTable::Resize(int32_t upper1, int32_t upper2) {
    upper1_ = std::max(upper1, 0);
    upper2_ = std::max(upper2, 0);
    cells_.assign(size_t(upper1_ + 1) * size_t(upper2_ + 1), 0.0);
}

double SharedTable::At(int32_t i, int32_t j) const {
    if (i < 0 || j < 0 || i > upper1_ || j > upper2_) return 0.0;
    // A row holds upper2_ + 1 cells: with upper2_ = 3, cell (2, 1) is element 9.
    return cells_[size_t(i) * size_t(upper2_ + 1) + size_t(j)];
}

void SharedTable::Set(int32_t i, int32_t j, double value) {
    if (i < 0 || j < 0 || i > upper1_ || j > upper2_) return;
    cells_[size_t(i) * size_t(upper2_ + 1) + size_t(j)] = value;
}

SharedTable& SharedWorkTable() {
    static SharedTable table;
    return table;
}

}  // namespace korvane::analyses::counts
