// graph_routines_test.cpp: the self-contained numeric routines kept beside the graph code.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/graph_routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace {

using namespace korvane::numeric;
using korvane::platform::runtime::MissingValue;

TEST(ExpMinusOne, EachRangeMatchesExpm1) {
    EXPECT_EQ(ExpMinusOne(1E-20), 1E-20);
    EXPECT_NEAR(ExpMinusOne(1), 1.71828182845905, 1e-14);
    // R 4.2: expm1(x) for each x
    const struct {
        double x, expected;
    } cases[] = {
        {1e-9, 1.0000000005e-09},    {-3e-5, -2.99995500044999e-05}, {0.5, 0.648721270700128},
        {-0.69, -0.498423930933944}, {0.697, 1.00772050218015},      {-2, -0.864664716763387},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ExpMinusOne(c.x), c.expected, 1e-14 * std::fabs(c.expected)) << c.x;
}

TEST(PearsonCorrelation, ValueAndDegenerateCases) {
    const std::vector<double> x{2.1, 3.4, 1.9, 5.6, 4.2}, y{1.0, 2.9, 2.2, 6.1, 3.3};
    EXPECT_NEAR(PearsonCorrelation(5, x, y), 0.93437305122197, 1e-13);  // R 4.2: cor(x, y)
    EXPECT_EQ(PearsonCorrelation(1, x, y), MissingValue);
    EXPECT_EQ(PearsonCorrelation(3, x, std::vector<double>{4, 4, 4}), MissingValue);
}

// 2000 pairs near 0 to 5 with many decimals, each plus a common offset, against the same doubles
// less the offset (exact): raw sums of 2000 values near 1e12 round by units of their last place,
// which the one-pass sxx - sx^2 / n and a mean of the raw sum carried into every deviation.
TEST(CommonOffset, CorrelationAndMeanSdAreThoseOfTheValuesWithoutIt) {
    for (const double offset : {1e6, 1e9, 1e12}) {
        SCOPED_TRACE(offset);
        std::vector<double> x, y, px, py;
        for (int i = 1; i <= 2000; ++i) {
            const double a = std::fmod(0.37 * i, 5.0);
            x.push_back(a + offset);
            y.push_back(std::fmod(1.13 * i, 4.0) + 0.3 * a + offset);
            px.push_back(x.back() - offset);
            py.push_back(y.back() - offset);
        }
        EXPECT_NEAR(PearsonCorrelation(2000, x, y), PearsonCorrelation(2000, px, py), 1e-13);
        x[7] = MissingValue;
        px[7] = MissingValue;
        std::int32_t n = 2000, n0 = 2000;
        double mean = 0, sd = 0, mean0 = 0, sd0 = 0;
        MeanSdIgnoringMissing(x, n, mean, sd);
        MeanSdIgnoringMissing(px, n0, mean0, sd0);
        EXPECT_EQ(n, 1999);
        EXPECT_NEAR(mean - offset, mean0, 2.3e-16 * offset);  // one unit of its last place
        EXPECT_NEAR(sd, sd0, 1e-13 * sd0);
    }
    // R 4.2: cor(x, y) = 0.898279369932358, the pairs in quarters that 1e9 + x stores exactly.
    const std::vector<double> x{2.25, 3.5, 1.75, 5.5, 4.25}, y{1, 3, 2.25, 6, 3.25};
    std::vector<double> xo = x, yo = y;
    for (double& v : xo) v += 1e9;
    for (double& v : yo) v += 1e9;
    EXPECT_NEAR(PearsonCorrelation(5, x, y), 0.898279369932358, 1e-14);
    EXPECT_NEAR(PearsonCorrelation(5, xo, yo), 0.898279369932358, 1e-14);
}

TEST(PercentileOfSorted, PositionsAreHeldToTheData) {
    std::vector<double> x;
    for (int i = 1; i <= 20; ++i) x.push_back(i * i);
    EXPECT_EQ(PercentileOfSorted(x, 9, 0.05), 1.0);
    EXPECT_EQ(PercentileOfSorted(x, 9, 0.95), 81.0);
    EXPECT_EQ(PercentileOfSorted(x, 19, 0.95), 361.0);
    EXPECT_DOUBLE_EQ(PercentileOfSorted(x, 20, 0.05), 1 + 0.05 * 3);
    EXPECT_DOUBLE_EQ(PercentileOfSorted(x, 20, 0.5), 100 + 0.5 * 21);
}

TEST(RocAreaTrapezoid, CornerCurvesAndDiagonal) {
    EXPECT_DOUBLE_EQ(RocAreaTrapezoid({1, 0}, {1, 0}, 2), 0.5);
    EXPECT_DOUBLE_EQ(RocAreaTrapezoid({1, 0}, {1, 1}, 2), 1.0);
    EXPECT_DOUBLE_EQ(RocAreaTrapezoid({0.6, 0.2}, {0.9, 0.5}, 2),
                     0.4 * 0.95 + 0.4 * 0.7 + 0.2 * 0.25);
    EXPECT_EQ(RocAreaTrapezoid({0.5}, {0.5}, 1), MissingValue);
}

TEST(PairedProportionsDifferenceCI, ScoreLimitsAndFaults) {
    // R 4.2: Newcombe's method 10 built from prop.test(correct = FALSE) Wilson limits, z = 1.96;
    // the first row is Newcombe's (1998) worked example, 0.0569 to 0.3404.
    const struct {
        int a, b, c, d;
        double lo, hi;
    } cases[] = {
        {36, 12, 2, 0, 0.0569267091904013, 0.340430275965595},
        {20, 15, 5, 30, 0.0181459595611701, 0.2599531108291},
        {5, 3, 8, 12, -0.386856744338489, 0.0558453535328756},
    };
    for (const auto& c : cases) {
        const auto r = PairedProportionsDifferenceCI(c.a, c.b, c.c, c.d, 1.96);
        ASSERT_FALSE(r.fault);
        EXPECT_NEAR(r.lower, c.lo, 1e-12) << c.a;
        EXPECT_NEAR(r.upper, c.hi, 1e-12) << c.a;
    }
    EXPECT_TRUE(PairedProportionsDifferenceCI(0, 0, 0, 0, 1.96).fault);
    EXPECT_TRUE(PairedProportionsDifferenceCI(3, -1, 2, 4, 1.96).fault);
}

TEST(SpearmanUpperTailP, EdgeworthSeriesAndLimits) {
    std::int32_t fault = -1;
    // R 4.2: .Call(stats:::C_pRho, D, 20, FALSE), the same AS 89 series; R does not raise an
    // odd D, so D = 1001 is compared with R at 1002.
    const struct {
        double d, p;
    } cases[] = {
        {400, 0.999591589910236},
        {1001, 0.854902836233047},
        {1330, 0.501268069596465},
        {2000, 0.0125312800607567},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(SpearmanUpperTailP(20, c.d, fault), c.p, 1e-7) << c.d;
        EXPECT_EQ(fault, 0);
    }
    EXPECT_EQ(SpearmanUpperTailP(10, 0, fault), 1.0);
    EXPECT_EQ(SpearmanUpperTailP(10, 331, fault), 0.0);
    EXPECT_EQ(SpearmanUpperTailP(10, 7, fault), SpearmanUpperTailP(10, 8, fault));
    EXPECT_EQ(SpearmanUpperTailP(1, 3, fault), 1.0);
    EXPECT_EQ(fault, 1);
}

TEST(GaussJordanSolve, InverseSolutionAndFaults) {
    std::vector<std::vector<double>> a{{4, 7, 2}, {3, 6, 1}, {2, 5, 3}};
    std::vector<std::vector<double>> b{{1}, {2}, {3}};
    std::int32_t fault = 0;
    GaussJordanSolve(a, 3, b, 1, fault);
    ASSERT_EQ(fault, 0);
    // R 4.2: solve(matrix(c(4,3,2,7,6,5,2,1,3), 3)) and solve(A, c(1, 2, 3))
    const std::vector<std::vector<double>> inverse{{13.0 / 9, -11.0 / 9, -5.0 / 9},
                                                   {-7.0 / 9, 8.0 / 9, 2.0 / 9},
                                                   {1.0 / 3, -2.0 / 3, 1.0 / 3}};
    const std::vector<double> x{-8.0 / 3, 5.0 / 3, 0.0};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], inverse[i][j], 1e-14);
        EXPECT_NEAR(b[i][0], x[i], 1e-14);
    }
    std::vector<std::vector<double>> s{{1, 2}, {2, 4}}, sb{{1}, {1}};
    fault = 0;
    GaussJordanSolve(s, 2, sb, 1, fault);
    EXPECT_EQ(fault, 3);
    std::vector<std::vector<double>> id{{1, 0}, {0, 1}}, ib{{5}, {6}};
    fault = 0;
    GaussJordanSolve(id, 2, ib, 1, fault);
    EXPECT_EQ(fault, 0);
    EXPECT_EQ(id, (std::vector<std::vector<double>>{{1, 0}, {0, 1}}));
    EXPECT_EQ(ib, (std::vector<std::vector<double>>{{5}, {6}}));
    std::vector<std::vector<double>> narrow{{1, 0, 0}, {0, 1, 0}}, nb{{1}, {1}, {1}};
    fault = 0;
    GaussJordanSolve(narrow, 3, nb, 1, fault);
    EXPECT_EQ(fault, 1);
}

TEST(MeanSdIgnoringMissing, SkipsMissingAndReportsTheCount) {
    std::int32_t n = 3;
    double mean = 0, sd = 0;
    MeanSdIgnoringMissing({1, 3, MissingValue}, n, mean, sd);
    EXPECT_EQ(mean, 2.0);
    EXPECT_DOUBLE_EQ(sd, std::sqrt(2.0));
    EXPECT_EQ(n, 2);
    n = 2;
    MeanSdIgnoringMissing({MissingValue, 4}, n, mean, sd);
    EXPECT_EQ(mean, MissingValue);
    EXPECT_EQ(sd, MissingValue);
    EXPECT_EQ(n, 2);
}

}  // namespace
