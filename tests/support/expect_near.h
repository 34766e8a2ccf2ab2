// expect_near.h: tolerance checks that the tables of reference values share.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_TESTS_SUPPORT_EXPECT_NEAR_H
#define KORVANE_TESTS_SUPPORT_EXPECT_NEAR_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace korvane::testing {

// Within a relative tolerance of the expected value, with an absolute floor for values at 0.
inline void ExpectRelativelyNear(double actual, double expected, double relative,
                                 double floor = 0) {
    EXPECT_NEAR(actual, expected, relative * std::fabs(expected) + floor)
        << "expected " << expected;
}

// Relative for values above 1 in size, absolute below.
inline void ExpectNearScaled(double actual, double expected, double relative) {
    EXPECT_NEAR(actual, expected, relative * std::max(1.0, std::fabs(expected)))
        << "expected " << expected;
}

}  // namespace korvane::testing

#endif  // KORVANE_TESTS_SUPPORT_EXPECT_NEAR_H
