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

// A walk whose start (1.1 times away from the estimate) already lies beyond the crossing cannot
// place the limit: Woolf's limits stand in, exp(ln OR -/+ z sqrt(sum 1 / cell)) (R 4.2, that
// formula with qnorm(0.975)), where the walk's start would have been the limit.
TEST(CornfieldLimits, StandInLimitsOfLargeTables) {
    struct Case {
        StratumCells cells;
        StandInLimits method;
        double lower, upper;
    };
    const Case cases[] = {
        {{3e11, 2e11, 7e11, 8e11}, StandInLimits::Woolf, 1.71427456463896, 1.71429686400498},
        // Cornfield's crossings here (R 4.2, uniroot) are 1.52158950773876 and 1.59938011366334.
        {{30000, 20000, 25000, 26000}, StandInLimits::Woolf, 1.5215892550963, 1.59938037932976},
        {{10, 5, 20, 25}, StandInLimits::Cornfield, 0.759026467874828, 8.158140906747413},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells.a);
        double estimate = 0, lower = 0, upper = 0;
        const StandInLimits method =
            ComputeStandInOddsRatioLimits(0.95, 1.959963984540054, c.cells, estimate, lower, upper);
        EXPECT_EQ(method, c.method);
        EXPECT_DOUBLE_EQ(estimate, c.cells.a * c.cells.d / (c.cells.b * c.cells.c));
        // Cornfield's limits lie within one 0.1 % step beyond the crossing, Woolf's are exact.
        const double tolerance = method == StandInLimits::Cornfield ? 1e-3 : 1e-12;
        EXPECT_NEAR(lower / c.lower, 1, tolerance);
        EXPECT_NEAR(upper / c.upper, 1, tolerance);
        EXPECT_EQ(ComputeCornfieldLimits(0.95, c.cells, estimate, lower, upper),
                  method == StandInLimits::Cornfield);
    }
    EXPECT_EQ(StandInLimitsNote(StandInLimits::Cornfield), " * [Cornfield limits]");
    EXPECT_EQ(StandInLimitsNote(StandInLimits::Woolf), " * [Woolf limits]");

    // An empty treated group: no walk reaches, and the corrected cells' limits hold the
    // corrected estimate.
    double estimate = 0, lower = 0, upper = 0;
    EXPECT_EQ(ComputeStandInOddsRatioLimits(0.95, 1.959963984540054, {0, 5, 0, 30}, estimate, lower,
                                            upper),
              StandInLimits::Woolf);
    EXPECT_DOUBLE_EQ(estimate, 0.5 * 30.5 / (5.5 * 0.5));
    EXPECT_LT(lower, estimate);
    EXPECT_GT(upper, estimate);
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
