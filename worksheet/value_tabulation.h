// The distinct values of each analysis data column as categories, and the range of a count
// array.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::worksheet {

// Fills CategoryCount, CategoryCounts and CategoryLabels of every column from its rows 1..N:
// distinct non-missing values in order of first appearance, labelled in the general number
// format.
void TabulateColumnValues();

// The smallest and largest of values[1..count]; 2147483647 and -2147483647 when count is 0.
void GetLongArrayRange(const std::vector<int32_t>& values, int32_t& smallest, int32_t& largest,
                       int32_t count);

}  // namespace korvane::worksheet
