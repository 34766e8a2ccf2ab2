// median_value_computation.h: the median of a stretch of values, leaving out the missing cells.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::analyses::describe {

// The median of values[first..last] without the cells that are exactly MissingValue (every
// other value counts, -MissingValue included); cells outside the array are skipped.
// MissingValue when fewer than two values remain, so a single value gives MissingValue.
double MedianOfNonMissing(const std::vector<double>& values, int32_t first, int32_t last);

}  // namespace korvane::analyses::describe
