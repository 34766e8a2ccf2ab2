// i_squared_test.cpp: I-squared and its intervals.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/i_squared.h"

#include <gtest/gtest.h>

#include "platform/runtime/missing_value.h"
#include "tests/support/test_values.h"

namespace {

using namespace korvane::numeric;
using korvane::platform::runtime::MissingValue;

using korvane::testing::kZ95;

TEST(ISquared, TestBasedInterval) {
    double i2 = 0, lo = 0, hi = 0;
    // Q = 10, k = 6: H2 = 2, se = 0.5 ln 2 / (sqrt 20 - 3) = 0.235422 = seI.
    ComputeISquared(10, 6, 0.95, 1.959964, false, i2, lo, hi);
    EXPECT_DOUBLE_EQ(i2, 50);
    EXPECT_NEAR(lo, 3.858, 5e-4);
    EXPECT_NEAR(hi, 96.142, 5e-4);
    // Q = 3: 0 %, the interval clamps to 0..100.
    ComputeISquared(3, 6, 0.95, 1.959964, false, i2, lo, hi);
    EXPECT_EQ(i2, 0);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    // Identical studies (Q = 0) are 0 % heterogeneity, not a failure.
    ComputeISquared(0, 6, 0.95, kZ95, false, i2, lo, hi);
    EXPECT_EQ(i2, 0);
    EXPECT_EQ(lo, 0);
    EXPECT_GT(hi, 0);
    EXPECT_LE(hi, 100);
}

TEST(ISquared, RefusedInputs) {
    struct Case {
        double q;
        int32_t k;
        double confidence;
    };
    for (const Case& c :
         {Case{-1, 6, 0.95}, Case{10, 2, 0.95}, Case{10, 6, 0.995}, Case{10, 6, 0.05}}) {
        double i2 = 0, lo = 0, hi = 0;
        ComputeISquared(c.q, c.k, c.confidence, kZ95, false, i2, lo, hi);
        EXPECT_EQ(i2, MissingValue) << c.q << " " << c.k << " " << c.confidence;
        EXPECT_EQ(lo, MissingValue);
        EXPECT_EQ(hi, MissingValue);
    }
}

TEST(ISquared, NoncentralChiSquareInterval) {
    double i2 = 0, lo = 0, hi = 0;
    // R 4.2: uniroot(pchisq(x, 5, ncp = 5) - p): 2.06501059829026 and 23.0124940362543.
    ComputeISquared(10, 6, 0.95, kZ95, true, i2, lo, hi);
    EXPECT_DOUBLE_EQ(i2, 50);
    EXPECT_EQ(lo, 0);  // sqrt(2.065 / 5) < 1
    EXPECT_NEAR(hi, 100 * (1 - 5 / 23.0124940362543), 1e-4);
    // Q below its degrees of freedom: lower 0 without a search; R 4.2: qchisq(0.975, 5).
    ComputeISquared(3, 6, 0.95, kZ95, true, i2, lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_NEAR(hi, 100 * (1 - 5 / 12.83250199403), 1e-4);
    // A quantile below df would give a negative upper bound: it is 0 %.
    // R 4.2: qchisq(0.55, 2) = 1.597 < 2.
    ComputeISquared(1, 3, 0.1, 0.125661, true, i2, lo, hi);
    EXPECT_EQ(hi, 0);
    EXPECT_GE(hi, lo);

    int32_t fault = -5;
    EXPECT_NEAR(FindNoncentralChiSquareQuantile(0, 1005, 5, 5, 0.975, fault), 23.0124940362543,
                2e-6);
    EXPECT_EQ(fault, 0);
}

}  // namespace
