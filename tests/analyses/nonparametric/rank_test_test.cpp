// rank_test_test.cpp: the Mann-Whitney exact, tied-exact and normal P values, the signed
// ranks statistic and the Smirnov distances, against R.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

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
        double U, R1, P, z;
    };
    const Case cases[] = {
        // R 4.2, wilcox.test(x, y): W = 58; U lies above n1 n2 / 2, so P is the upper tail
        // pwilcox(57, 9, 9, lower.tail = FALSE) = 0.0679555738379.
        {"exact",
         {1.83, 0.50, 1.62, 2.48, 1.68, 1.88, 1.55, 3.06, 1.30},
         {0.878, 0.647, 0.598, 2.05, 1.06, 1.29, 1.07, 3.14, 1.28},
         true,
         58,
         103,
         0.0679555738379,
         0},
        // Exact given the ties: the 462 choices of 5 of the 11 mid-ranks enumerated in R 4.2
        // (combn), mean(U' <= 7) = 0.0865800865801.
        {"exact with ties", {1, 2, 2, 3, 5}, {2, 3, 3, 4, 6, 7}, true, 7, 22, 0.0865800865801, 0},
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
        EXPECT_NEAR(t.P, c.P, 1e-12);
        if (!c.exact) {
            EXPECT_NEAR(t.z, c.z, 1e-12);
        }
    }
    EXPECT_EQ(ComputeMannWhitneyTest({}, {1, 2}).fault, MannWhitneyTest::kSampleEmpty);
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
    // R 4.2, wilcox.test(d): V = 50, p = 0.01953125; psignrank(49, 10) = 0.990234375.
    const std::vector<double> d = {1.1, -0.4, 1.4, 0.9, 0.85, 0.2, 0.7, 1.8, -0.45, 1.55};
    SignedRankTest t = ComputeSignedRankStatistics(d, std::vector<double>(d.size(), 0.0));
    ASSERT_EQ(t.fault, 0);
    EXPECT_TRUE(t.exact);
    EXPECT_EQ(t.statistic, 50);
    EXPECT_DOUBLE_EQ(t.P, 0.990234375);
    // Differences 1..5: T+ = 15, P(T+ <= 14) = 31/32.
    t = ComputeSignedRankStatistics({1, 2, 3, 4, 5}, {0, 0, 0, 0, 0});
    EXPECT_DOUBLE_EQ(t.P, 31.0 / 32);
    // Within 0.6 of the mean: one half.
    t = ComputeSignedRankStatistics({1, -2, -3, 4}, {0, 0, 0, 0});
    EXPECT_EQ(t.statistic, 5);
    EXPECT_EQ(t.P, 0.5);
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
    EXPECT_EQ(t.P, 0.5);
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
