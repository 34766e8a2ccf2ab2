// power_functions_test.cpp: power and sample-size functions against R.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/power_functions.h"

#include <gtest/gtest.h>

#include "platform/runtime/missing_value.h"

namespace {

using namespace korvane::numeric;
using korvane::platform::runtime::MissingValue;

// Reference values: the same formulas evaluated in R 4.2 with pnorm, qnorm, pt and qt
// (script: shifted central t, Fisher z with Hotelling's corrections, uniroot for the
// continuity-corrected two-proportion power). TFROMP is accurate to about 1e-10 here.
TEST(PowerFunctions, MatchIndependentEvaluation) {
    EXPECT_NEAR(FisherZ(0.5), 0.54930614433405489, 1e-15);  // R 4.2: atanh(0.5)
    EXPECT_EQ(FisherZ(1), MissingValue);
    EXPECT_EQ(HotellingZ(1, 10), MissingValue);
    EXPECT_NEAR(CorrelationPower(0.5, 0, 30, 0.05), 0.8038331286193363, 1e-12);
    EXPECT_NEAR(PowerPairedT(0.05, 1, 2, 20), 0.5562999981779604, 1e-9);
    EXPECT_NEAR(PowerPairedT(0.05, 0, 2, 20), 0.05, 1e-9);  // no difference: the size of the test
    EXPECT_NEAR(PowerUnpairedT(0.05, 1, 2, 20, 1.5), 0.3911237266117866, 1e-9);
    EXPECT_NEAR(PowerUnpairedTUnequalVar(0.05, 1, 15, 20, 2, 3), 0.1996303000923575, 1e-9);
    bool exact = false;
    EXPECT_NEAR(PowerTwoProportions(0.05, 10, 20, 50, 50, exact), 0.5900722054656713, 1e-12);
    exact = true;
    const double corrected = PowerTwoProportions(0.05, 10, 20, 50, 50, exact);
    EXPECT_TRUE(exact);
    EXPECT_NEAR(corrected, 0.5016339570875664, 2e-6);  // bisection tolerance 2e-6 * min(pB, 1 - pB)
    double p1 = 0;
    int32_t fault = 9;
    MatchedCaseExposureProbability(0.3, 2, 0.2, p1, fault);
    EXPECT_NEAR(p1, 0.4266690550572406, 1e-14);
    EXPECT_EQ(fault, 0);
}

TEST(PowerFunctions, FailuresAndEdges) {
    EXPECT_EQ(PowerPairedT(0.05, 1, 0, 20), MissingValue);
    EXPECT_EQ(PowerUnpairedT(0.05, 1, 0, 20, 1), MissingValue);
    EXPECT_EQ(PowerUnpairedTUnequalVar(0.05, 1, 1, 20, 2, 3),
              MissingValue);  // no df for a group of one
    bool exact = true;
    EXPECT_EQ(PowerTwoProportions(0.05, 1, 1, 10, 0, exact), MissingValue);
    // Equal proportions: no sign change of the shortfall, the flag comes back false.
    exact = true;
    const double normal = PowerTwoProportions(0.05, 10, 10, 50, 50, exact);
    EXPECT_FALSE(exact);
    bool plain = false;
    EXPECT_EQ(normal, PowerTwoProportions(0.05, 10, 10, 50, 50, plain));
    double p1 = 0;
    int32_t fault = 9;
    MatchedCaseExposureProbability(0.3, 1, 0, p1, fault);
    EXPECT_NEAR(p1, 0.3, 1e-15);
    EXPECT_EQ(fault, 0);
}

}  // namespace
