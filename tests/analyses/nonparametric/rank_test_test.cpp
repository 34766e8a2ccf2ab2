// rank_test_test.cpp: the Mann-Whitney exact, tied-exact and normal P values, the signed
// ranks statistic and the Smirnov distances, against R.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "analyses/nonparametric/rank_test_computation.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::nonparametric {
namespace {

using platform::runtime::MissingValue;

TEST(MannWhitney, LowerTailAgreesWithR) {
    struct Case {
        int32_t m, n;
        int64_t u;
        double P;  // R 4.2: pwilcox(u, m, n)
    };
    const Case cases[] = {{3, 3, 0, 0.05},
                          {9, 9, 23, 0.0679555738379268},
                          {30, 80, 1000, 0.0907854663469910},
                          {12, 7, 40, 0.4509010081765499},
                          {4, 4, 8, 0.5571428571428572}};
    for (const Case& c : cases) EXPECT_NEAR(MannWhitneyLowerTail(c.m, c.n, c.u), c.P, 1e-13);
    EXPECT_EQ(ExactMannWhitneyP(0, 3, 1), MissingValue);
    EXPECT_EQ(ExactMannWhitneyP(3, 3, -1), MissingValue);
}

TEST(MannWhitney, ExactTiedAndNormalBranches) {
    struct Case {
        const char* name;
        std::vector<double> x, y;
        bool exact;
        double U, R1, PL, PU, z;
    };
    const Case cases[] = {
        // R 4.2, wilcox.test(x, y): W = 58; pwilcox(58, 9, 9) = 0.943253805018511 and
        // pwilcox(57, 9, 9, lower.tail = FALSE) = 0.0679555738379.
        {"exact",
         {1.83, 0.50, 1.62, 2.48, 1.68, 1.88, 1.55, 3.06, 1.30},
         {0.878, 0.647, 0.598, 2.05, 1.06, 1.29, 1.07, 3.14, 1.28},
         true,
         58,
         103,
         0.943253805018511,
         0.0679555738379,
         0},
        // Exact given the ties: the 462 choices of 5 of the 11 mid-ranks enumerated in R 4.2
        // (combn), mean(U' <= 7) = 0.0865800865801, mean(U' >= 7) = 0.939393939393939.
        {"exact with ties",
         {1, 2, 2, 3, 5},
         {2, 3, 3, 4, 6, 7},
         true,
         7,
         22,
         0.0865800865801,
         0.939393939393939,
         0},
        // 40 and 35 values, rounded normal draws with many ties (R 4.2: set.seed(1),
        // round(rnorm(40, 10, 2)), round(rnorm(35, 11, 2))); wilcox.test(exact = FALSE,
        // correct = FALSE): W = 492.5, p = 0.0251695959017 = 2 pnorm(z).
        {"normal with ties",
         {9,  10, 8,  13, 11, 8,  11, 11, 11, 9,  13, 11, 9,  6,  12, 10, 10, 12, 12, 11,
          12, 12, 10, 6,  11, 10, 10, 7,  9,  11, 13, 10, 11, 10, 7,  9,  9,  10, 12, 12},
         {11, 10, 12, 12, 10, 10, 12, 13, 11, 13, 12, 10, 12, 9,  14, 15, 10, 9,
          12, 11, 16, 11, 12, 11, 10, 11, 7,  14, 11, 15, 12, 10, 12, 9,  8},
         false,
         492.5,
         1312.5,
         0.0125847979508,
         0.987415202049173,
         -2.2387898056169},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MannWhitneyTest t = ComputeMannWhitneyTest(c.x, c.y);
        ASSERT_EQ(t.fault, 0);
        EXPECT_EQ(t.exact, c.exact);
        EXPECT_EQ(t.U, c.U);
        EXPECT_EQ(t.Uprime, double(c.x.size() * c.y.size()) - c.U);
        EXPECT_EQ(t.R1, c.R1);
        EXPECT_NEAR(t.PL, c.PL, 1e-12);
        EXPECT_NEAR(t.PU, c.PU, 1e-12);
        EXPECT_NEAR(t.P2, std::min(1.0, 2 * std::min(c.PL, c.PU)), 1e-12);
        if (!c.exact) {
            EXPECT_NEAR(t.z, c.z, 1e-12);
        }
    }
    EXPECT_EQ(ComputeMannWhitneyTest({}, {1, 2}).fault, MannWhitneyTest::kSampleEmpty);
}

// Each one-sided P is its own tail, the observed U counted in both, whichever sample is larger
// ("lower" P(U' <= U): sample 1 tends to be smaller). Swapping the samples swaps the tails.
TEST(MannWhitney, EachTailInBothDirections) {
    struct Case {
        const char* name;
        std::vector<double> x, y;
        double PL, PU, P2;
    };
    const std::vector<double> large = {5.1, 6.3, 4.8, 5.9, 7.2, 5.4, 6.8, 4.2, 5.0, 6.1, 3.9, 5.6};
    const std::vector<double> small = {2.9, 3.4, 2.2, 4.4, 1.8, 3.1, 2.6, 5.3, 2.8, 3.7, 2.4};
    const std::vector<double> tiedA = {3, 5, 5, 6, 8, 8, 9, 10}, tiedB = {1, 2, 3, 3, 5, 6, 6, 7};
    const std::vector<double> n31a = {8.476, 9.815,  10.918, 8.096,  10.792, 10.46,  10.571, 12.633,
                                      7.962, 12.935, 8.91,   8.138,  8.967,  10.905, 10.704, 9.785,
                                      8.494, 9.104,  12.849, 10.8,   9.243,  8.515,  9.993,  7.067,
                                      9.431, 8.918,  12.721, 12.424, 10.256, 8.126,  12.201};
    const std::vector<double> n31b = {11.704, 11.455, 11.473, 9.296,  11.411, 12.601, 10.077, 8.041,
                                      11.588, 11.573, 9.379,  13.398, 8.411,  10.697, 5.469,  9.676,
                                      12.262, 9.089,  8.202,  11.454, 8.381,  10.534, 6.525,  7.177,
                                      9.093,  7.929,  12.724, 11.835, 8.43,   11.147, 11.836};
    const Case cases[] = {
        // R 4.2: wilcox.test(x, y, alternative = "less" / "greater"), W = 125.
        {"exact, sample 1 larger", large, small, 0.999977811930968, 3.32821035472805e-05,
         6.65642070945611e-05},
        {"exact, sample 1 smaller", small, large, 3.32821035472805e-05, 0.999977811930968,
         6.65642070945611e-05},
        // R 4.2, coin 1.4: wilcox_test(distribution = "exact"), U = 50 with ties; the same by
        // enumerating all 12870 splits (combn).
        {"tied exact, sample 1 larger", tiedA, tiedB, 0.977389277389277, 0.0297591297591298,
         0.0595182595182595},
        {"tied exact, sample 1 smaller", tiedB, tiedA, 0.0297591297591298, 0.977389277389277,
         0.0595182595182595},
        // 31 and 31 values (R 4.2: set.seed(3), round(rnorm(31, 10.4, 2), 3),
        // round(rnorm(31, 10, 2), 3)); wilcox.test(exact = FALSE, correct = FALSE), W = 456.
        {"normal", n31a, n31b, 0.36507535803464, 0.63492464196536, 0.73015071606928},
        {"normal, swapped", n31b, n31a, 0.63492464196536, 0.36507535803464, 0.73015071606928},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MannWhitneyTest t = ComputeMannWhitneyTest(c.x, c.y);
        ASSERT_EQ(t.fault, 0);
        EXPECT_NEAR(t.PL, c.PL, 1e-12 + 1e-10 * c.PL);
        EXPECT_NEAR(t.PU, c.PU, 1e-12 + 1e-10 * c.PU);
        EXPECT_NEAR(t.P2, c.P2, 1e-12 + 1e-10 * c.P2);
    }
}

TEST(MannWhitney, SizeRulesOfTheExactBranch) {
    auto exactFor = [](int32_t n1, int32_t n2, bool ties) {
        std::vector<double> x, y;
        for (int32_t i = 0; i < n1; ++i) x.push_back(ties ? i / 2 : 2 * i);
        for (int32_t i = 0; i < n2; ++i) y.push_back(ties ? i / 2 : 2 * i + 1);
        return ComputeMannWhitneyTest(x, y).exact;
    };
    EXPECT_TRUE(exactFor(30, 80, false));
    EXPECT_FALSE(exactFor(31, 31, false));
    EXPECT_FALSE(exactFor(10, 81, false));
    EXPECT_TRUE(exactFor(26, 80, true));   // W = 62037
    EXPECT_FALSE(exactFor(27, 80, true));  // W = 67060
    EXPECT_TRUE(exactFor(10, 80, true));
    EXPECT_FALSE(exactFor(80, 10, true));
}

TEST(SignedRanks, ExactNormalAndRefusals) {
    // R 4.2, wilcox.test(d): V = 50; alternative "less" 0.9931640625, "greater" 0.009765625.
    const std::vector<double> d = {1.1, -0.4, 1.4, 0.9, 0.85, 0.2, 0.7, 1.8, -0.45, 1.55};
    SignedRankTest t = ComputeSignedRankStatistics(d, std::vector<double>(d.size(), 0.0));
    ASSERT_EQ(t.fault, 0);
    EXPECT_TRUE(t.exact);
    EXPECT_EQ(t.statistic, 50);
    EXPECT_DOUBLE_EQ(t.PL, 0.9931640625);
    EXPECT_DOUBLE_EQ(t.PU, 0.009765625);
    EXPECT_DOUBLE_EQ(t.P2, 0.01953125);
    // The same differences negated: V = 5, the tails exchanged.
    std::vector<double> negated;
    for (double v : d) negated.push_back(-v);
    t = ComputeSignedRankStatistics(negated, std::vector<double>(d.size(), 0.0));
    EXPECT_EQ(t.statistic, 5);
    EXPECT_DOUBLE_EQ(t.PL, 0.009765625);
    EXPECT_DOUBLE_EQ(t.PU, 0.9931640625);
    // Every difference positive: V = 78 is the largest sum, so P(V' <= 78) = 1 and
    // P(V' >= 78) = 1/4096 (R 4.2: wilcox.test(d, alternative = "less" / "greater")).
    t = ComputeSignedRankStatistics({0.3, 1.2, 0.8, 2.1, 0.5, 1.7, 0.9, 1.1, 2.6, 0.4, 1.5, 3.0},
                                    std::vector<double>(12, 0.0));
    EXPECT_EQ(t.statistic, 78);
    EXPECT_EQ(t.PL, 1);
    EXPECT_DOUBLE_EQ(t.PU, 1.0 / 4096);
    // Differences 1..5: T+ = 15, P(T+' >= 15) = 1/32, P(T+' <= 15) = 1.
    t = ComputeSignedRankStatistics({1, 2, 3, 4, 5}, {0, 0, 0, 0, 0});
    EXPECT_EQ(t.PL, 1);
    EXPECT_DOUBLE_EQ(t.PU, 1.0 / 32);
    EXPECT_DOUBLE_EQ(t.P2, 2.0 / 32);
    // At the middle: T+ = 5 of 10, both tails 9/16 (subsets of 1..4 with sums up to 5), P2 1.
    t = ComputeSignedRankStatistics({1, -2, -3, 4}, {0, 0, 0, 0});
    EXPECT_EQ(t.statistic, 5);
    EXPECT_EQ(t.PL, 9.0 / 16);
    EXPECT_EQ(t.PU, 9.0 / 16);
    EXPECT_EQ(t.P2, 1);
    // A sum ending in one half (tied ranks 1.5, 1.5, 3, 4; T+ = 1.5) is taken towards the
    // middle: P(T+' <= 2) = 3/16 and P(T+' >= 1) = P(T+' <= 9) = 15/16.
    t = ComputeSignedRankStatistics({1, -1, -2, -3}, {0, 0, 0, 0});
    EXPECT_EQ(t.statistic, 1.5);
    EXPECT_EQ(t.PL, 3.0 / 16);
    EXPECT_EQ(t.PU, 15.0 / 16);
    // Zero differences count as pairs but not as ranks.
    t = ComputeSignedRankStatistics({1, 2, 3, 3}, {1, 0, 0, 3});
    EXPECT_EQ(t.n, 4);
    EXPECT_EQ(t.nz, 2);
    // 60 pairs whose signed ranks cancel: S = 0, z = 0, P = 1/2.
    std::vector<double> x;
    for (int i = 1; i <= 30; ++i) {
        x.push_back(i);
        x.push_back(-i);
    }
    t = ComputeSignedRankStatistics(x, std::vector<double>(x.size(), 0.0));
    EXPECT_FALSE(t.exact);
    EXPECT_EQ(t.statistic, 0);
    EXPECT_EQ(t.PL, 0.5);
    EXPECT_EQ(t.PU, 0.5);
    EXPECT_EQ(t.P2, 1);
    EXPECT_NE(t.T, 0);
    EXPECT_EQ(ComputeSignedRankStatistics({2, 3}, {2, 3}).fault, SignedRankTest::kNoDifference);
}

TEST(Smirnov, DistancesAndPAgainstR) {
    // R 4.2, ks.test(x, y): D = 0.25, p = 0.868981671176; alternative "greater" D^+ =
    // 0.0833333333333 and "less" D^- = 0.25.
    const SmirnovTest t =
        ComputeSmirnovStatistics({4.1, 2.3, 5.6, 1.2, 3.3, 6.8, 2.9, 4.8, 5.1, 3.9, 6.1, 1.8},
                                 {3.0, 2.1, 4.4, 1.9, 2.2, 5.5, 3.6, 3.1, 4.9, 2.8, 5.2, 1.1});
    EXPECT_DOUBLE_EQ(t.D, 0.25);
    EXPECT_NEAR(t.D1, 1.0 / 12, 1e-15);
    EXPECT_DOUBLE_EQ(t.D2, 0.25);
    EXPECT_NEAR(t.P, 0.868981671176, 1e-9);
    // Each one-sided P is the exact tail of its own distance, not half the two-sided P (which
    // would give 0.5 for D+ = 1/12): R 4.2, ks.test(x, y, exact = TRUE), "greater"
    // 0.923076923076923, "less" 0.483516483516483.
    EXPECT_NEAR(t.P1, 0.923076923076923, 1e-13);
    EXPECT_NEAR(t.P2, 0.483516483516483, 1e-13);
    // Sample 1 larger: D+ = 0 (P 1) and D- = 2/3; R 4.2 "less" 0.0541125541125581, and
    // 0.0541125541125541 by enumerating the 462 splits (combn).
    const SmirnovTest larger =
        ComputeSmirnovStatistics({1.1, 2.5, 3.2, 4.0, 5.7, 6.6}, {0.4, 0.9, 1.8, 2.0, 3.0});
    EXPECT_EQ(larger.D1, 0);
    EXPECT_EQ(larger.P1, 1);
    EXPECT_NEAR(larger.D2, 2.0 / 3, 1e-15);
    EXPECT_NEAR(larger.P2, 0.0541125541125541, 1e-13);
    // Past 10000 pairs the limit law: exp(-2 m n d^2 / (m + n)).
    EXPECT_NEAR(SmirnovOneSidedP(101, 100, 0.1), std::exp(-2.0 * 10100 / 201 * 0.01), 1e-15);
    EXPECT_EQ(SmirnovOneSidedP(0, 5, 0.1), MissingValue);
    struct Case {
        std::vector<double> x, y;
        double D1, D2;
    };
    const Case cases[] = {
        {{1, 2, 3}, {4, 5, 6}, 1, 0}, {{1, 2}, {2, 3}, 0.5, 0}, {{1, 2}, {1, 2}, 0, 0}};
    for (const Case& c : cases) {
        const SmirnovTest s = ComputeSmirnovStatistics(c.x, c.y);
        EXPECT_EQ(s.D1, c.D1);
        EXPECT_EQ(s.D2, c.D2);
        EXPECT_EQ(s.D, std::max(c.D1, c.D2));
    }
}

}  // namespace
}  // namespace korvane::analyses::nonparametric
