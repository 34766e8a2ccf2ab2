// poisson_rates_computation_test.cpp: exact Poisson limits and the comparison of two rates
// against R.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/poisson_rates_computation.h"

#include <gtest/gtest.h>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::counts {
namespace {

using platform::runtime::MissingValue;

TEST(PoissonRateExactLimits, AgainstR) {
    // R 4.x: qchisq(a/2, 2x)/2/t and qchisq(1 - a/2, 2x + 2)/2/t (poisson.test(5, 1) agrees).
    struct Case {
        double alpha, x, t, lower, upper;
    };
    const Case cases[] = {
        {0.05, 5, 1, 1.62348639011842, 11.66833207932267},
        {0.05, 5, 100, 0.0162348639011842, 0.1166833207932267},
        {0.05, 0, 1, 0, 3.68887945411394},
        {0.05, 1, 1, 0.0253178079842899, 5.5716433909388989},
        {0.10, 10, 2, 2.71270284854565, 8.48110961786095},
        {0.05, 2.5, 1, 0.415605806743331, 8.006382137314661},  // 5 and 7 degrees of freedom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        double lo = 0, up = 0;
        PoissonRateExactLimits(c.alpha, c.x, c.t, lo, up);
        EXPECT_NEAR(lo, c.lower, 1e-9 * (1 + c.lower));
        EXPECT_NEAR(up, c.upper, 1e-9 * c.upper);
    }
    double lo = 0, up = 0;
    PoissonRateExactLimits(0.05, -1, 1, lo, up);
    EXPECT_EQ(lo, MissingValue);
    EXPECT_EQ(up, MissingValue);
}

TEST(PoissonRateInterval, TimeAndLevel) {
    const PoissonRateInterval r = ComputePoissonRateInterval(5, -3, 0.95);
    EXPECT_TRUE(r.timeReplaced);
    EXPECT_EQ(r.time, 1);
    EXPECT_EQ(r.rate, 5);
    EXPECT_EQ(TypedConfidence(0), 0.95);
    EXPECT_EQ(TypedConfidence(100), 0.95);
    EXPECT_DOUBLE_EQ(TypedConfidence(90), 0.9);
}

TEST(CompareTwoRates, AgainstR) {
    // R 4.x: poisson.test(c(15, 10), c(1000, 2000)): ratio limits 1.26079954445702,
    // 7.46724021794036; the conditional chi-square (a - E)^2 / V = 8, pchisq upper 0.00467773498;
    // test-based difference limits 0.00307048087825161 to 0.01692951912174839.
    const TwoRatesResult r = CompareTwoRates(15, 10, 1000, 2000, 0.95, true);
    ASSERT_EQ(r.fault, 0);
    EXPECT_NEAR(r.ird, 0.01, 1e-15);
    EXPECT_NEAR(r.chi2, 8, 1e-12);
    EXPECT_NEAR(r.p, 0.00467773498104727, 1e-12);
    EXPECT_NEAR(r.diffLower, 0.00307048087825161, 1e-12);
    EXPECT_NEAR(r.diffUpper, 0.01692951912174839, 1e-12);
    EXPECT_NEAR(r.irr, 3, 1e-14);
    EXPECT_NEAR(r.irrLower, 1.26079954445702, 1e-9);
    EXPECT_NEAR(r.irrUpper, 7.46724021794036, 1e-9);
    EXPECT_EQ(r.exactCode, 0);
    EXPECT_NEAR(r.exact.Estimate, 3, 1e-6);

    // poisson.test(c(4, 0), c(100, 100)): lower 0.660124019360094, upper Inf;
    // poisson.test(c(0, 5), c(100, 100)): upper 1.09127910518255.
    const TwoRatesResult noB = CompareTwoRates(4, 0, 100, 100, 0.95, false);
    EXPECT_EQ(noB.irr, MissingValue);
    EXPECT_EQ(noB.irrUpper, MissingValue);
    EXPECT_NEAR(noB.irrLower, 0.660124019360094, 1e-9);
    const TwoRatesResult noA = CompareTwoRates(0, 5, 100, 100, 0.95, false);
    EXPECT_EQ(noA.irr, 0);
    EXPECT_EQ(noA.irrLower, 0);
    EXPECT_NEAR(noA.irrUpper, 1.09127910518255, 1e-9);
    const TwoRatesResult equal = CompareTwoRates(10, 10, 1000, 1000, 0.95, false);
    EXPECT_EQ(equal.diffLower, MissingValue);
}

TEST(CompareTwoRates, RefusedAndFailedExact) {
    struct Case {
        double a, b, pt1, pt2;
    };
    // No cases, a person-time not above 0, and a negative count with positive total.
    for (const Case& c :
         {Case{0, 0, 10, 10}, Case{1, 1, 0, 10}, Case{1, 1, 10, -1}, Case{-2, 5, 10, 10}}) {
        EXPECT_EQ(CompareTwoRates(c.a, c.b, c.pt1, c.pt2, 0.95, false).fault, kRatesInvalidInput);
    }
    // Over a million cases the service refuses (-1) and leaves its outputs at their start.
    const TwoRatesResult r = CompareTwoRates(600000, 600000, 1e6, 1e6, 0.95, true);
    EXPECT_NE(r.exactCode, 0);
    EXPECT_EQ(r.exact.Estimate, MissingValue);
    EXPECT_EQ(r.exact.ExactTwoSidedP, MissingValue);
    EXPECT_EQ(r.exact.MidPLower, MissingValue);
}

}  // namespace
}  // namespace korvane::analyses::counts
