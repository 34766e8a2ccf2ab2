// power_functions_test.cpp: power and sample-size functions against R.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/power_functions.h"

#include <gtest/gtest.h>

#include "platform/runtime/missing_value.h"

namespace {

using namespace korvane::numeric;
using korvane::platform::runtime::MissingValue;

// Reference values: the same formulas evaluated in R 4.2 with pnorm, qnorm, pt and qt
// (script: Fisher z with Hotelling's corrections, uniroot for the continuity-corrected
// two-proportion power).
TEST(PowerFunctions, MatchIndependentEvaluation) {
    EXPECT_NEAR(FisherZ(0.5), 0.54930614433405489, 1e-15);  // R 4.2: atanh(0.5)
    EXPECT_EQ(FisherZ(1), MissingValue);
    // A small r kept its first digits only through (1 + r) / (1 - r); R 4.2: atanh(1e-10).
    EXPECT_DOUBLE_EQ(FisherZ(1e-10), 1.0000000000000000e-10);
    EXPECT_EQ(HotellingZ(1, 10), MissingValue);
    EXPECT_NEAR(CorrelationPower(0.5, 0, 30, 0.05), 0.8038331286193363, 1e-12);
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

// The t-test powers are those of the non-central t, both tails of the two-sided test.
// R 4.2.2: power.t.test(..., strict = TRUE)$power, and for unequal sizes or the Welch degrees
// of freedom: q <- qt(alpha/2, df, lower.tail = FALSE);
//   pt(q, df, ncp, lower.tail = FALSE) + pt(-q, df, ncp).
TEST(PowerFunctions, TPowersAreThoseOfTheNoncentralT) {
    struct Row {
        const char* call;
        double got, expected;
    };
    const Row rows[] = {
        {"power.t.test(n = 20, delta = 1, sd = 2, type = \"one.sample\")",
         PowerPairedT(0.05, 1, 2, 20), 0.56450441843908394},
        {"the same for delta = -1", PowerPairedT(0.05, -1, 2, 20), 0.56450441843908394},
        {"no difference: the size of the test", PowerPairedT(0.05, 0, 2, 20), 0.05},
        {"power.t.test(n = 20, delta = 1, sd = 2)", PowerUnpairedT(0.05, 1, 2, 20, 1),
         0.33793902892509031},
        {"n 20 and 30: df 48, ncp = 1/(2 sqrt(1/20 + 1/30))", PowerUnpairedT(0.05, 1, 2, 20, 1.5),
         0.39656999440916862},
        {"Welch df 32.6366, ncp 1/sqrt(v)", PowerUnpairedTUnequalVar(0.05, 1, 15, 20, 2, 3),
         0.20897363059157958},
        // Regression: one tail of a shifted central t read 3.2 % for this, below the level.
        {"Welch, ncp 0.1/sqrt(v)", PowerUnpairedTUnequalVar(0.05, 0.1, 15, 20, 2, 3),
         0.051508172762367854},
        // Regression: the shifted central t read 8.48 % for x <- c(5.1, 6.3, 7.2), mu 5.
        {"power.t.test(n = 3, delta = 1.2, sd = sd(x), type = \"one.sample\")",
         PowerPairedT(0.05, 1.2000000000000002, 1.0535653752852741, 3), 0.21417646671372415},
    };
    for (const Row& r : rows) EXPECT_NEAR(r.got, r.expected, 1e-10) << r.call;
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
