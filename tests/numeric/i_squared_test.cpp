// i_squared_test.cpp: I-squared and its intervals.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/i_squared.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

TEST(ISquared, TwoStudiesHaveOneDegreeOfFreedom) {
    // Q <= k = 2: I-squared is defined, the test-based limits are not.
    double i2 = 0, lo = 0, hi = 0;
    ComputeISquared(0.058239, 2, 0.95, kZ95, false, i2, lo, hi);
    EXPECT_EQ(i2, 0);  // max(0, (Q - 1) / Q)
    EXPECT_EQ(lo, MissingValue);
    EXPECT_EQ(hi, MissingValue);
    // Q = 6 > k: 100 (6 - 1) / 6 with Higgins and Thompson's limits, se = 0.5 ln 6 / (sqrt 12 - 1)
    // (R 4.2, their formula by hand: 59.5803624934973, 100 after clamping).
    ComputeISquared(6, 2, 0.95, kZ95, false, i2, lo, hi);
    EXPECT_DOUBLE_EQ(i2, 500.0 / 6);
    EXPECT_NEAR(lo, 59.5803624934973, 1e-6);
    EXPECT_EQ(hi, 100);
}

TEST(ISquared, RefusedInputs) {
    struct Case {
        double q;
        int32_t k;
        double confidence;
    };
    // A Q that does not exist (about a pooled estimate of 0 or infinity) once read as 100%.
    for (const Case& c : {Case{-1, 6, 0.95}, Case{10, 1, 0.95}, Case{10, 6, 0.995},
                          Case{10, 6, 0.05}, Case{MissingValue, 3, 0.95}, Case{NAN, 3, 0.95}}) {
        for (const bool exact : {false, true}) {
            double i2 = 0, lo = 0, hi = 0;
            ComputeISquared(c.q, c.k, c.confidence, kZ95, exact, i2, lo, hi);
            EXPECT_EQ(i2, MissingValue) << c.q << " " << c.k << " " << c.confidence;
            EXPECT_EQ(lo, MissingValue);
            EXPECT_EQ(hi, MissingValue);
        }
    }
}

// The exact interval inverts the non-central chi-square in its non-centrality: lambda_L and
// lambda_U with P(Q <= q; lambda) = (1 + c) / 2 and (1 - c) / 2, 0 when q lies below that
// central quantile; the limits are 100 lambda / (lambda + df).
TEST(ISquared, NoncentralityInterval) {
    struct Case {
        double q;
        int32_t k;
        double confidence, lower, upper;
    };
    // R 4.2: l <- function(Q, df, p) if (pchisq(Q, df) <= p) 0 else
    //   uniroot(function(l) pchisq(Q, df, ncp = l) - p, c(0, 10 * Q + 100), tol = 1e-14)$root
    const Case cases[] = {
        {17.998629, 6, 0.95, 31.6640612772996, 87.0511515488765},
        {10, 6, 0.95, 0, 80.8437913815294},
        {3, 6, 0.95, 0, 60.1771222527969},
        {36.7015468386818, 4, 0.95, 83.4736905402916, 95.3837369397469},
        {12.677266, 5, 0.95, 12.7190184268339, 86.9797195822538},
        {0.058239, 2, 0.95, 0, 80.555403540085},
        {6, 2, 0.95, 17.2942806783764, 95.1084175645409},
        // q below the central (1 - c) / 2 quantile too (pchisq(1, 2) = 0.39 < 0.45): 0 to 0.
        {1, 3, 0.1, 0, 0},
        {0, 6, 0.95, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.q);
        double i2 = 0, lo = 0, hi = 0;
        ComputeISquared(c.q, c.k, c.confidence, kZ95, true, i2, lo, hi);
        EXPECT_DOUBLE_EQ(i2, c.q > 0 ? std::max(0.0, 100 * (c.q - (c.k - 1)) / c.q) : 0);
        EXPECT_NEAR(lo, c.lower, 1e-5);
        EXPECT_NEAR(hi, c.upper, 1e-5);
    }

    int32_t fault = -5;
    // R 4.2: qchisq(0.975, 5, ncp = 5).
    EXPECT_NEAR(FindNoncentralChiSquareQuantile(0, 1005, 5, 5, 0.975, fault), 23.0124940362543,
                2e-6);
    EXPECT_EQ(fault, 0);
}

}  // namespace
