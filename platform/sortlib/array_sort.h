// array_sort.h: in-place ascending sorts of a stretch of an array, named by its first and
// last index, as the analyses and data tools call them.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::platform::sortlib {

// Sorts values[first..last] (both included) ascending in place; the rest of the array is left
// as it is. An empty or reversed stretch does nothing, and indices are clamped to the array,
// so a caller's count that overruns its array never writes outside it.
void DxSortArray(double* values, int32_t size, int32_t first, int32_t last);
void DxSortArray(std::vector<double>& values, int32_t first, int32_t last);

}  // namespace korvane::platform::sortlib
