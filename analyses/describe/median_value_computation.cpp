// median_value_computation.cpp: the median of non-missing values.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/median_value_computation.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/missing_value.h"
#include "platform/sortlib/array_sort.h"

namespace korvane::analyses::describe {

// Copies the non-missing values, sorts the copy and reads the middle rank, interpolating between
// neighbours, so the caller's array is left unchanged.
double MedianOfNonMissing(const std::vector<double>& values, int32_t first, int32_t last) {
    constexpr double kMissing = platform::runtime::MissingValue;
    const int64_t from = std::max<int64_t>(first, 0);
    const int64_t to = std::min<int64_t>(last, int64_t(values.size()) - 1);
    // Packed from index 1, as the sort's stretch is named.
    std::vector<double> work(1);
    for (int64_t j = from; j <= to; ++j)
        if (values[size_t(j)] != kMissing) work.push_back(values[size_t(j)]);
    const int32_t m = int32_t(work.size()) - 1;
    if (m < 2) return kMissing;
    platform::sortlib::DxSortArray(work, 1, m);
    // For 1, 3, 5, 9 the rank is 2.5, giving 3 + 0.5 * (5 - 3) = 4.
    double r = (m + 1) / 2.0;
    r = std::clamp(r, 1.0, double(m));
    const double whole = std::floor(r);
    const size_t j = size_t(whole);
    // A whole rank needs no neighbour. Otherwise the rank is below m, so the entry after it
    // exists.
    if (r == whole) return work[j];
    return work[j] + (r - whole) * (work[j + 1] - work[j]);
}

}  // namespace korvane::analyses::describe
