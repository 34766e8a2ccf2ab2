// array_sort.cpp: in-place ascending sorts of array stretches.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sortlib/array_sort.h"

#include <algorithm>

namespace korvane::platform::sortlib {

void DxSortArray(double* values, int32_t size, int32_t first, int32_t last) {
    if (values == nullptr || size <= 0) return;
    first = std::max<int32_t>(first, 0);
    last = std::min<int32_t>(last, size - 1);
    if (first >= last) return;
    // A NaN would break the strict weak order that std::sort needs; it sorts to the end.
    std::sort(values + first, values + last + 1, [](double a, double b) {
        if (a != a) return false;
        if (b != b) return true;
        return a < b;
    });
}

void DxSortArray(std::vector<double>& values, int32_t first, int32_t last) {
    DxSortArray(values.data(), static_cast<int32_t>(values.size()), first, last);
}

}  // namespace korvane::platform::sortlib
