// numeric_utilities_test.cpp: comparisons, missing-aware sum and minimum, arcsine, transpose,
// column standard deviation.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/numeric_utilities.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/runtime/missing_value.h"

namespace {

using namespace korvane::numeric;
using korvane::platform::runtime::MissingValue;

TEST(NumericUtilities, ComparisonsReturnTheSecondOnEqual) {
    EXPECT_EQ(MaxOfTwoDoubles(3, 2), 3);
    EXPECT_EQ(MinOfTwoDoubles(3, 2), 2);
    // -0.0 == 0.0: the sign shows which argument came back.
    EXPECT_TRUE(std::signbit(MaxOfTwoDoubles(0.0, -0.0)));
    EXPECT_TRUE(std::signbit(MinOfTwoDoubles(0.0, -0.0)));
}

TEST(NumericUtilities, SumAndMinimumSkipMissing) {
    EXPECT_EQ(SumIgnoringMissing({1, MissingValue, 2}), 3);
    EXPECT_EQ(SumIgnoringMissing({MissingValue, MissingValue}), 0);
    const std::vector<double> x{5, MissingValue, 4};
    EXPECT_EQ(MinOfRange(x, 0, 2), 4);
    EXPECT_EQ(MinOfRange(x, 2, 1), MissingValue);
    EXPECT_EQ(MinOfRange({MissingValue}, 0, 0), MissingValue);
    EXPECT_EQ(MinOfRange(x, 1, 9), 4);  // indexes beyond the vector are skipped
}

TEST(NumericUtilities, ArcSine) {
    struct Row {
        double x, expected;
    } rows[] = {
        {1, 1.5707963267949}, {-1, -1.5707963267949}, {0.5, 0.52359877559829887}, {1.5, 0}, {0, 0}};
    for (const auto& r : rows)
        EXPECT_NEAR(ArcSine(r.x), r.expected, 1e-15) << r.x;  // R 4.2: asin(0.5)
}

TEST(NumericUtilities, TransposeReplacesTheDestination) {
    Matrix1 source{{9, 9, 9, 9}, {9, 1, 2, 3}, {9, 4, 5, 6}};  // 2 x 3, index 0 unused
    Matrix1 dest{{7}};
    TransposeMatrix(source, dest);
    ASSERT_EQ(dest.size(), 4u);
    ASSERT_EQ(dest[1].size(), 3u);
    EXPECT_EQ(dest[1][1], 1);
    EXPECT_EQ(dest[3][1], 3);
    EXPECT_EQ(dest[2][2], 5);
    EXPECT_EQ(dest[3][2], 6);
    EXPECT_EQ(dest[0][0], 0);
}

TEST(NumericUtilities, ColumnStdDev) {
    const double x[] = {2, 4, 4, 4, 5, 5, 7, 9};
    EXPECT_NEAR(ColumnStdDev(x, 8), 2.1380899352993952, 1e-14);  // R 4.2: sd(c(2,4,4,4,5,5,7,9))
    EXPECT_EQ(ColumnStdDev(x, 1), 0.0);
    // The same values plus 1e12, stored exactly: the same SD, taken about the first value.
    double shifted[8];
    for (int i = 0; i < 8; ++i) shifted[i] = x[i] + 1e12;
    EXPECT_NEAR(ColumnStdDev(shifted, 8), 2.1380899352993952, 1e-14);
}

}  // namespace
