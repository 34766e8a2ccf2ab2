// counts_computation_test.cpp: the statistics of the typed tests against R.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/counts/chi_square_computation.h"
#include "analyses/counts/exact_tests_computation.h"
#include "analyses/counts/prospective_risk_computation.h"
#include "analyses/counts/shared_work_table_computation.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::counts {
namespace {

TEST(TwoByTwoChiSquareComputation, AgreesWithChisqTest) {
    const TwoByTwoChiSquare t = ComputeTwoByTwoChiSquare(10, 20, 30, 40);
    ASSERT_EQ(t.fault, 0);
    EXPECT_NEAR(t.chi, 0.793650793650794, 1e-13);    // R 4.x: chisq.test(correct = FALSE)
    EXPECT_NEAR(t.yates, 0.446428571428571, 1e-13);  // R 4.x: chisq.test()
    EXPECT_DOUBLE_EQ(t.ea, 12);
    EXPECT_DOUBLE_EQ(t.ed, 42);
    EXPECT_LT(t.phi, 0);
    EXPECT_FALSE(t.small);
    // N below 20, an expected count below 5, and the refused tables.
    EXPECT_TRUE(ComputeTwoByTwoChiSquare(3, 4, 5, 6).small);
    EXPECT_TRUE(ComputeTwoByTwoChiSquare(1, 4, 30, 40).small);
    for (auto cells : {std::array<double, 4>{0, 0, 3, 4}, {-1, 5, 6, 7}, {0, 0, 0, 0}})
        EXPECT_EQ(ComputeTwoByTwoChiSquare(cells[0], cells[1], cells[2], cells[3]).fault,
                  kInvalidTable);
}

TEST(TwoByTwoChiSquareComputation, YatesFloorsAtZero) {
    const TwoByTwoChiSquare t = ComputeTwoByTwoChiSquare(10, 10, 10, 11);  // |D| < N / 2
    EXPECT_EQ(t.yates, 0);
}

TEST(TwoByKChiSquareComputation, TrendAgreesWithPropTrendTest) {
    const std::vector<TwoByKRow> rows = {{10, 90, 1}, {20, 80, 2}, {30, 70, 3}};
    const TwoByKChiSquare t = ComputeTwoByKChiSquare(rows, true);
    EXPECT_NEAR(t.chi, 12.5, 1e-12);       // R 4.x: chisq.test(cbind(s, n - s))
    EXPECT_NEAR(t.chiTrend, 12.5, 1e-12);  // R 4.x: prop.trend.test(c(10,20,30), rep(100,3))
    EXPECT_NEAR(t.z, 3.535533905932738, 1e-12);
    EXPECT_NEAR(t.chiDeparture, 0, 1e-12);
    EXPECT_EQ(t.smallExpected, 0);
    std::vector<TwoByKRow> scored = rows;
    scored[2].x = 4;
    const TwoByKChiSquare s = ComputeTwoByKChiSquare(scored, true);
    // R 4.x: prop.trend.test(c(10,20,30), rep(100,3), score = c(1,2,4))
    EXPECT_NEAR(s.chiTrend, 12.0535714285714, 1e-11);
    EXPECT_NEAR(s.chiDeparture, 0.446428571428571, 1e-11);
    EXPECT_NEAR(s.z, 3.471825374147068, 1e-11);
}

TEST(TwoByKChiSquareComputation, CalendarYearScoresAndOffsetsKeepTheTrend) {
    // R 4.2: prop.trend.test(r, n, score = c(1990, 1995, 2000, 2005, 2010)) = 13.0811928526017
    // and prop.test(r, n) = 13.6209448135158, r = c(15, 10, 8, 5, 3), n = c(40, 41, 39, 42, 40).
    // prop.trend.test gives NA with the scores plus 1e9; the scores are taken about their mean
    // here, so any common offset leaves the statistic.
    const double r[] = {15, 10, 8, 5, 3}, n[] = {40, 41, 39, 42, 40};
    for (const double offset : {0.0, 1e6, 1e9, 1e12}) {
        SCOPED_TRACE(offset);
        std::vector<TwoByKRow> rows;
        for (int i = 0; i < 5; ++i) rows.push_back({r[i], n[i] - r[i], offset + 1990 + 5 * i});
        const TwoByKChiSquare t = ComputeTwoByKChiSquare(rows, true);
        EXPECT_FALSE(t.arithmeticFault);
        EXPECT_NEAR(t.chi, 13.6209448135158, 1e-12);
        EXPECT_NEAR(t.chiTrend, 13.0811928526017, 1e-11);
        EXPECT_LT(t.z, 0);  // fewer successes as the years pass
        EXPECT_NEAR(t.chiDeparture, 13.6209448135158 - 13.0811928526017, 1e-11);
    }
}

TEST(TwoByKChiSquareComputation, RefusesEmptyOrNegativeRowsAndFlagsUndefinedStatistics) {
    EXPECT_EQ(ComputeTwoByKChiSquare({{1, 2, 1}, {0, 0, 2}, {3, 4, 3}}, false).invalidRow, 2);
    EXPECT_EQ(ComputeTwoByKChiSquare({{1, 2, 1}, {-3, 4, 2}}, false).invalidRow, 2);
    const TwoByKChiSquare noSuccess = ComputeTwoByKChiSquare({{0, 2, 1}, {0, 4, 2}}, false);
    EXPECT_TRUE(noSuccess.arithmeticFault);
    EXPECT_EQ(noSuccess.chi, MissingValue);
    EXPECT_TRUE(ComputeTwoByKChiSquare({{2, 1, 5}, {1, 4, 5}}, true).arithmeticFault);
    EXPECT_EQ(ComputeTwoByKChiSquare({{2, 1, 1}, {30, 40, 2}}, false).smallExpected, 2);
}

TEST(FisherDistributionComputation, AgreesWithDhyperAndFisherTest) {
    const ArrangedTable t = ArrangeTable(5, 1, 2, 3);
    EXPECT_EQ((std::array<int32_t, 4>{t.a, t.b, t.c, t.d}), (std::array<int32_t, 4>{3, 1, 2, 5}));
    EXPECT_EQ(t.r1, 4);
    EXPECT_EQ(t.n, 11);
    const FisherDistribution f = ComputeFisherDistribution(t);
    ASSERT_TRUE(f.laidOut);
    // R 4.x: dhyper(0:4, 5, 6, 4)
    const double P[] = {0.0454545454545454, 0.303030303030303, 0.454545454545455, 0.181818181818182,
                        0.0151515151515152};
    ASSERT_EQ(f.P.size(), 5u);
    for (size_t x = 0; x < 5; ++x) EXPECT_NEAR(f.P[x], P[x], 1e-14) << x;
    EXPECT_EQ(f.U[0], 1);
    EXPECT_NEAR(f.L[4], 1, 1e-14);
    EXPECT_TRUE(f.upperTail);
    EXPECT_NEAR(f.oneSided, 0.196969696969697, 1e-14);  // fisher.test(alternative = "greater")
    EXPECT_NEAR(f.twoSided, 0.242424242424242, 1e-14);  // fisher.test()
    EXPECT_NEAR(f.midP, 0.196969696969697 - 0.181818181818182 / 2, 1e-14);
    // At its expectation the lower tail is taken; a huge table is not laid out.
    EXPECT_FALSE(ComputeFisherDistribution(ArrangeTable(2, 2, 2, 2)).upperTail);
    EXPECT_FALSE(ComputeFisherDistribution(ArrangeTable(600, 700, 650, 720)).laidOut);
}

TEST(SignTestComputation, AgreesWithBinomTest) {
    const SignTest s = ComputeSignTest(10, 8);
    EXPECT_EQ(s.rare, 2);
    EXPECT_NEAR(s.p1, 0.0546875, 1e-15);  // R 4.x: pbinom(2, 10, 0.5)
    EXPECT_NEAR(s.p2, 0.109375, 1e-15);   // R 4.x: binom.test(8, 10)$p.value
    EXPECT_NEAR(s.z, 2.5 / std::sqrt(2.5), 1e-15);
    const SignTest swapped = ComputeSignTest(8, 10);
    EXPECT_EQ(swapped.n, 10);
    EXPECT_EQ(swapped.p1, s.p1);
    const SignTest half = ComputeSignTest(10, 5);
    EXPECT_EQ(half.z, 0);
    EXPECT_NEAR(half.p1, 638.0 / 1024, 1e-15);
    EXPECT_EQ(half.p2, 1);
    EXPECT_FALSE(ComputeSignTest(1100, 3).exact);
    EXPECT_EQ(ComputeSignTest(0, 0).fault, 1);
    EXPECT_EQ(ComputeSignTest(5, -1).fault, 1);
}

TEST(MatchedPairsComputation, AgreesWithMcnemarAndBinomTest) {
    const MatchedPairs m = ComputeMatchedPairs(20, 12, 4, 30, 0.95);
    EXPECT_NEAR(m.chi, 4, 1e-14);             // R 4.x: mcnemar.test(correct = FALSE)
    EXPECT_NEAR(m.corrected, 3.0625, 1e-14);  // R 4.x: mcnemar.test()
    EXPECT_DOUBLE_EQ(m.odds, 3);
    // R 4.x: binom.test(12, 16): conf.int / (1 - conf.int), p.value
    EXPECT_NEAR(m.lower, 0.909231980884916, 1e-9);
    EXPECT_NEAR(m.upper, 12.7623444654793, 1e-8);
    EXPECT_NEAR(m.twoSided, 0.076812744140625, 1e-10);
    const MatchedPairs reversed = ComputeMatchedPairs(20, 4, 12, 30, 0.95);
    EXPECT_NEAR(reversed.lower, 1 / 12.7623444654793, 1e-9);
    EXPECT_NEAR(reversed.upper, 1 / 0.909231980884916, 1e-9);
    const MatchedPairs none = ComputeMatchedPairs(1, 6, 0, 1, 0.95);
    EXPECT_TRUE(none.upperUnbounded);
    EXPECT_EQ(none.odds, MissingValue);
    // The corrected chi-square stops at 0 where |f - g| is below 1 or equal to it.
    struct Floor {
        double e, f, g, h;
    };
    const Floor floors[] = {
        {30, 7, 7, 50},  // R 4.2: mcnemar.test(matrix(c(30, 7, 7, 50), 2)): 0, P = 1
        {1, 5, 5, 1},    // R 4.2: mcnemar.test(matrix(c(1, 5, 5, 1), 2)): 0, P = 1
        {10, 4, 3,
         20},  // R 4.2: mcnemar.test(matrix(c(10, 3, 4, 20), 2)): (1 - 1)^2 / 7 = 0, P = 1
    };
    for (const Floor& c : floors) {
        SCOPED_TRACE(c.f);
        const MatchedPairs m = ComputeMatchedPairs(c.e, c.f, c.g, c.h, 0.95);
        EXPECT_EQ(m.corrected, 0);
        EXPECT_NEAR(numeric::ChiSquareTailP(m.corrected, 1), 1, 1e-15);
    }
    EXPECT_EQ(ComputeMatchedPairs(1, 5, 5, 1, 0.95).chi, 0);
    EXPECT_EQ(ComputeMatchedPairs(1, 5, 5, 1, 0.95).twoSided, 1);
    EXPECT_EQ(ComputeMatchedPairs(3, 0, 0, 4, 0.95).fault, 1);
    EXPECT_EQ(ComputeMatchedPairs(3, 5, -1, 4, 0.95).fault, 1);
}

TEST(ProspectiveRiskComputation, ScoreLimitsAgreeWithUnirootOfTheScoreStatistics) {
    const double z = 1.959963984540054;
    const ProspectiveRisk r = ComputeProspectiveRisk(10, 5, 90, 95, 0.95, z);
    ASSERT_EQ(r.fault, 0);
    EXPECT_DOUBLE_EQ(r.rr, 2);
    EXPECT_NEAR(r.difference, 0.05, 1e-15);
    // R 4.x: uniroot of Koopman's restricted-fit chi-square = qnorm(0.975)^2
    EXPECT_NEAR(r.rrLower, 0.743323930086921, 1e-6);
    EXPECT_NEAR(r.rrUpper, 5.43877493216285, 1e-5);
    // R 4.x: uniroot of the Miettinen-Nurminen statistic with N / (N - 1)
    EXPECT_NEAR(r.dLower, -0.0255051893880038, 1e-9);
    EXPECT_NEAR(r.dUpper, 0.131319704885641, 1e-9);
    const AttributableRisk p = ComputeAttributableRisk(10, 5, 90, 95, r.rr, 0.5, z);
    EXPECT_NEAR(p.par, 1.0 / 3, 1e-15);
    EXPECT_NEAR(p.lower, -0.128634608116559, 1e-12);  // by hand from the variance formula
    EXPECT_NEAR(p.upper, 0.795301274783226, 1e-12);
    EXPECT_EQ(ComputeProspectiveRisk(10, 0, 90, 95, 0.95, z).fault, kNoRelativeRisk);
    EXPECT_EQ(ComputeProspectiveRisk(0, 5, 0, 95, 0.95, z).fault, kNoRelativeRisk);
    EXPECT_EQ(ComputeProspectiveRisk(10, 5, -1, 95, 0.95, z).fault, kNegativeCount);
}

TEST(SharedWorkTable, StartsEmptyAndKeepsWhatIsSet) {
    SharedTable t;
    EXPECT_EQ(t.UpperBound1(), 0);
    EXPECT_EQ(t.UpperBound2(), 0);
    t.Resize(3, 2);
    t.Set(3, 2, 7);
    t.Set(4, 1, 9);  // outside: ignored
    EXPECT_EQ(t.At(3, 2), 7);
    EXPECT_EQ(t.At(4, 1), 0);
}

}  // namespace
}  // namespace korvane::analyses::counts
