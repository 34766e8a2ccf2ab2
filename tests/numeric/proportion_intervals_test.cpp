// proportion_intervals_test.cpp: exact binomial, difference and ratio intervals.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/proportion_intervals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "platform/runtime/locale_provider.h"
#include "platform/runtime/missing_value.h"
#include "tests/support/ratio_limit_cases.h"
#include "tests/support/test_values.h"

namespace {

using namespace korvane::numeric;
namespace rt = korvane::platform::runtime;
using rt::MissingValue;

using korvane::testing::kZ95;

TEST(ExactBinomialCI, ClopperPearsonAndNotes) {
    rt::ScopedLocaleProvider locale(rt::PointDecimalSymbols());
    double lo = 0, hi = 0;
    QString note = "x";
    // R 4.2: qbeta(0.025, 3, 8), qbeta(0.975, 4, 7)
    ExactBinomialCI(3, 10, lo, hi, 0.95, note);
    EXPECT_NEAR(lo, 0.066739511177734467, 1e-9);
    EXPECT_NEAR(hi, 0.652452850059997314, 1e-9);
    EXPECT_TRUE(note.isEmpty());
    // R 4.2: 1 - 0.025^(1/10)
    ExactBinomialCI(0, 10, lo, hi, 0.95, note);
    EXPECT_EQ(lo, 0);
    EXPECT_NEAR(hi, 0.30849710781876083, 1e-9);
    EXPECT_EQ(note, " [97.5% one-sided CI]");
    ExactBinomialCI(10, 10, lo, hi, 0.95, note);
    EXPECT_EQ(hi, 1);
    EXPECT_NEAR(lo, 0.69150289218123917, 1e-9);
    EXPECT_EQ(note, " [97.5% one-sided CI]");
}

TEST(DifferenceOfProportionsCI, MiettinenNurminenLimits) {
    // Independent computation in R 4.2: restricted MLE by optimize() of the log likelihood
    // under p1 - p2 = d, limits by uniroot() on (dhat - d)^2 = z^2 V(d) N/(N - 1).
    struct Row {
        int32_t r1, n1, r2, n2;
        double lower, upper;
    } rows[] = {{7, 20, 3, 25, -0.0177395874091386, 0.4740561698273590},
                {0, 10, 4, 12, -0.615109343660320, -0.002985217992943}};
    for (const auto& r : rows) {
        double lo = 0, hi = 0;
        DifferenceOfProportionsCI(r.r1, r.n1, r.r2, r.n2, lo, hi, kZ95, 95);
        EXPECT_NEAR(lo, r.lower, 1e-7) << r.r1;  // R's optimize() tolerance bounds the reference
        EXPECT_NEAR(hi, r.upper, 1e-7) << r.r1;
    }
    double lo = 0, hi = 0;
    DifferenceOfProportionsCI(0, 10, 10, 10, lo, hi, kZ95, 95);
    EXPECT_EQ(lo, -1);
    EXPECT_LT(hi, 0);
    EXPECT_GT(hi, -1);
    DifferenceOfProportionsCI(1, 0, 2, 10, lo, hi, kZ95, 95);
    EXPECT_EQ(lo, MissingValue);
    EXPECT_EQ(hi, MissingValue);
}

TEST(DifferenceOfProportionsCI, RestrictedFitWithZeroCounts) {
    double m = 0;
    ASSERT_TRUE(RestrictedMleForDifference(0, 10, 0, 10, -0.2, m));
    EXPECT_NEAR(m, 0.1, 1e-12);  // p1 = 0, p2 = 0.2
    EXPECT_FALSE(RestrictedMleForDifference(3, 10, 4, 10, 1.5, m));
}

TEST(RatioOfProportionsCI, ScoreLimits) {
    // Independent computation in R 4.2: restricted MLE by optimize(), limits by uniroot() on the
    // score statistic (x2 - p2 n2)/q2/sqrt(w) = -+z.
    double lo = 0, hi = 0;
    RatioOfProportionsCI(10, 15, 40, 30, kZ95, lo, hi);
    EXPECT_NEAR(lo, 1.06476314401394, 1e-6);  // the search stops below an error of 1e-7
    EXPECT_NEAR(hi, 3.83114331262851, 1e-6);
    RatioOfProportionsCI(0, 0, 10, 10, kZ95, lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, InfinityCode);
    RatioOfProportionsCI(0, 4, 10, 10, kZ95, lo, hi);
    EXPECT_EQ(hi, InfinityCode);
    // Both proportions 1 (here 40/40 and 30/30) carry information: the score statistic is
    // n2 (1 - t)/t below 1 and n1 (t - 1) above it, so the limits are 30/(30 + z^2) and
    // (40 + z^2)/40; uniroot over the restricted likelihood in R 4.2 gives 0.88648664 and
    // 1.09603644 (its optimize() tolerance).
    RatioOfProportionsCI(40, 30, 40, 30, kZ95, lo, hi);
    EXPECT_NEAR(lo, 0.886486606826031, 1e-12);
    EXPECT_NEAR(hi, 1.09603647051735, 1e-12);
}

// Every ratio limit printed beside an estimate is Koopman's of the counts the estimate comes
// from; a group with every subject an event once had its total raised by 0.5, which gave the
// limits of x/(n + 0.5): 20/20 against 10/20 printed 1.361759 to 3.269986.
TEST(RatioOfProportionsCI, KoopmanLimitsOfTheCountsAsTheyStand) {
    for (const korvane::testing::RatioLimitCase& c : korvane::testing::kRatioLimitCases) {
        SCOPED_TRACE(c.what);
        double lo = 0, hi = 0;
        RatioOfProportionsCI(c.x1, c.x2, c.n1, c.n2, kZ95, lo, hi);
        EXPECT_PRED2(korvane::testing::LimitMatches, lo, c.lower);
        EXPECT_PRED2(korvane::testing::LimitMatches, hi, c.upper);
        RatioOfProportionsCI(c.x1 + 0.5, c.x2 + 0.5, c.n1 + 1, c.n2 + 1, kZ95, lo, hi);
        EXPECT_PRED2(korvane::testing::LimitMatches, lo, c.correctedLower);
        EXPECT_PRED2(korvane::testing::LimitMatches, hi, c.correctedUpper);
    }
    // No group, or a count outside its group: no limits.
    for (const auto& [x1, x2, n1, n2] :
         {std::array{0.0, 1.0, 0.0, 5.0}, {2.0, 6.0, 4.0, 5.0}, {-1.0, 2.0, 4.0, 5.0}}) {
        double lo = 0, hi = 0;
        RatioOfProportionsCI(x1, x2, n1, n2, kZ95, lo, hi);
        EXPECT_EQ(lo, MissingValue);
        EXPECT_EQ(hi, MissingValue);
    }
}

}  // namespace
