// cochran_mantel_haenszel_test.cpp: GENCMH against R's mantelhaen.test, direct evaluation of
// the single-stratum formulas in R, and its documented cases and faults.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "numlib/korvane.h"
#include "tests/numlib/reference_table.h"

namespace {

using korvane::test::kEps;
using korvane::test::kMissingValue;

struct Out {
    double stat = -1, df = -1, p = -1;
    int32_t fault = -1;
};

// table: rows fastest, then strata, then columns.
Out Gencmh(int32_t nstrat, int32_t nrow, int32_t ncol, const std::vector<double>& table,
           int32_t istat, std::vector<double> cscore = {}, std::vector<double> rscore = {}) {
    if (cscore.empty())
        for (int32_t j = 1; j <= ncol; ++j) cscore.push_back(j);
    if (rscore.empty())
        for (int32_t i = 1; i <= nrow; ++i) rscore.push_back(i);
    Out o;
    GENCMH(&nstrat, &nrow, &ncol, table.data(), cscore.data(), rscore.data(), &istat, &o.stat,
           &o.df, &o.p, &o.fault);
    return o;
}

TEST(Gencmh, SingleTwoByTwoGivesElevenFourteenthsForEveryStatistic) {
    // The library's documented example: rows (10, 20), (30, 40), scores 1, 2.
    // P: R 4.2.2 pchisq(11/14, 1, lower.tail = FALSE).
    const std::vector<double> table = {10, 30, 20, 40};
    for (int32_t istat = 1; istat <= 3; ++istat) {
        const Out o = Gencmh(1, 2, 2, table, istat);
        EXPECT_EQ(o.fault, 0) << istat;
        EXPECT_NEAR(o.stat, 11.0 / 14.0, 16 * kEps) << istat;
        EXPECT_EQ(o.df, 1.0) << istat;
        EXPECT_NEAR(o.p, 0.37539918556594049, 1e-13) << istat;
    }
}

TEST(Gencmh, AgreesWithRForThreeByThreeStrata) {
    // Strata (R layout, rows fastest): s1 = c(2,5,3, 4,1,6, 3,3,2), s2 = c(6,2,1, 2,5,3, 1,2,7).
    const std::vector<double> two = {2, 5, 3, 6, 2, 1, 4, 1, 6, 2, 5, 3, 3, 3, 2, 1, 2, 7};
    {
        // R 4.2.2: mantelhaen.test(array(c(s1, s2), dim = c(3, 3, 2)))
        const Out o = Gencmh(2, 3, 3, two, 1);
        EXPECT_EQ(o.fault, 0);
        EXPECT_NEAR(o.stat, 3.6822625638384641, 1e-13 * 3.68);
        EXPECT_EQ(o.df, 4.0);
        EXPECT_NEAR(o.p, 0.45071098771659091, 1e-12 * 0.45);
    }
    const std::vector<double> one = {2, 5, 3, 4, 1, 6, 3, 3, 2};
    {
        // R 4.2.2, s1 alone with scores 1:3: (n-1) B / v with B the between-row variance of
        // the row mean scores; pchisq(q, 2, lower.tail = FALSE).
        const Out o = Gencmh(1, 3, 3, one, 2);
        EXPECT_EQ(o.fault, 0);
        EXPECT_NEAR(o.stat, 0.79716079716079802, 1e-13);
        EXPECT_EQ(o.df, 2.0);
        EXPECT_NEAR(o.p, 0.67127230908164248, 1e-13);
    }
    {
        // R 4.2.2, s1 alone: (n-1) C^2 / (va vb); pchisq(q, 1, lower.tail = FALSE).
        const Out o = Gencmh(1, 3, 3, one, 3);
        EXPECT_EQ(o.fault, 0);
        EXPECT_NEAR(o.stat, 0.27364864864864885, 1e-13);
        EXPECT_EQ(o.df, 1.0);
        EXPECT_NEAR(o.p, 0.60089466304075934, 1e-13);
    }
}

TEST(Gencmh, ScoresPlusACommonOffsetGiveTheSameStatistics) {
    // The strata of AgreesWithRForThreeByThreeStrata scored 1:3, and scored 1:3 plus a common
    // offset (calendar years, 1e9, 1e12): the row mean score and correlation statistics are
    // unchanged by a shift of the scores. Taken about the raw scores' mean, a mean rounded at
    // 1e12 moved every deviation by units of 1e-4.
    const std::vector<double> two = {2, 5, 3, 6, 2, 1, 4, 1, 6, 2, 5, 3, 3, 3, 2, 1, 2, 7};
    for (const double offset : {1990.0, 1e9, 1e12})
        for (int32_t istat = 2; istat <= 3; ++istat) {
            SCOPED_TRACE(offset);
            const Out plain = Gencmh(2, 3, 3, two, istat);
            const std::vector<double> scores = {offset + 1, offset + 2, offset + 3};
            const Out shifted = Gencmh(2, 3, 3, two, istat, scores, scores);
            EXPECT_EQ(shifted.fault, 0);
            EXPECT_NEAR(shifted.stat, plain.stat, 1e-13 * plain.stat) << istat;
            EXPECT_EQ(shifted.df, plain.df);
            EXPECT_NEAR(shifted.p, plain.p, 1e-13) << istat;
        }
    // R 4.2.2, s1 alone as above: the row mean scores statistic and the correlation.
    const std::vector<double> one = {2, 5, 3, 4, 1, 6, 3, 3, 2};
    const std::vector<double> years = {2001, 2002, 2003};
    EXPECT_NEAR(Gencmh(1, 3, 3, one, 2, years).stat, 0.79716079716079802, 1e-13);
    EXPECT_NEAR(Gencmh(1, 3, 3, one, 3, years, years).stat, 0.27364864864864885, 1e-13);
}

TEST(Gencmh, DocumentedPoolingCases) {
    // The second stratum is the first with its columns exchanged: the correlations cancel.
    const std::vector<double> opposed = {10, 30, 20, 40, 20, 40, 10, 30};
    const Out o = Gencmh(2, 2, 2, opposed, 3);
    EXPECT_EQ(o.fault, 0);
    EXPECT_NEAR(o.stat, 0.0, 1e-14);
    EXPECT_NEAR(o.p, 1.0, 1e-12);

    // One empty row: the rank of the pooled covariance gives the degrees of freedom.
    const std::vector<double> empty_row = {3, 0, 5, 2, 0, 4, 6, 0, 1};
    const Out ga = Gencmh(1, 3, 3, empty_row, 1);
    EXPECT_EQ(ga.fault, 0);
    EXPECT_EQ(ga.df, 2.0);  // (3 - 2)(3 - 1)
    const Out rm = Gencmh(1, 3, 3, empty_row, 2);
    EXPECT_EQ(rm.fault, 0);
    EXPECT_EQ(rm.df, 1.0);  // 3 - 2

    // Every stratum empty: nothing to pool.
    const Out none = Gencmh(2, 2, 2, std::vector<double>(8, 0.0), 1);
    EXPECT_EQ(none.fault, 0);
    EXPECT_EQ(none.stat, kMissingValue);
    EXPECT_EQ(none.p, kMissingValue);
}

TEST(Gencmh, FaultsLeaveMissingResults) {
    const std::vector<double> table = {10, 30, 20, 40};
    const struct {
        int32_t istat;
        int32_t nrow, ncol;
        std::vector<double> cells, cscore, rscore;
        int32_t fault;
    } rows[] = {
        {0, 2, 2, table, {}, {}, 4},
        {4, 2, 2, table, {}, {}, 4},
        {1, 1, 4, table, {}, {}, 6},
        {1, 4, 1, table, {}, {}, 7},
        {1, 2, 2, {10, -1, 20, 40}, {}, {}, 13},
        {1, 2, 2, {10, std::nan(""), 20, 40}, {}, {}, 13},
        {2, 2, 2, table, {3, 3}, {}, 10},  // equal column scores carry no information
        {3, 2, 2, table, {}, {5, 5}, 12},  // equal row scores
    };
    for (const auto& row : rows) {
        const Out o = Gencmh(1, row.nrow, row.ncol, row.cells, row.istat, row.cscore, row.rscore);
        EXPECT_EQ(o.fault, row.fault) << row.istat;
        EXPECT_EQ(o.stat, kMissingValue);
        EXPECT_EQ(o.p, kMissingValue);
    }
}

}  // namespace
