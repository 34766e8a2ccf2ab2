// array_sort_test.cpp: the stretch sorts leave everything outside the stretch alone.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sortlib/array_sort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sl = korvane::platform::sortlib;

TEST(ArraySort, SortsOnlyTheNamedStretch) {
    // Index 0 is unused by 1-based callers and must stay where it is.
    std::vector<double> v{99, 5, -1, 3, 3e300, 0.5, -7};
    sl::DxSortArray(v, 1, 5);
    EXPECT_EQ(v, (std::vector<double>{99, -1, 0.5, 3, 5, 3e300, -7}));
}

TEST(ArraySort, EmptyReversedAndOverrunningStretches) {
    std::vector<double> v{3, 2, 1};
    sl::DxSortArray(v, 2, 1);
    EXPECT_EQ(v, (std::vector<double>{3, 2, 1}));
    sl::DxSortArray(v, 1, 40);  // clamped to the last element
    EXPECT_EQ(v, (std::vector<double>{3, 1, 2}));
    sl::DxSortArray(nullptr, 0, 0, 5);
}

TEST(ArraySort, NotANumberGoesLast) {
    std::vector<double> v{2, std::numeric_limits<double>::quiet_NaN(), 1};
    sl::DxSortArray(v, 0, 2);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    EXPECT_TRUE(std::isnan(v[2]));
}
