// kruskal_wallis_test.cpp: the Kruskal-Wallis table, its two comparison sets and the
// squared-ranks test against R 4.2.2 (kruskal.test; the Dwass-Steel-Critchlow-Fligner,
// Conover-Iman and squared-ranks formulas coded in R on rank, ptukey, qtukey, qt and pt).
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "analyses/anova/kruskal_wallis_computation.h"
#include "analyses/anova/squared_ranks_computation.h"
#include "platform/runtime/missing_value.h"
#include "tests/support/test_values.h"

namespace korvane::analyses::anova {
namespace {

using korvane::testing::M;

const std::vector<GroupCells> kDistinct = {{12.1, 14.3, 9.8, 11.5, 13.2, 10.7},
                                           {8.4, 15.9, 11.2, M, 7.6, 16.8, 12.3, 9.9},
                                           {15.2, 17.1, 14.8, 16.3, 18.0}};
const std::vector<GroupCells> kTied = {{1, 2, 2, 3, 5}, {2, 4, 4, 6}, {5, 7, 8, 8, 9}};
const std::vector<QString> kTitles = {"A", "B", "C"};

TEST(KruskalWallis, TableAgreesWithKruskalTest) {
    struct Case {
        const char* name;
        const std::vector<GroupCells>* groups;
        int32_t N;
        double H, P, correctedH, correctedP;
    };
    // R: H from the rank sums; kruskal.test(y, g) gives the tie-corrected statistic.
    const Case cases[] = {
        {"no ties, a missing cell", &kDistinct, 18, 7.34920634920636, 0.0253594668067852, 0, 0},
        {"ties", &kTied, 14, 8.57142857142857, 0.0137637867330504, 8.70535714285714,
         0.0128722870212987},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KruskalWallisResult r = ComputeKruskalWallis(*c.groups);
        EXPECT_EQ(r.status, kRankedOk);
        EXPECT_EQ(r.rankedCount, c.N);
        EXPECT_NEAR(r.H, c.H, 1e-11);
        EXPECT_NEAR(r.P, c.P, 1e-12);
        EXPECT_EQ(r.tieSum != 0, c.correctedH != 0);
        if (c.correctedH != 0) {
            EXPECT_NEAR(r.correctedH, c.correctedH, 1e-11);
            EXPECT_NEAR(r.correctedP, c.correctedP, 1e-12);
        }
        EXPECT_TRUE(r.significant);
    }
    // No ranking: H and P are missing, not left from an earlier run.
    struct Refusal {
        std::vector<GroupCells> groups;
        int32_t status;
    };
    const Refusal refusals[] = {{{{1, 2}}, kRankedTooFewGroups},
                                {{{1, 2}, {M}}, kRankedEmptyGroup},
                                {{{3, 3}, {3}}, kRankedAllEqual}};
    for (const Refusal& f : refusals) {
        const KruskalWallisResult r = ComputeKruskalWallis(f.groups);
        EXPECT_EQ(r.status, f.status);
        EXPECT_EQ(r.H, M);
        EXPECT_EQ(r.P, M);
        EXPECT_FALSE(r.significant);
    }
}

TEST(KruskalWallis, LargeSamplesKeepATinyP) {
    // Regression: the chi-square tail was 1 minus the lower one, so any H above about 75 gave
    // P = 0. Three groups of 100000, 1..n shifted by 0, 1500 and 3000 (ties where they overlap).
    // R 4.2.2: y <- c(1:n, (1:n) + 1500, (1:n) + 3000); g <- rep(1:3, each = n);
    // kruskal.test(y, g) for the corrected figures; H from the rank sums and
    // pchisq(H, 2, lower.tail = FALSE) for the uncorrected ones.
    constexpr int32_t n = 100000;
    std::vector<GroupCells> groups(3);
    for (int32_t g = 0; g < 3; ++g)
        for (int32_t i = 1; i <= n; ++i) groups[size_t(g)].push_back(i + 1500.0 * g);
    const KruskalWallisResult r = ComputeKruskalWallis(groups);
    ASSERT_EQ(r.status, kRankedOk);
    EXPECT_NEAR(r.H / 526.58261972456239, 1, 1e-12);
    EXPECT_NEAR(r.correctedH / 526.582619770317, 1, 1e-12);
    // dP/P = dH/2 at 2 df: H's rounding (1e-12 relative) moves P by about 3e-10.
    EXPECT_NEAR(r.P / 4.5085510729209772e-115, 1, 1e-9);
    EXPECT_NEAR(r.correctedP / 4.5085509697784561e-115, 1, 1e-9);
}

TEST(KruskalWallis, ComparisonsAgreeWithTheirFormulas) {
    struct Line {
        double statistic, critical, P;
        bool significant;
    };
    struct Case {
        const char* name;
        const std::vector<GroupCells>* groups;
        int32_t df;
        double t;
        std::vector<Line> pairs, meanRanks;
    };
    // R: qtukey(0.95, 3, 1e6) = 3.31449315755301; the pair statistics and P values as coded,
    // W* from the rank sum of the later group of each pair (Hollander and Wolfe, 2nd ed., 6.5).
    const Case cases[] = {
        {"no ties",
         &kDistinct,
         15,
         2.13144954555978,
         {{-0.404061017820884, 3.31449315755301, 0.95599874000466, false},
          {3.87298334620742, 3.31449315755301, 0.0169792780122842, true},
          {2.87084625881607, 3.31449315755301, 0.105061169077683, false}},
         {{0.0952380952380958, 5.07785626041924, 0.968639055186093, false},
          {7.66666666666667, 5.5267406774335, 0.00979834795172804, true},
          {7.57142857142857, 5.34428946490692, 0.00861992146088974, true}}},
        {"ties",
         &kTied,
         11,
         2.20098516009164,
         {{1.76930347385877, 3.31449315755301, 0.423098152985579, false},
          {3.57770876399966, 3.31449315755301, 0.0306627497944151, true},
          {3.14400155259374, 3.31449315755301, 0.0673258538454731, false}},
         // S^2 from the tied ranks, 17.2307692307692, and the tie-corrected T = 8.70535714285714.
         {{2.4, 3.82950718376544, 0.195172964109613, false},
          {7.6, 3.61049399765752, 0.000724834957714618, true},
          {5.2, 3.82950718376544, 0.0123270288925133, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 0 stands for 0.05.
        const KruskalWallisComparisons k =
            CompareKruskalWallisGroups(*c.groups, kTitles, ComputeKruskalWallis(*c.groups), 0);
        EXPECT_NEAR(k.q, 3.31449315755301, 1e-6);
        EXPECT_EQ(k.df, c.df);
        EXPECT_NEAR(k.t, c.t, 1e-10);
        ASSERT_EQ(k.pairs.size(), 3u);
        ASSERT_EQ(k.meanRanks.size(), 3u);
        EXPECT_EQ(k.pairs[2].compare, "B vs. C");
        EXPECT_EQ(k.meanRanks[1].compare, "A and C");
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(k.pairs[i].statistic, c.pairs[i].statistic, 1e-11);
            EXPECT_NEAR(k.pairs[i].P, c.pairs[i].P, 1e-6);
            EXPECT_EQ(k.pairs[i].significant, c.pairs[i].significant);
            EXPECT_NEAR(k.meanRanks[i].statistic, c.meanRanks[i].statistic, 1e-11);
            EXPECT_NEAR(k.meanRanks[i].critical, c.meanRanks[i].critical, 1e-9);
            EXPECT_NEAR(k.meanRanks[i].P, c.meanRanks[i].P, 1e-11);
            EXPECT_EQ(k.meanRanks[i].significant, c.meanRanks[i].significant);
        }
    }
    // Conover (1999, 5.2) on tied ranks: S^2 = (sum R_ij^2 - N (N + 1)^2 / 4) / (N - 1) and T
    // the tie-corrected statistic, coded in R 4.2 on rank(), qt() and pt(): S^2 = 24.8125,
    // T = 9.68825716684659 (kruskal.test's statistic), t(0.975, 14) = 2.1447866879178.
    const std::vector<GroupCells> tied = {{3, 3, 3, 4, 7, 7}, {1, 3, 5, 5}, {6, 7, 7, 8, 8, 9, 10}};
    const Line conover[] = {{1.70833333333333, 4.63046255536152, 0.44197860256468, false},
                            {6.8452380952381, 3.99095681471332, 0.00247969456369903, true},
                            {8.55357142857143, 4.4962176317687, 0.00112475595746067, true}};
    const KruskalWallisComparisons t =
        CompareKruskalWallisGroups(tied, kTitles, ComputeKruskalWallis(tied), 0.05);
    ASSERT_EQ(t.meanRanks.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(t.meanRanks[i].statistic, conover[i].statistic, 1e-11);
        EXPECT_NEAR(t.meanRanks[i].critical, conover[i].critical, 1e-9);
        EXPECT_NEAR(t.meanRanks[i].P, conover[i].P, 1e-11);
        EXPECT_EQ(t.meanRanks[i].significant, conover[i].significant);
    }
    // A level above 0.5 is its complement for the mean ranks only.
    const KruskalWallisResult table = ComputeKruskalWallis(kDistinct);
    EXPECT_NEAR(CompareKruskalWallisGroups(kDistinct, kTitles, table, 0.95).t, 2.13144954555978,
                1e-10);
}

TEST(KruskalWallis, PairStatisticsReadLaterMinusEarlier) {
    // R's airquality: Ozone by Month (5 to 9) where Ozone is present, 116 values with ties.
    const std::vector<GroupCells> ozone = {
        {41, 36, 12, 18, 28, 23, 19, 8, 7,  16, 11, 14,  18,
         14, 34, 6,  30, 11, 1,  11, 4, 32, 23, 45, 115, 37},
        {29, 71, 39, 23, 21, 37, 20, 12, 13},
        {135, 49, 32, 64, 40, 77, 97,  97, 85, 10, 27, 7,  48,
         35,  61, 79, 63, 16, 80, 108, 20, 52, 82, 50, 64, 59},
        {39, 9,  16, 78, 35, 66, 122, 89,  110, 44, 28,  65, 22,
         59, 23, 31, 44, 21, 9,  45,  168, 73,  76, 118, 84, 85},
        {96, 78, 73, 91, 47, 32, 20, 23, 21, 24, 44, 21, 28, 9, 13,
         46, 18, 13, 24, 16, 13, 23, 36, 7,  14, 30, 14, 18, 20}};
    const std::vector<QString> months = {"5", "6", "7", "8", "9"};
    // R 4.2: the formula of ComparisonsAgreeWithTheirFormulas on these groups; qtukey(0.95, 5,
    // Inf) = 3.85765552685163. June, July, August and September all rank above May, and the
    // statistics of May's pairs are all positive whatever the group sizes (26, 9, 26, 26, 29).
    const double z[] = {1.86973365987429,    5.91550471639578,   5.44986225003949,
                        2.21910255982156,    3.49686607099077,   3.17698763591086,
                        -0.0972473746953952, -0.258862121870887, -4.78168939191772,
                        -4.17429785400974};
    const double P[] = {0.677410243365839, 0.000278301227867983, 0.00110107072710897,
                        0.517312147827447, 0.0968601465266126,   0.162738587548992,
                        0.999994945494879, 0.99974960987818,     0.00648345738669232,
                        0.0262431938406635};
    const KruskalWallisComparisons k =
        CompareKruskalWallisGroups(ozone, months, ComputeKruskalWallis(ozone), 0.05);
    EXPECT_NEAR(k.q, 3.85765552685163, 1e-5);
    ASSERT_EQ(k.pairs.size(), 10u);
    EXPECT_EQ(k.pairs[3].compare, "5 vs. 9");
    for (size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(k.pairs[i].compare.toStdString());
        EXPECT_NEAR(k.pairs[i].statistic, z[i], 1e-11);
        EXPECT_NEAR(k.pairs[i].P, P[i], 1e-5);
        EXPECT_EQ(k.pairs[i].significant, std::fabs(z[i]) > 3.85765552685163);
    }
}

// Six groups of 700 to 1200 values with many ties and some missing cells: each pair's W* by
// the Dwass-Steel-Critchlow-Fligner formula on the mid-ranks of the pair's own values, ranked
// here by sorting them; from the table's joint ranks and, for a table whose ranking did not
// stand, from the groups alone.
TEST(KruskalWallis, PairsOfLargeTiedGroupsAgreeWithTheirOwnRanks) {
    std::vector<GroupCells> groups(6);
    uint32_t state = 12345;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    for (size_t g = 0; g < groups.size(); ++g)
        for (size_t i = 0; i < 700 + 100 * g; ++i)
            groups[g].push_back(next() % 97 == 0 ? M : double((next() >> 8) % 300) / 4 + g);
    std::vector<QString> titles;
    for (size_t g = 0; g < groups.size(); ++g) titles.push_back(QString::number(g + 1));
    auto present = [](const GroupCells& c) {
        std::vector<double> v;
        for (double x : c)
            if (x != M) v.push_back(x);
        return v;
    };
    const KruskalWallisResult table = ComputeKruskalWallis(groups);
    const KruskalWallisComparisons fromTable =
        CompareKruskalWallisGroups(groups, titles, table, 0.05);
    KruskalWallisResult unranked = table;
    unranked.status = kRankedAllEqual;
    unranked.ranks.assign(unranked.ranks.size(), 0.0);
    const KruskalWallisComparisons fromGroups =
        CompareKruskalWallisGroups(groups, titles, unranked, 0.05);
    ASSERT_EQ(fromTable.pairs.size(), 15u);
    ASSERT_EQ(fromGroups.pairs.size(), 15u);
    size_t line = 0;
    for (size_t a = 0; a < groups.size(); ++a)
        for (size_t b = a + 1; b < groups.size(); ++b, ++line) {
            const std::vector<double> x = present(groups[a]), y = present(groups[b]);
            std::vector<double> pooled = x;
            pooled.insert(pooled.end(), y.begin(), y.end());
            std::sort(pooled.begin(), pooled.end());
            double W = 0, T3 = 0;
            for (double v : y) {
                const auto lo = std::lower_bound(pooled.begin(), pooled.end(), v) - pooled.begin();
                const auto hi = std::upper_bound(pooled.begin(), pooled.end(), v) - pooled.begin();
                W += double(lo) + double(hi - lo + 1) / 2;
            }
            for (size_t i = 0; i < pooled.size();) {
                size_t j = i;
                while (j < pooled.size() && pooled[j] == pooled[i]) ++j;
                const double t = double(j - i);
                T3 += t * t * t - t;
                i = j;
            }
            const double n = double(x.size()), m = double(y.size());
            const double V = m * n / 24 * (m + n + 1 - T3 / ((m + n) * (m + n - 1)));
            const double z = (W - m * (m + n + 1) / 2) / std::sqrt(V);
            SCOPED_TRACE(fromTable.pairs[line].compare.toStdString());
            EXPECT_NEAR(fromTable.pairs[line].statistic, z, 1e-12 * std::fabs(z));
            EXPECT_EQ(fromGroups.pairs[line].statistic, fromTable.pairs[line].statistic);
        }
}

TEST(SquaredRanks, AgreesWithConoversFormulas) {
    // R: dev <- abs(y - mean[g]); sr <- rank(dev)^2; T on 2 df; at the level 0.1 the pairs are
    // judged by qt(0.95, 15) = 1.75305035569257.
    const SquaredRanksResult three = ComputeSquaredRanksTest(kDistinct, kTitles, 0.1);
    EXPECT_FALSE(three.twoSamples);
    EXPECT_NEAR(three.T, 4.68269977472015, 1e-10);
    EXPECT_EQ(three.df, 2);
    EXPECT_NEAR(three.P, 0.0961976944936558, 1e-12);
    ASSERT_TRUE(three.compared);
    EXPECT_EQ(three.pairDf, 15);
    const double d[] = {95.5476190476191, 25.7666666666667, 121.314285714286};
    const double crit[] = {92.2565198345673, 100.412031136552, 97.0971846651183};
    const double p[] = {0.0894747254873816, 0.659251863820346, 0.0447168782215078};
    ASSERT_EQ(three.pairs.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(three.pairs[i].difference, d[i], 1e-9);
        EXPECT_NEAR(three.pairs[i].critical, crit[i], 1e-8);
        EXPECT_NEAR(three.pairs[i].P, p[i], 1e-11);
        EXPECT_EQ(three.pairs[i].different, i != 1);
    }
    // A level not above P: no comparisons.
    EXPECT_FALSE(ComputeSquaredRanksTest(kDistinct, kTitles, 0.05).compared);
    // Two samples: z of the first sample's sum; exchanging them turns its sign only.
    const SquaredRanksResult two = ComputeSquaredRanksTest({kDistinct[0], kDistinct[2]}, {}, 0.05);
    EXPECT_TRUE(two.twoSamples);
    EXPECT_NEAR(two.z, 0.637194388413288, 1e-11);
    EXPECT_NEAR(two.pTwoSided, 0.523998232455792, 1e-12);
    EXPECT_NEAR(two.pOneSided, 0.261999116227896, 1e-12);
    const SquaredRanksResult swapped =
        ComputeSquaredRanksTest({kDistinct[2], kDistinct[0]}, {}, 0.05);
    EXPECT_NEAR(swapped.z, -two.z, 1e-12);
    EXPECT_NEAR(swapped.pTwoSided, two.pTwoSided, 1e-12);
}

TEST(SquaredRanks, CommonOffsetLeavesTheTest) {
    // The groups plus a common offset against the same doubles less it (exact): the deviations
    // from each group's mean are those of the values without the offset, where the mean of the
    // raw sum (1e12 + 2.6 rounded to 1.2e-4) turned kTied's deviations of one size into
    // unequal ones and ranked them apart.
    for (const std::vector<GroupCells>& groups : {kDistinct, kTied})
        for (const double offset : {1e6, 1e9, 1e12}) {
            SCOPED_TRACE(offset);
            std::vector<GroupCells> shifted = groups, plain = groups;
            for (size_t g = 0; g < groups.size(); ++g)
                for (size_t i = 0; i < groups[g].size(); ++i)
                    if (groups[g][i] != M) {
                        shifted[g][i] += offset;
                        plain[g][i] = shifted[g][i] - offset;
                    }
            for (const bool two : {false, true}) {
                const std::vector<GroupCells> a =
                    two ? std::vector<GroupCells>{shifted[0], shifted[2]} : shifted;
                const std::vector<GroupCells> b =
                    two ? std::vector<GroupCells>{plain[0], plain[2]} : plain;
                const SquaredRanksResult r = ComputeSquaredRanksTest(a, kTitles, 0.5),
                                         r0 = ComputeSquaredRanksTest(b, kTitles, 0.5);
                if (two) {
                    EXPECT_NEAR(r.z, r0.z, 1e-13);
                    EXPECT_NEAR(r.pTwoSided, r0.pTwoSided, 1e-14);
                } else {
                    EXPECT_NEAR(r.T, r0.T, 1e-12);
                    EXPECT_NEAR(r.P, r0.P, 1e-14);
                    ASSERT_EQ(r.pairs.size(), r0.pairs.size());
                    for (size_t i = 0; i < r.pairs.size(); ++i)
                        EXPECT_NEAR(r.pairs[i].difference, r0.pairs[i].difference, 1e-11);
                }
            }
        }
}

}  // namespace
}  // namespace korvane::analyses::anova
