// rank_interval_test.cpp: order statistics of pairwise differences and Walsh averages against
// brute force, for data of any magnitude and sign; the critical counts and the exact
// signed-rank distribution against R.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "analyses/nonparametric/rank_interval_computation.h"

namespace korvane::analyses::nonparametric {
namespace {

// With ties the draws are rounded to quarters, leaving at most nine distinct values before
// scaling. The generator is taken by reference, so successive calls give different samples.
std::vector<double> Sample(std::mt19937& g, size_t n, double scale, double shift, bool ties) {
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> v(n);
    for (double& x : v) x = shift + scale * (ties ? std::round(u(g) * 4) / 4 : u(g));
    return v;
}

TEST(OrderStatistics, AgreeWithEveryDifferenceAndWalshAverageSorted) {
    struct Case {
        const char* name;
        size_t n1, n2;
        double scale, shift;
        bool ties;
    };
    // Values near 1e-6, large negative values and differences far past 32-bit integers.
    const Case cases[] = {
        {"small", 7, 5, 1, 0, false},
        {"ties", 40, 33, 3, 0, true},
        {"near 1e-6", 30, 25, 1e-6, 2e-6, false},
        {"large negative", 25, 31, 1e4, -5e9, false},
        {"past 32 bits", 20, 17, 3e12, 0, true},
        {"one each", 1, 1, 1, 0, false},
    };
    std::mt19937 g(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> x = Sample(g, c.n1, c.scale, c.shift, c.ties);
        // The opposite shift moves the differences away from zero to about twice the shift: -5e9
        // gives differences near -1e10, beyond the range of a 32-bit integer.
        std::vector<double> y = Sample(g, c.n2, c.scale, -c.shift, c.ties);
        std::sort(x.begin(), x.end());
        std::sort(y.begin(), y.end());
        std::vector<double> all;
        for (double a : x)
            for (double b : y) all.push_back(a - b);
        std::sort(all.begin(), all.end());
        // The first, a third, just past the middle and the last: both ends of the order and its
        // inside.
        for (int64_t k : {int64_t(1), int64_t(all.size() / 3), int64_t(all.size() / 2 + 1),
                          int64_t(all.size())}) {
            // With one value in each sample a third of the count rounds down to 0, which is not a
            // rank.
            if (k < 1) continue;
            double v = 0;
            ASSERT_TRUE(KthSmallestDifference(x, y, k, v));
            // Equality is exact on purpose: the selection must return a difference that occurs in
            // the data, not a value that merely converges to it.
            EXPECT_EQ(v, all[size_t(k - 1)]) << k;
        }
        std::vector<double> walsh;
        // Starting at i pairs each value with itself as well, so n values give n(n + 1) / 2
        // averages, 28 for the sample of seven.
        for (size_t i = 0; i < x.size(); ++i)
            for (size_t j = i; j < x.size(); ++j) walsh.push_back((x[i] + x[j]) / 2);
        std::sort(walsh.begin(), walsh.end());
        for (int64_t k : {int64_t(1), int64_t(walsh.size() / 2 + 1), int64_t(walsh.size())}) {
            double v = 0;
            ASSERT_TRUE(KthSmallestWalshAverage(x, k, v));
            EXPECT_EQ(v, walsh[size_t(k - 1)]) << k;
        }
    }
    double v = 0;
    // There are only two differences, and ranks count from 1, so both 3 and 0 must be refused.
    EXPECT_FALSE(KthSmallestDifference({1, 2}, {3}, 3, v));
    EXPECT_FALSE(KthSmallestDifference({1, 2}, {3}, 0, v));
}

TEST(OrderStatistics, ACancelStopsTheSelection) {
    std::vector<double> x(3000), y(3000);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = double(i) * 0.37;
        y[i] = double(i) * 0.11;
    }
    // Nine million differences are at stake, and the callback asks to stop on its first call; the
    // result must carry the cancelled flag.
    const ShiftInterval s = EstimateMannWhitneyInterval(x, y, 10, [](double) { return true; });
    EXPECT_TRUE(s.cancelled);
}

TEST(MannWhitneyInterval, CriticalCountsAndEstimates) {
    struct Case {
        int32_t n1, n2;
        double confidence;
        int64_t K;
        double coverage;  // per cent
        bool approximate;
    };
    // R 4.2: pwilcox(0, 4, 4) = 1/70, pwilcox(1, 4, 4) = 2/70; qwilcox(0.025, 9, 9) = 18 and
    // 1 - 2 pwilcox(17, 9, 9) = 0.960016454134; qwilcox(0.025, 31, 31) = 342.
    const Case cases[] = {
        // No count reaches 99 %: the limits are the extreme differences, which cover
        // 1 - 2 P(U <= 0), not 100 %.
        {4, 4, 0.99, 0, 100 * (1 - 2.0 / 70), false},
        {4, 4, 0.95, 1, 100 * (1 - 2.0 / 70), false},
        {9, 9, 0.95, 18, 96.0016454134, false},
        {31, 31, 0.95, 342, -1, false},
        {500, 500, 0.95, -1, 95, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.n1 << " and " << c.n2);
        const MannWhitneyCount k = FindMannWhitneyCriticalCount(c.n2, c.n1, c.confidence);
        EXPECT_EQ(k.approximate, c.approximate);
        // A negative K or coverage in the table means that the value is not compared in this loop.
        if (c.K >= 0) {
            EXPECT_EQ(k.K, c.K);
        }
        if (c.coverage >= 0) {
            // For 4 and 4 at 95 %, P(U <= 0) = 1/70 stays within 0.025 but 2/70 does not, so K is
            // 1 and the coverage is 1 - 2/70, about 97.1 %.
            EXPECT_NEAR((1 - 2 * k.achievedTail) * 100, c.coverage, 1e-8);
        }
    }
    // The normal count for 500 and 500, R 4.2: round(qnorm(0.025) * sqrt(500 * 500 * 1000 / 12)
    // + round(500 * 1001 / 2)) - round(500 * 501 / 2) = 116054.
    EXPECT_EQ(FindMannWhitneyCriticalCount(500, 500, 0.95).K, 116054);
    // A count of 0 still gives limits, the extreme differences 1 - 4 and 4 - 1. The estimate is
    // the median of all 16 differences, sample 1 minus sample 2.
    ShiftInterval s = EstimateMannWhitneyInterval({1, 2, 3, 4}, {1, 2, 3, 4}, 0);
    EXPECT_EQ(s.estimate, 0);
    EXPECT_EQ(s.lower, -3);
    EXPECT_EQ(s.upper, 3);
    s = EstimateMannWhitneyInterval({11, 12, 13, 14}, {1, 2, 3, 4}, 1);
    EXPECT_EQ(s.estimate, 10);
}

TEST(MannWhitneyInterval, FrequenciesSumToTheArrangements) {
    std::vector<double> f;
    ASSERT_EQ(GenerateMannWhitneyFrequencies(4, 4, f), 0);
    // R 4.2: dwilcox(0:16, 4, 4) * choose(8, 4)
    const double expected[] = {1, 1, 2, 3, 5, 5, 7, 7, 8, 7, 7, 5, 5, 3, 2, 1, 1};
    // U runs from 0 to 4 * 4, hence 17 entries; they sum to 70, the number of ways to choose 4 of
    // 8.
    ASSERT_EQ(f.size(), 17u);
    for (size_t i = 0; i < f.size(); ++i) EXPECT_EQ(f[i], expected[i]) << i;
    EXPECT_NE(GenerateMannWhitneyFrequencies(0, 4, f), 0);
}

TEST(SignedRankDistribution, SubsetCountsAndCriticalCounts) {
    // The count is cumulative: of the 32 subsets of 1..5 only the full set, with sum 15, exceeds
    // 14.
    EXPECT_EQ(CountSignedRankSubsets(14, 5), 31);
    for (int32_t n : {1, 10, 50}) EXPECT_EQ(CountSignedRankSubsets(0, n), 1);
    // R 4.2: psignrank(30, 20) * 2^20 = 1916.
    EXPECT_EQ(CountSignedRankSubsets(30, 20), 1916);
    // The table's counts are 1 + the largest t with P(T+ <= t) <= alpha/2 (0 when none).
    for (int32_t n = 4; n <= 29; ++n) {
        const double levels[3] = {0.99, 0.9, 0.95};
        for (double level : levels) {
            // K stops at the first sum whose tail exceeds alpha/2, which equals 1 + the largest
            // sum within it, and stays 0 when even the empty subset is too likely.
            int64_t K = 0;
            while (CountSignedRankSubsets(K, n) / std::ldexp(1.0, n) <= (1 - level) / 2) ++K;
            EXPECT_EQ(FindSignedRankCriticalCount(n, level).K, K) << n << " at " << level;
        }
    }
    // R 4.2: 1 - 2 psignrank(8, 10) = 0.951171875; 1 - 2 psignrank(0, 4) = 0.875.
    SignedRankCount c = FindSignedRankCriticalCount(10, 0.95);
    // P(T+ <= 8) is 25/1024 = 0.0244, just within 0.025, so the count is 9 and the coverage 1 -
    // 50/1024.
    EXPECT_EQ(c.K, 9);
    EXPECT_DOUBLE_EQ(c.achieved, 0.951171875);
    // A level outside the three tried above: 80 % is expected to give the same count as 95 %.
    EXPECT_EQ(FindSignedRankCriticalCount(10, 0.8).K, 9);
    // P(T+ = 0) is 1/16, already above 0.025, so K is 0. The coverage reported is that of the
    // extreme limits, 1 - 2/16, not 100 %.
    EXPECT_DOUBLE_EQ(FindSignedRankCriticalCount(4, 0.95).achieved, 0.875);
    c = FindSignedRankCriticalCount(30, 0.95);
    // At 30 pairs the count comes from the normal approximation, and -99 marks that there is no
    // exact coverage to report.
    EXPECT_EQ(c.achieved, -99);
    // round(30 31 / 4 + qnorm(0.025) sqrt(30 31 61 / 24)) + 1 = 138 (R 4.2).
    EXPECT_EQ(c.K, 138);
    // A count of 0 takes the smallest and largest Walsh averages as limits; the estimate is the
    // median of all ten averages.
    const ShiftInterval s = EstimateSignedRankInterval({1, 2, 3, 4}, 0);
    EXPECT_EQ(s.estimate, 2.5);
    EXPECT_EQ(s.lower, 1);
    EXPECT_EQ(s.upper, 4);
}

}  // namespace
}  // namespace korvane::analyses::nonparametric
