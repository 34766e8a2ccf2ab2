// rxc_statistics_test.cpp: the r x c statistics against R and the published formulas, and
// the cases where a figure's formula divides by zero.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "analyses/tables/rxc_statistics_computation.h"
#include "tests/support/test_values.h"

namespace korvane::analyses::tables {
namespace {

using korvane::testing::M;

// Rows first.
ContingencyTable Table(int32_t r, int32_t c, std::initializer_list<double> byRows) {
    ContingencyTable t(r, c);
    auto it = byRows.begin();
    for (int32_t i = 1; i <= r; ++i)
        for (int32_t j = 1; j <= c; ++j) t.at(i, j) = *it++;
    return t;
}

std::vector<double> Seq(int32_t n) {
    std::vector<double> x;
    for (int32_t i = 1; i <= n; ++i) x.push_back(i);
    return x;
}

TEST(RxCStatistics, AgainstR) {
    struct Case {
        const char* name;
        ContingencyTable table;
        double X2, pX2, G2, pG2, exact, X2mean, pMean, r, X2trend, pTrend, phi, C, V;
        double gamma, g1, g1p, g1l, g1u, g0, g0p, tauB, t1, t1p, t1l, t0, t0p;
    };
    // R 4.2: chisq.test(n, correct = FALSE), fisher.test(n)$p.value; G2, the score statistics
    // and the gamma and tau b standard errors (Goodman-Kruskal ASE1/ASE0; Agresti 2002, 3.4)
    // coded from the published formulas with quadrant sums; tau b agrees with
    // cor(x, y, method = "kendall") of the expanded records.
    const Case cases[] = {
        {"2 x 2 10 20 / 30 40",
         Table(2, 2, {10, 20, 30, 40}),
         0.793650793650794,
         0.372998483613487,
         0.804348646096483,
         0.369796367929896,
         0.504475769851628,
         0.785714285714285,
         0.375399185565995,
         -0.0890870806374748,
         0.785714285714285,
         0.375399185565941,
         0.0890870806374748,
         0.0887356509416114,
         -0.0890870806374748,  // signed: (400 - 600) / sqrt(30 x 70 x 40 x 60)
         -0.2,
         0.219089023002066,
         0.361310428526179,
         -0.629406594492118,
         0.229406594492118,
         0.22,
         0.363302140886898,
         -0.0890870806374748,
         0.0977069226368661,
         0.361885280511962,
         -0.280589130045974,
         0.0979957887012223,
         0.363302140886898},
        {"3 x 4",
         Table(3, 4, {12, 5, 7, 3, 4, 9, 6, 10, 2, 3, 8, 11}),
         17.3748662938994,
         0.00799993391507595,
         17.6489559967666,
         0.00717204878725767,
         0.00981093518768949,
         13.0290974327994,
         0.00457410124258702,
         0.400354429955452,
         12.6624098972114,
         0.000373081015368291,
         0.466032003915764,
         0.422413022412852,
         0.329534390218792,
         0.475929311395491,
         0.109729986897248,
         1.44258995916104e-05,
         0.260862489052833,
         0.690996133738148,
         0.116511946079696,
         4.41126546499345e-05,
         0.346755291572127,
         0.084666353622608,
         4.21167163522783e-05,
         0.180812287769483,
         0.0848889380568712,
         4.41126546499347e-05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RxCStatistics s =
            ComputeRxCStatistics(c.table, Seq(c.table.rows), Seq(c.table.columns), 0.95, true);
        auto near = [](double got, double want) {
            EXPECT_NEAR(got, want, 1e-9 * (1 + std::abs(want)));
        };
        near(s.X2, c.X2);
        near(s.pX2, c.pX2);
        near(s.G2, c.G2);
        near(s.pG2, c.pG2);
        ASSERT_TRUE(s.exactDone);
        EXPECT_FALSE(s.hybridUsed);
        near(s.exactP, c.exact);
        near(s.X2mean, c.X2mean);
        near(s.pMean, c.pMean);
        near(s.rScores, c.r);
        near(s.X2trend, c.X2trend);
        near(s.pTrend, c.pTrend);
        near(s.phi, c.phi);
        near(s.pearsonC, c.C);
        near(s.cramerV, c.V);
        EXPECT_EQ(s.cramerSigned, c.table.rows == 2 && c.table.columns == 2);
        near(s.gamma, c.gamma);
        near(s.gammaAse1.SE, c.g1);
        near(s.gammaAse1.P, c.g1p);
        near(s.gammaAse1.lower, c.g1l);
        near(s.gammaAse1.upper, c.g1u);
        near(s.gammaAse0.SE, c.g0);
        near(s.gammaAse0.P, c.g0p);
        near(s.tauB, c.tauB);
        near(s.tauBAse1.SE, c.t1);
        near(s.tauBAse1.P, c.t1p);
        near(s.tauBAse1.lower, c.t1l);
        near(s.tauBAse0.SE, c.t0);
        near(s.tauBAse0.P, c.t0p);
    }
}

TEST(RxCStatistics, OnlyTheAsymptoticStandardErrorGivesAnIntervalWithinPlusMinusOne) {
    struct Case {
        const char* name;
        ContingencyTable table;
        double gamma, g1, g1l, g1u, g0, g0p, tauB, t1, t1l, t1u, t0, t0p;
    };
    // R 4.2: the published formulas coded with direct quadrant sums (Goodman and Kruskal 1963,
    // Brown and Benedetti 1977, Agresti 2002 s. 3.4), est -/+ qnorm(0.975) ASE1 cut at -1 and 1;
    // tau b agrees with cor(x, y, method = "kendall") of the expanded records.
    const Case cases[] = {
        // vcd::Punishment, attitude "no" and memory "yes": education by age, N = 47; the
        // interval on ASE0 would be -1.045056 to -0.484356.
        {"Punishment", Table(3, 3, {1, 3, 20, 2, 8, 4, 2, 6, 1}), -0.764705882352941,
         0.107971423087494, -0.976325982963966, -0.553085781741916, 0.143038452060863,
         8.98417708728264e-08, -0.55475301861911, 0.1036370281095, -0.757877861178495,
         -0.351628176059726, 0.103766709385328, 8.98417708728259e-08},
        // Nearly all pairs concordant: gamma's ASE1 interval would end at 1.012231, its ASE0
        // one at 1.105187.
        {"concordant", Table(3, 3, {12, 2, 0, 1, 9, 1, 0, 1, 11}), 0.985074626865672,
         0.0138553843198225, 0.957918572606859, 1, 0.0612828966287953, 3.86845511965342e-58,
         0.870331772329002, 0.0539879246280347, 0.764517384457991, 0.976146160200013,
         0.054144580097552, 3.86845511965342e-58},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RxCStatistics s = ComputeRxCStatistics(c.table, Seq(3), Seq(3), 0.95, false);
        auto near = [](double got, double want) { EXPECT_NEAR(got, want, 1e-9 * std::abs(want)); };
        near(s.gamma, c.gamma);
        near(s.gammaAse1.SE, c.g1);
        near(s.gammaAse1.lower, c.g1l);
        near(s.gammaAse1.upper, c.g1u);
        near(s.gammaAse0.SE, c.g0);
        near(s.gammaAse0.P, c.g0p);
        near(s.tauB, c.tauB);
        near(s.tauBAse1.SE, c.t1);
        near(s.tauBAse1.lower, c.t1l);
        near(s.tauBAse1.upper, c.t1u);
        near(s.tauBAse0.SE, c.t0);
        near(s.tauBAse0.P, c.t0p);
        for (const OrdinalTest* t : {&s.gammaAse0, &s.tauBAse0}) {
            EXPECT_EQ(t->lower, M);
            EXPECT_EQ(t->upper, M);
        }
    }
}

TEST(RxCStatistics, ScoresBesideAnOffsetKeepTheTrendFigures) {
    // The score statistics depend on the scores only through their deviations from their
    // weighted means, so scores 1e9 + 1, 2, 3 and 1e12 + 1, ..., 4 give the figures of 1, 2, 3
    // and 1, ..., 4. Summed as Sxx - Sx^2 / N they lost every digit at 1e9.
    const ContingencyTable t = Table(3, 4, {5, 2, 3, 7, 1, 4, 6, 2, 9, 3, 8, 4});
    const RxCStatistics plain = ComputeRxCStatistics(t, Seq(3), Seq(4), 0.95, false);
    for (const double shift : {1e6, 1e9, 1e12}) {
        SCOPED_TRACE(shift);
        std::vector<double> u = Seq(3), v = Seq(4);
        for (double& x : u) x += shift;
        for (double& x : v) x += shift;
        const RxCStatistics s = ComputeRxCStatistics(t, u, v, 0.95, false);
        for (const auto& [got, want] :
             {std::pair{s.X2mean, plain.X2mean}, std::pair{s.rScores, plain.rScores},
              std::pair{s.X2trend, plain.X2trend}})
            EXPECT_NEAR(got, want, 1e-12 * std::abs(want));
    }
}

TEST(RxCStatistics, CellsMarginsAndWarnings) {
    // 3 x 4 with an empty middle row: df uses the two non-empty rows.
    const ContingencyTable t = Table(3, 4, {5, 0.5, 3, 2, 0, 0, 0, 0, 4, 1, 6, 2});
    const RxCStatistics s = ComputeRxCStatistics(t, Seq(3), Seq(4), 0.95, true);
    EXPECT_EQ(s.df, 3);
    EXPECT_EQ(s.cellsUsed, 8);
    EXPECT_EQ(s.cellsAll, 12);
    EXPECT_FALSE(s.exactDone);  // a count of 0.5 rules the exact test out
    for (int32_t j = 0; j < 4; ++j) {
        const size_t k = size_t(j) * 3 + 1;
        EXPECT_EQ(s.E[k], 0);
        EXPECT_EQ(s.cellChi[k], M);
        EXPECT_EQ(s.rowPct[k], M);
    }
    // Row totals 10.5 and 13, column totals 9, 1.5, 9, 4, N = 23.5: every expected count is
    // below 5 (the largest is 13 x 9 / 23.5 = 4.98); below 1 are the four empty-row cells and
    // the second column's 0.67 and 0.83.
    EXPECT_EQ(s.k1, 6);
    EXPECT_EQ(s.k5, 12);
    EXPECT_NEAR(s.rowShare[0], 100 * 10.5 / 23.5, 1e-12);
    EXPECT_EQ(s.rowShare[1], 0);
}

TEST(RxCStatistics, ZeroDenominatorsGiveZero) {
    struct Case {
        const char* name;
        ContingencyTable table;
        std::vector<double> u;
    };
    const Case cases[] = {
        // A single non-empty column: X2 = 0 on 0 df, every ordinal figure 0.
        {"one non-empty column", Table(3, 2, {4, 0, 2, 0, 7, 0}), Seq(3)},
        // All counts in the first row: Dr = 0 and P + Q = 0.
        {"one non-empty row", Table(2, 3, {3, 4, 5, 0, 0, 0}), Seq(2)},
        {"equal row scores", Table(3, 2, {4, 1, 2, 6, 7, 3}), {5, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RxCStatistics s =
            ComputeRxCStatistics(c.table, c.u, Seq(c.table.columns), 0.95, false);
        EXPECT_EQ(s.X2trend, 0);
        EXPECT_EQ(s.rScores, 0);
        if (std::string(c.name) == "equal row scores") {
            EXPECT_EQ(s.X2mean, 0);
            continue;
        }
        EXPECT_EQ(s.gamma, 0);
        EXPECT_EQ(s.tauB, 0);
        for (const OrdinalTest* t : {&s.gammaAse1, &s.gammaAse0, &s.tauBAse1, &s.tauBAse0}) {
            EXPECT_EQ(t->SE, 0);
            EXPECT_EQ(t->P, M);
            EXPECT_EQ(t->lower, M);
            EXPECT_EQ(t->upper, M);
        }
        EXPECT_DOUBLE_EQ(s.pTrend, 1);
        EXPECT_EQ(s.pX2, M);  // 0 degrees of freedom
    }
}

// A watch that stops the exact test leaves no exact P and every other figure as it is without
// the test; one that lets it run changes nothing.
TEST(RxCStatistics, AWatchStopsTheExactTestAndNothingElse) {
    // 188 x 3, N = 32,208: the exact network runs far past the watch's first call.
    ContingencyTable large(188, 3);
    for (int32_t i = 0; i < 188; ++i) {
        large.at(i + 1, 1) = 40 + (i * 7) % 50;
        large.at(i + 1, 2) = 60 + (i * 13) % 70;
        large.at(i + 1, 3) = 3 + (i * 3) % 20;
    }
    int calls = 0;
    const RxCStatistics stopped = ComputeRxCStatistics(large, Seq(188), Seq(3), 0.95, true,
                                                       [&](double) { return ++calls >= 2; });
    const RxCStatistics asymptotic = ComputeRxCStatistics(large, Seq(188), Seq(3), 0.95, false);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(stopped.exactStopped);
    EXPECT_FALSE(stopped.exactDone);
    EXPECT_FALSE(stopped.hybridUsed);
    EXPECT_EQ(stopped.exactP, M);
    EXPECT_EQ(stopped.X2, asymptotic.X2);
    EXPECT_EQ(stopped.pG2, asymptotic.pG2);
    EXPECT_EQ(stopped.tauB, asymptotic.tauB);
    EXPECT_EQ(stopped.df, 374);

    // R 4.2: fisher.test(matrix(c(10, 30, 20, 40), 2))$p.value = 0.504475769851628.
    const RxCStatistics watched = ComputeRxCStatistics(
        Table(2, 2, {10, 20, 30, 40}), Seq(2), Seq(2), 0.95, true, [](double) { return false; });
    ASSERT_TRUE(watched.exactDone);
    EXPECT_FALSE(watched.exactStopped);
    EXPECT_NEAR(watched.exactP, 0.504475769851628, 1e-12);
}

TEST(RxCStatistics, ExactTestOnlyForWholeCountsUpTo100000) {
    struct Case {
        double big;
        bool attempted;
    };
    for (const Case c : {Case{99996, true}, Case{99997, false}}) {
        SCOPED_TRACE(c.big);
        // N = big + 4.
        const RxCStatistics s =
            ComputeRxCStatistics(Table(2, 2, {c.big, 1, 2, 1}), Seq(2), Seq(2), 0.95, true);
        EXPECT_EQ(s.exactDone, c.attempted);
    }
}

}  // namespace
}  // namespace korvane::analyses::tables
