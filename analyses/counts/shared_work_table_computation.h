// shared_work_table_computation.h: SharedWorkTable, the program-wide small table of doubles
// through which an analysis hands a table to the counts calculator's table layouts. Empty
// (upper bounds 0 and 0) at program start and until an analysis leaves a table in it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::analyses::counts {

class SharedTable {
public:
    // Indices run from 0 to the upper bounds; the layouts use those from 1.
    int32_t UpperBound1() const { return upper1_; }
    int32_t UpperBound2() const { return upper2_; }
    // Resizes to (0..upper1, 0..upper2), every element 0.
    void Resize(int32_t upper1, int32_t upper2);
    double At(int32_t i, int32_t j) const;
    void Set(int32_t i, int32_t j, double value);

private:
    int32_t upper1_ = 0;
    int32_t upper2_ = 0;
    std::vector<double> cells_ = {0.0};
};

SharedTable& SharedWorkTable();

}  // namespace korvane::analyses::counts
