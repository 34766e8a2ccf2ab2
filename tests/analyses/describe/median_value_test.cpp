// median_value_test.cpp: the median of the non-missing values of a stretch.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "analyses/describe/median_value_computation.h"
#include "tests/support/test_values.h"
#include "worksheet/analysis_data.h"

namespace korvane::analyses::describe {
namespace {

using korvane::testing::M;

TEST(MedianOfNonMissing, Stretches) {
    struct Case {
        const char* name;
        std::vector<double> values;
        // Zero-based and inclusive at both ends; either may lie outside the array, and first may
        // exceed last.
        int32_t first, last;
        double median;
    };
    // Stretches are clipped to the array: 1 to 10 of {9, 4, 6} leaves 4 and 6, median 5, and -5 to
    // 1 leaves 9 and 4, median 6.5. Fewer than two non-missing values give M, so a lone 7 is not
    // its own median.
    const Case cases[] = {
        {"odd count", {3, 1, 2}, 0, 2, 2},
        {"even count: mean of the middle two", {4, 1, 3, 2}, 0, 3, 2.5},
        {"missing cell left out first", {5, M, 1}, 0, 2, 3},
        {"-MissingValue counts", {-M, 1, 2}, 0, 2, 1},
        {"only the stretch", {100, 3, 1, 2, -100}, 1, 3, 2},
        {"stretch past the array's end", {9, 4, 6}, 1, 10, 5},
        {"stretch before the array's start", {9, 4, 6}, -5, 1, 6.5},
        {"only missing cells", {M, M, M}, 0, 2, M},
        {"one value and missing cells", {M, 7, M}, 0, 2, M},
        {"first after last", {1, 2, 3}, 2, 0, M},
        {"empty array", {}, 0, 3, M},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept to show that finding the median leaves the caller's values in their order.
        const std::vector<double> before = c.values;
        // Exact comparison suits these small whole and half results, and M must equal itself for
        // the missing rows to pass.
        EXPECT_EQ(MedianOfNonMissing(c.values, c.first, c.last), c.median);
        EXPECT_EQ(c.values, before);
    }
}

}  // namespace
}  // namespace korvane::analyses::describe
