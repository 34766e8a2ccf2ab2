// value_sort.h: doubles in ascending order, fast for long samples.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "numlib/radix_sort.h"

namespace korvane::numeric {

// Sorts v ascending (no NaN among them): a radix sort from a few thousand values on.
inline void SortAscending(std::vector<double>& v) {
    numlib::SortAscendingBy(v, [](double x) { return x; });
}

}  // namespace korvane::numeric
