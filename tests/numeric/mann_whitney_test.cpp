// mann_whitney_test.cpp: U, its normal score, rank sum and tie term.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/mann_whitney.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/runtime/missing_value.h"

namespace {

using namespace korvane::numeric;

// The first n1 values of x form one sample and the rest the other. U is R1 - n1 (n1 + 1) / 2, T
// sums (t^3 - t) / 12 over groups of t ties, and z is (U - n1 n2 / 2) / sigma without continuity
// correction: the first row gives 6 - 6 = 0, then (0 - 3) / sqrt 3.
TEST(MannWhitney, StatisticTable) {
    struct Row {
        std::vector<double> x;
        int32_t n1;
        double U, R1, T, z;
    } rows[] = {
        {{1, 2, 3, 4, 5}, 3, 0, 6, 0, -std::sqrt(3.0)},
        {{5, 6, 1, 2, 3}, 2, 6, 9, 0, 3 / std::sqrt(3.0)},
        // Ties: sigma^2 = (64 - 4 - 6) * 4 / (12 * 4 * 3) = 1.5
        {{1, 2, 2, 3}, 2, 0.5, 3.5, 0.5, -1.5 / std::sqrt(1.5)},
        // R 4.2: wilcox.test(c(1.1, 3.4, 2.2, 8), c(0.5, 2.2, 9, 4, 7))$statistic = 8.5
        {{1.1, 3.4, 2.2, 8, 0.5, 2.2, 9, 4, 7},
         4,
         8.5,
         18.5,
         0.5,
         (8.5 - 10) / std::sqrt((729 - 9 - 6) * 20 / (12.0 * 9 * 8))},
    };
    for (const auto& r : rows) {
        const auto m = ComputeMannWhitneyU(r.x, r.n1);
        ASSERT_FALSE(m.error);
        EXPECT_DOUBLE_EQ(m.U, r.U);
        EXPECT_DOUBLE_EQ(m.R1, r.R1);
        EXPECT_DOUBLE_EQ(m.T, r.T);
        EXPECT_NEAR(m.z, r.z, 1e-14);
    }
    // The two 2s hold places 2 and 3 and share their mean, 2.5.
    EXPECT_EQ(ComputeMannWhitneyU({1, 2, 2, 3}, 2).ranks, (std::vector<double>{1, 2.5, 2.5, 4}));
}

TEST(MannWhitney, UnusableSizesAndAllTied) {
    // Either sample being empty is an error: here the second, the first, then the second again.
    EXPECT_TRUE(ComputeMannWhitneyU({1}, 1).error);
    EXPECT_TRUE(ComputeMannWhitneyU({1, 2}, 0).error);
    EXPECT_TRUE(ComputeMannWhitneyU({1, 2}, 2).error);
    // One group of three ties makes sigma^2 = (27 - 3 - 24) * 2 / (12 * 3 * 2) = 0, so z has no
    // value though the sizes are usable.
    const auto tied = ComputeMannWhitneyU({4, 4, 4}, 1);
    EXPECT_FALSE(tied.error);
    EXPECT_EQ(tied.z, korvane::platform::runtime::MissingValue);
}

}  // namespace
