// poisson_interval_test.cpp: exact Poisson limits of a mean count against R, and the faults.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analyses/describe/poisson_interval_computation.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::describe {
namespace {

using platform::runtime::MissingValue;

// 1-based: m observations whose total is sum (the whole total in the first, zeros after).
std::vector<double> CountsWithTotal(double sum, int32_t m) {
    std::vector<double> v(static_cast<std::size_t>(m) + 1, 0.0);
    v[1] = sum;
    return v;
}

// R 4.2: a <- (100 - c) * 0.005; qchisq(a, 2 * x) / 2 / m and qchisq(1 - a, 2 * x + 2) / 2 / m,
// which poisson.test(x, m, conf.level = c / 100)$conf.int also gives (20 over 6 at 95 %:
// 2.0360865975673241, 5.1480629837790994). PPCHI2 claims 4e-14 relative up to 2000 degrees of
// freedom and about 5 decimals above (a Wilson-Hilferty inversion): the row of 1234 counts
// (2468 and 2470 df) is held to 5e-6 relative for that reason.
TEST(PoissonInterval, LimitsAgreeWithR) {
    struct Row {
        double sum;
        int32_t m;
        double c, mean, lower, upper;
        double tol = 1e-12;
    };
    const Row rows[] = {
        {20, 6, 95, 3.3333333333333335, 2.0360865975673237, 5.1480629837790994},
        {20, 6, 90, 3.3333333333333335, 2.2091085997244253, 4.843669806739002},
        {1234, 50, 99, 24.68, 22.907885594920767, 26.547972977493465, 5e-6},
        {7, 3, 97.26, 2.3333333333333335, 0.82742432987348435, 5.1564840984341211},
        {2.5, 4, 95, 0.625, 0.10390145168583281, 2.0015955343286653},  // fractional counts
    };
    for (const Row& r : rows) {
        const PoissonLimits l = PoissonExactLimits(CountsWithTotal(r.sum, r.m), r.m, r.c);
        EXPECT_EQ(l.fault, 0) << r.sum;
        EXPECT_NEAR(l.mean, r.mean, 1e-15 * r.mean) << r.sum;
        EXPECT_NEAR(l.lower, r.lower, r.tol * r.lower) << r.sum;
        EXPECT_NEAR(l.upper, r.upper, r.tol * r.upper) << r.sum;
    }
}

TEST(PoissonInterval, ClosedFormsForTotalsOfZeroAndAboutOne) {
    // R 4.2: -log(0.975) / 5 and qchisq(0.975, 4) / 2 / 5 for a total of 1 over 5.
    PoissonLimits l = PoissonExactLimits({0, 0, 0, 1, 0, 0}, 5, 95);
    EXPECT_EQ(l.fault, 0);
    EXPECT_NEAR(l.lower, 0.0050635615968579791, 1e-17);
    EXPECT_NEAR(l.upper, 1.1143286781877797, 1e-13);
    // A total of 1.05 takes the 2-df lower limit too. R 4.2: -log(0.975) / 3.
    l = PoissonExactLimits({0, 0.5, 0.55, 0}, 3, 95);
    EXPECT_NEAR(l.lower, 0.0084392693280966324, 1e-17);
    EXPECT_NEAR(l.upper, 1.8860401620354488, 1e-13);  // qchisq(0.975, 4.1) / 2 / 3
    // All zero: lower 0, upper -ln(a) / m. R 4.2: -log(0.025) / 4.
    l = PoissonExactLimits({0, 0, 0, 0, 0}, 4, 95);
    EXPECT_EQ(l.lower, 0.0);
    EXPECT_NEAR(l.upper, 0.92221986352848406, 1e-15);
    EXPECT_EQ(l.mean, 0.0);
}

TEST(PoissonInterval, OneSidedLevelIsTheMatchingTwoSidedOne) {
    EXPECT_DOUBLE_EQ(PoissonLevelUsed(95, true), 90.0);
    EXPECT_DOUBLE_EQ(PoissonLevelUsed(95, false), 95.0);
    const std::vector<double> v = CountsWithTotal(20, 6);
    const PoissonLimits one = PoissonExactLimits(v, 6, PoissonLevelUsed(95, true));
    const PoissonLimits two = PoissonExactLimits(v, 6, 90);
    EXPECT_EQ(one.lower, two.lower);
    EXPECT_EQ(one.upper, two.upper);
}

TEST(PoissonInterval, Faults) {
    // No values.
    PoissonLimits l = PoissonExactLimits({0}, 0, 95);
    EXPECT_EQ(l.fault, kPoissonNoValues);
    EXPECT_EQ(l.mean, MissingValue);
    // A count beyond the array is refused, not read past its end.
    EXPECT_EQ(PoissonExactLimits({0, 1, 2}, 5, 95).fault, kPoissonNoValues);
    // A negative value: nothing is computed.
    l = PoissonExactLimits({0, 3, -1, 4}, 3, 95);
    EXPECT_EQ(l.fault, kPoissonNegative);
    EXPECT_EQ(l.mean, MissingValue);
    EXPECT_EQ(l.lower, MissingValue);
    // A level outside (0, 100), as a one-sided 50 % gives: the mean stays, no limits.
    for (double c : {0.0, 100.0, PoissonLevelUsed(50, true), -5.0}) {
        l = PoissonExactLimits({0, 3, 4}, 2, c);
        EXPECT_EQ(l.fault, kPoissonBadLevel) << c;
        EXPECT_DOUBLE_EQ(l.mean, 3.5) << c;
        EXPECT_EQ(l.lower, MissingValue) << c;
        EXPECT_EQ(l.upper, MissingValue) << c;
    }
}

TEST(PoissonInterval, ColumnSkipsMissingCellsAndFlagsItsValues) {
    PoissonColumn c = CollectPoissonColumn({0, 2, MissingValue, 3, 0}, 4);
    EXPECT_EQ(c.m, 3);
    EXPECT_EQ(c.values, (std::vector<double>{0, 2, 3, 0}));
    EXPECT_FALSE(c.negative);
    EXPECT_FALSE(c.fractional);
    c = CollectPoissonColumn({0, 2.5, -1, 3}, 3);
    EXPECT_TRUE(c.negative);
    EXPECT_TRUE(c.fractional);
    c = CollectPoissonColumn({0, -2.0}, 1);
    EXPECT_TRUE(c.negative);
    EXPECT_FALSE(c.fractional);                          // -2 is whole
    EXPECT_EQ(CollectPoissonColumn({0, 1, 2}, 9).m, 2);  // rows past the column are not read
}

}  // namespace
}  // namespace korvane::analyses::describe
