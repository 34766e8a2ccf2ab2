// quantile_limits_test.cpp: quantile estimate and order-statistic confidence limits.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/quantile_limits.h"

#include <gtest/gtest.h>

#include <numeric>

#include "platform/runtime/missing_value.h"

namespace {

using namespace korvane::numeric;

std::vector<double> Sequence(int n) {  // x(i) = 10 i
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) x[i] = 10.0 * (i + 1);
    return x;
}

TEST(QuantileLimits, EstimateAndExactLimits) {
    EXPECT_EQ(ComputeQuantileConfidenceLimits(0.5, Sequence(9), 0.95, false).estimate, 50);
    EXPECT_EQ(ComputeQuantileConfidenceLimits(0.5, Sequence(10), 0.95, false).estimate, 55);
    EXPECT_EQ(ComputeQuantileConfidenceLimits(0.05, Sequence(10), 0.95, false).estimate, 10);
    // R 4.2: pbinom(8, 10, 0.5) - pbinom(1, 10, 0.5) = 0.978515625
    for (bool conservative : {false, true}) {
        const auto r = ComputeQuantileConfidenceLimits(0.5, Sequence(10), 0.95, conservative);
        EXPECT_EQ(r.lower, 20);
        EXPECT_EQ(r.upper, 90);
        EXPECT_NEAR(r.achieved, 97.8515625, 1e-10);
        EXPECT_FALSE(r.lowerCapped || r.upperCapped);
        EXPECT_EQ(r.error, 0);
    }
    // n = 5 at 0.99, conservative: pbinom(4, 5, .5) - pbinom(0, 5, .5) = 0.9375, both ends capped.
    const auto c = ComputeQuantileConfidenceLimits(0.5, Sequence(5), 0.99, true);
    EXPECT_EQ(c.lower, 10);
    EXPECT_EQ(c.upper, 50);
    EXPECT_NEAR(c.achieved, 93.75, 1e-10);
    EXPECT_TRUE(c.lowerCapped);
    EXPECT_TRUE(c.upperCapped);
}

TEST(QuantileLimits, NormalApproximationAbove200) {
    // n = 201, median: lo = 100.5 - 1.959964 * sqrt(50.25) = 86.606, hi = 114.394.
    // C at hi - 1 and lo - 1 rounded: R 4.2: pbinom(113, 201, .5) - pbinom(86, 201, .5)
    const auto r = ComputeQuantileConfidenceLimits(0.5, Sequence(201), 0.95, false);
    EXPECT_EQ(r.lower, 870);
    EXPECT_EQ(r.upper, 1150);
    EXPECT_NEAR(r.achieved, 100 * (0.96679915684361872 - 0.024000733026916039), 1e-9);
    // n = 200 still searches exactly: its limits are order statistics from the exact table.
    const auto e = ComputeQuantileConfidenceLimits(0.5, Sequence(200), 0.95, false);
    EXPECT_EQ(e.error, 0);
    EXPECT_LT(e.lower, e.upper);
}

TEST(QuantileLimits, FaultsGiveMissingLimits) {
    const auto r =
        ComputeQuantileConfidenceLimits(0.5, Sequence(10), 1.0, false);  // GAUINV(0) faults
    EXPECT_NE(r.error, 0);
    EXPECT_EQ(r.lower, korvane::platform::runtime::MissingValue);
    EXPECT_EQ(r.estimate, 55);
    const auto bad =
        ComputeQuantileConfidenceLimits(1.5, Sequence(10), 0.95, false);  // BINO fault 1
    EXPECT_EQ(bad.error, 1);
    EXPECT_EQ(bad.upper, korvane::platform::runtime::MissingValue);
    EXPECT_EQ(ComputeQuantileConfidenceLimits(0.5, {}, 0.95, false).error, -1);
}

}  // namespace
