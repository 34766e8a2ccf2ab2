// influence_computation_test.cpp: leverages and residual diagnostics against R's
// lm.influence measures.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/influence_computation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/analyses/regression/stackloss_test_support.h"

namespace korvane::analyses::regression {
namespace {

using testing::StackLossFit;

TEST(Influence, StackLossAgainstLmInfluence) {
    const LinearModelFit fit = StackLossFit();
    ASSERT_EQ(fit.FitFault, 0);
    const InfluenceStatistics s = ComputeInfluence(fit, 0.05);
    // R 4.x, m <- lm(stack.loss ~ ., stackloss): hatvalues(m), rstandard(m), rstudent(m),
    // cooks.distance(m), dffits(m), predict(m, se.fit = TRUE)$se.fit, rows 1, 4, 17, 21.
    struct Row {
        size_t i;
        double h, r, t, d, dfit, sd;
    };
    const Row rows[] = {
        {0, 0.301555468936, 1.193339287868, 1.209474673918, 0.153710372368, 0.794720512644,
         1.78106301586},
        {3, 0.128505243081, 1.881816022003, 2.051797481100, 0.130542041799, 0.787884445590,
         1.16266903098},
        {16, 0.412123497858, -0.611210404123, -0.599585790516, 0.065473078394, -0.502021098754,
         2.08213732518},
        {20, 0.284533462725, -2.638219981164, -3.330493319328, 0.691999916340, -2.100296352900,
         1.73006474229},
    };
    for (const Row& r : rows) {
        EXPECT_NEAR(s.leverage[r.i], r.h, 1e-10) << r.i;
        EXPECT_NEAR(s.studentised[r.i], r.r, 1e-9) << r.i;
        EXPECT_NEAR(s.jackknife[r.i], r.t, 1e-9) << r.i;
        EXPECT_NEAR(s.cook[r.i], r.d, 1e-9) << r.i;
        EXPECT_NEAR(s.dfit[r.i], r.dfit, 1e-9) << r.i;
        EXPECT_NEAR(s.fittedSd[r.i], r.sd, 1e-9) << r.i;
    }
    // R: qt(0.025, 17, lower = FALSE), qt(0.025, 16, lower = FALSE), qf(0.05, 4, 17, lower = FALSE)
    EXPECT_NEAR(s.studentisedCut, 2.10981557783, 1e-8);
    EXPECT_NEAR(s.jackknifeCut, 2.11990529922, 1e-8);
    EXPECT_NEAR(s.cookCut, 2.96470811004, 1e-8);
    EXPECT_NEAR(s.leverageCut, 12.0 / 21, 1e-15);
    EXPECT_NEAR(s.dfitCut, 2 * std::sqrt(4.0 / 21), 1e-15);
}

// A point that alone fixes a coefficient has leverage 1: its statistics are undefined.
TEST(Influence, LeverageOneIsMissing) {
    LinearModelInput in;
    in.columns = {{0, 1, 2, 3, 4}, {0, 1, 1, 1, 1}, {0, 0, 0, 0, 1}, {0, 1, 2, 3, 3}};
    in.titles = {"y", "y", "d", "x"};
    in.rowCount = 4;
    int32_t dropped = 0;
    LinearModelFit fit = PrepareLinearModelData(in, dropped);
    FitLinearModel(fit);
    ASSERT_EQ(fit.FitFault, 0);
    const InfluenceStatistics s = ComputeInfluence(fit, 0.05);
    EXPECT_NEAR(s.leverage[3], 1, 1e-12);
    EXPECT_EQ(s.studentised[3], MissingValue);
    EXPECT_EQ(s.cook[3], MissingValue);
    EXPECT_EQ(s.dfit[3], MissingValue);
}

}  // namespace
}  // namespace korvane::analyses::regression
