// column_tools_computation_test.cpp: transformations, standardisation, ranks, normal scores
// and sorted copies of a column against independent values.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/test_values.h"
#include "worksheet/tools/column_transform_computation.h"
#include "worksheet/tools/rank_scores_computation.h"

namespace korvane::worksheet::tools {
namespace {

using korvane::testing::M;
constexpr double E = kEmptyResult;

// Values from index 1, as the fetch gives them.
std::vector<double> Column(std::initializer_list<double> v) {
    std::vector<double> out{0.0};
    out.insert(out.end(), v);
    return out;
}

void ExpectColumn(const std::vector<double>& got, const std::vector<double>& want, double tol) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 1; i < want.size(); ++i) {
        if (want[i] == M || want[i] == E)
            EXPECT_EQ(got[i], want[i]) << "row " << i;
        else
            EXPECT_NEAR(got[i], want[i], tol) << "row " << i;
    }
}

TEST(ColumnTransform, FormulasDomainsAndRunningSum) {
    struct Case {
        TransformMode mode;
        std::vector<double> in;
        double shift, divisor;
        std::vector<double> out;
    };
    const double lnThird = -1.0986122886681098;  // R 4.x: log(1/3)
    const Case cases[] = {
        {TransformMode::NaturalLog, Column({0, 1, 3}), 0, 1, Column({M, 0, std::log(3.0)})},
        {TransformMode::NaturalLog, Column({0, 1, 3}), 1, 1,
         Column({0, std::log(2.0), std::log(4.0)})},
        {TransformMode::Log10, Column({100, -1, M}), 0, 1, Column({2, M, M})},
        // A proportion below 0 is outside the domain as one above 1 is: R 4.2 qlogis(-0.25),
        // qnorm(-0.1) and asin(sqrt(-0.1)) are NaN.
        {TransformMode::Logit, Column({0.5, 0.25, -0.25, 0, 1, 1.5}), 0, 1,
         Column({0, lnThird, M, M, M, M})},
        // R 4.x: qnorm(0.975) + 5 = 6.9599639845400532; qnorm(0.1) + 5 = 3.7184484344553992
        {TransformMode::Probit, Column({0.5, 0.975, 1.5, -0.1, 0.1}), 0, 1,
         Column({5, 6.9599639845400532, M, M, 3.7184484344553992})},
        {TransformMode::Angular, Column({-0.1, 0.1, -1e-300, 0}), 0, 1,
         Column({M, 18.43494882292201, M, 0})},  // R: asin(sqrt(0.1)) * 180 / pi
        // Counts 2, 4, 8 read against their largest, 8; a negative count is no count.
        {TransformMode::Logit, Column({2, 4, 8}), 0, 8, Column({lnThird, 0, M})},
        {TransformMode::Angular, Column({2, 4, 8, 9}), 0, 8, Column({30, 45, 90, M})},
        {TransformMode::Angular, Column({-2, 4, 8}), 0, 8, Column({M, 45, 90})},
        {TransformMode::Probit, Column({-4, 4, 8}), 0, 8, Column({M, 5, M})},
        {TransformMode::Angular, Column({0, 3}), 0, 0, Column({0, 0})},
        {TransformMode::Cumulative, Column({1, 2, M, 4}), 0, 1, Column({1, 3, M, M})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        ExpectColumn(TransformColumn(c.mode, c.in, c.shift, c.divisor), c.out, 1e-12);
    }
    // The angular factor is 57.2957795130824, not 180 / pi.
    EXPECT_EQ(TransformColumn(TransformMode::Angular, Column({0.25}), 0, 1)[1], 30.000000000000046);
}

TEST(ColumnTransform, ShiftNeedAndDivisor) {
    double lo = 0, hi = 0;
    EXPECT_FALSE(NeedsTransformShift(Column({1, 2, M}), lo, hi));
    EXPECT_TRUE(NeedsTransformShift(Column({-3, -3, M}), lo, hi));
    EXPECT_EQ(lo, -3);
    EXPECT_EQ(hi, -3);
    EXPECT_FALSE(NeedsTransformShift(Column({M}), lo, hi));
    EXPECT_EQ(LargestMagnitude(Column({2, -9, M, 4})), 9);
}

TEST(Standardise, MethodsMissingRowsAndZeroSd) {
    struct Case {
        StandardiseMethod method;
        std::vector<double> in, out;
    };
    // R 4.x: x <- c(2, NA, 6); (x - mean(x, na.rm = TRUE)) / sd(x, na.rm = TRUE)
    const double r = 0.70710678118654746;
    const Case cases[] = {
        {StandardiseMethod::CentreAndScale, Column({2, 4, 6}), Column({-1, 0, 1})},
        {StandardiseMethod::ScaleOnly, Column({2, 4, 6}), Column({1, 2, 3})},
        {StandardiseMethod::CentreOnly, Column({2, 4, 6}), Column({-2, 0, 2})},
        {StandardiseMethod::CentreAndScale, Column({2, M, 6}), Column({-r, E, r})},
        {StandardiseMethod::CentreAndScale, Column({5}), Column({M})},
        {StandardiseMethod::ScaleOnly, Column({3, 3, M}), Column({M, M, E})},
        {StandardiseMethod::CentreOnly, Column({3, 3}), Column({0, 0})},
    };
    for (const Case& c : cases)
        ExpectColumn(StandardiseColumn(c.method, c.in).values, c.out, 1e-15);
    EXPECT_NEAR(StandardiseColumn(StandardiseMethod::CentreOnly, Column({2, M, 6})).sd,
                2.8284271247461903, 1e-15);
}

TEST(RankColumn, MidRanksAndTieSums) {
    // R 4.x: rank(c(5, 3, 5, 1)) = 3.5 2 3.5 1; one pair of ties: t = 2.
    struct Case {
        TieCorrection correction;
        double tieSum;
    };
    const Case cases[] = {{TieCorrection::None, 0},
                          {TieCorrection::CubicOver12, 0.5},
                          {TieCorrection::Pairs, 1},
                          {TieCorrection::KendallVar, 18},
                          {TieCorrection::Triples, 0}};
    for (const Case& c : cases) {
        const RankedColumn r = RankColumn(Column({5, 3, M, 5, 1}), c.correction);
        ExpectColumn(r.values, Column({3.5, 2, E, 3.5, 1}), 0);
        EXPECT_EQ(r.tieSum, c.tieSum) << int(c.correction);
    }
    EXPECT_EQ(RankColumn(Column({7, 7, 7}), TieCorrection::KendallVar).tieSum, 66);
    std::vector<double> equal(2001, 4.0);
    const RankedColumn big = RankColumn(equal, TieCorrection::CubicOver12);
    EXPECT_EQ(big.tieSum, 666666500);  // (2000^3 - 2000) / 12
    EXPECT_EQ(big.values[1], 1000.5);
}

TEST(NormalScoreColumn, ThreeMethodsWithTiesAndGaps) {
    struct Case {
        ScoreMethod method;
        std::vector<double> in, out;
    };
    // van der Waerden and Blom: R 4.x qnorm(r / (n + 1)) and qnorm((r - 3/8) / (n + 1/4)).
    // Expected normal order: Harter (1961), Biometrika 48, table of E(x(i:n)), n = 3 and 4;
    // tied values share the mean over the ranks they span, R 4.2: integrate() of
    // t n choose(n-1, i-1) pnorm(t)^(i-1) pnorm(-t)^(n-i) dnorm(t): E(4:6) = 0.201546833801704,
    // E(5:6) = 0.641755038785761, their mean 0.421650936293733; for n = 7 the mean of
    // E(1:7), E(2:7), E(3:7) is -0.820753201799587.
    const Case cases[] = {
        {ScoreMethod::VanDerWaerden, Column({1, 2, 3}),
         Column({-0.67448975019608171, 0, 0.67448975019608171})},
        {ScoreMethod::Blom, Column({1, 2, 3}),
         Column({-0.86942377328888598, 0, 0.86942377328888598})},
        {ScoreMethod::ExpectedOrder, Column({1, 2, 3}), Column({-0.846284, 0, 0.846284})},
        {ScoreMethod::VanDerWaerden, Column({5, 7, 7, 9}),
         Column({-0.84162123357291418, 0, 0, 0.84162123357291441})},
        {ScoreMethod::Blom, Column({5, 7, 7, 9}), Column({-1.049131, 0, 0, 1.049131})},
        // The ranks 2 and 3 shared: (E(2:4) + E(3:4)) / 2 = 0.
        {ScoreMethod::ExpectedOrder, Column({5, 7, 7, 9}), Column({-1.029375, 0, 0, 1.029375})},
        {ScoreMethod::ExpectedOrder, Column({1, 2, 3, 7, 7, 9}),
         Column({-1.267206, -0.641755, -0.201547, 0.421651, 0.421651, 1.267206})},
        {ScoreMethod::ExpectedOrder, Column({2, 8, 2, M, 5, 2, 9, 6}),
         Column({-0.820753, 0.757374, -0.820753, E, 0, -0.820753, 1.352178, 0.352707})},
        // R 4.x: qnorm(2/3) = 0.43072729929545756
        {ScoreMethod::VanDerWaerden, Column({3, M, 1}),
         Column({0.43072729929545756, E, -0.43072729929545756})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.method));
        const double tol = c.method == ScoreMethod::VanDerWaerden ? 1e-14 : 1e-6;
        ExpectColumn(NormalScoreColumn(c.in, c.method).values, c.out, tol);
    }
    std::vector<double> many(2502, 0.0);  // 2501 values
    for (size_t i = 1; i < many.size(); ++i) many[i] = double(i);
    EXPECT_EQ(NormalScoreColumn(many, ScoreMethod::ExpectedOrder).method,
              ScoreMethod::VanDerWaerden);
    many.pop_back();
    EXPECT_EQ(NormalScoreColumn(many, ScoreMethod::ExpectedOrder).method,
              ScoreMethod::ExpectedOrder);
}

TEST(SortedColumn, OwnOrderLinkAndGaps) {
    struct Case {
        std::vector<double> values, link;
        bool descending;
        std::vector<double> out;
    };
    const Case cases[] = {
        {Column({5, M, 3, 9}), {}, false, Column({3, E, 5, 9})},
        {Column({5, M, 3, 9}), {}, true, Column({9, E, 5, 3})},
        {Column({10, 20, 30}), Column({3, 1, 2}), false, Column({20, 30, 10})},
        {Column({10, 20, 30}), Column({3, 1, 2}), true, Column({10, 30, 20})},
        // A missing key drops its value from the sort and leaves its row empty.
        {Column({10, 20, 30}), Column({3, M, 2}), false, Column({30, E, 10})},
    };
    for (const Case& c : cases)
        ExpectColumn(SortedColumn(c.values, c.link, c.descending), c.out, 0);
}

}  // namespace
}  // namespace korvane::worksheet::tools
