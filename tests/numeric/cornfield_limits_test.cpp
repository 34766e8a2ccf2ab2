// cornfield_limits_test.cpp: Cornfield limits of one odds ratio.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/cornfield_limits.h"

#include <gtest/gtest.h>

#include <cmath>

#include "numeric/proportion_intervals.h"
#include "platform/runtime/missing_value.h"

namespace {

using namespace korvane::numeric;
using korvane::platform::runtime::MissingValue;

// The walk stops at the first step beyond the crossing: within 0.1 % of it, on the far side
// from the estimate. Crossings from R 4.2 (uniroot of the same statistic = qchisq(0.95, 1)).
TEST(CornfieldLimits, LimitsLieJustBeyondTheCrossing) {
    double estimate = 0, lower = 0, upper = 0;
    ComputeCornfieldLimits(0.95, {10, 5, 20, 25}, estimate, lower, upper);
    EXPECT_DOUBLE_EQ(estimate, 2.5);
    EXPECT_LE(lower, 0.759026467874828);
    EXPECT_GT(lower * 1.001, 0.759026467874828);
    EXPECT_GE(upper, 8.158140906747413);
    EXPECT_LT(upper / 1.001, 8.158140906747413);

    // a = 0: the estimate stays the uncorrected 0 (b c = 50) and only the upper limit is walked.
    ComputeCornfieldLimits(0.95, {0, 5, 10, 15}, estimate, lower, upper);
    EXPECT_EQ(estimate, 0);
    EXPECT_EQ(lower, 0);
    EXPECT_GE(upper, 1.3254590609153);
    EXPECT_LT(upper / 1.001, 1.3254590609153);

    // b = 0: the estimate from corrected cells, the lower limit walked down from 100 nt.
    ComputeCornfieldLimits(0.95, {5, 0, 10, 15}, estimate, lower, upper);
    EXPECT_DOUBLE_EQ(estimate, 5.5 * 15.5 / (0.5 * 10.5));
    EXPECT_EQ(upper, InfinityCode);
    EXPECT_LE(lower, 1.6900798557152);
    EXPECT_GT(lower * 1.001, 1.6900798557152);

    // No information.
    ComputeCornfieldLimits(0.95, {0, 0, 10, 12}, estimate, lower, upper);
    EXPECT_DOUBLE_EQ(estimate, 0.5 * 12.5 / (0.5 * 10.5));
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, InfinityCode);
}

TEST(CornfieldLimits, WalkEdges) {
    // A start already beyond the crossing is returned after one evaluation.
    double start = 100;
    EXPECT_EQ(SearchCornfieldLimit(10, 30, 5, 30, 0.95, start, 1), 100);
    EXPECT_DOUBLE_EQ(start, 100 * 1.001);
    // An empty treated group never reaches the critical value.
    start = 1.5;
    EXPECT_EQ(SearchCornfieldLimit(0, 0, 5, 30, 0.95, start, 1), MissingValue);
    // A confidence the chi-square quantile refuses.
    start = 1.5;
    EXPECT_EQ(SearchCornfieldLimit(10, 30, 5, 30, 1.5, start, 1), 0);
    EXPECT_EQ(start, MissingValue);
}

}  // namespace
