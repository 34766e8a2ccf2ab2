// rank_correlation_test.cpp: Kendall's statistics against the worked case, R and a count of
// every pair, in agreement with the program's other Kendall routine; Spearman's rho, its
// interval and tails against R.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "analyses/nonparametric/rank_correlation_computation.h"
#include "numeric/kendall_tau_text.h"
#include "numeric/p_value_text.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"
#include "tests/support/test_values.h"

namespace korvane::analyses::nonparametric {
namespace {

using korvane::testing::kZ95;
using platform::runtime::MissingValue;

// The second sample follows the first except for its last two values, so of the ten pairs only one
// is discordant: 9 - 1 = 8 for S and 8 / 10 for tau.
TEST(Kendall, WorkedCaseAndItsReverse) {
    const std::vector<double> x = {1, 2, 3, 4, 5}, y = {1, 2, 3, 5, 4};
    const KendallStatistics k = ComputeKendallStatistics(kZ95, x, y);
    ASSERT_EQ(k.fault, 0);
    EXPECT_EQ(k.concordant, 9);
    EXPECT_EQ(k.discordant, 1);
    EXPECT_EQ(k.S, 8);
    EXPECT_EQ(k.M, 10);
    EXPECT_DOUBLE_EQ(k.tau, 0.8);
    // Without ties the variance of S is n(n - 1)(2n + 5) / 18, here 5 * 4 * 15 / 18 = 50/3.
    EXPECT_NEAR(k.varS, 50.0 / 3, 1e-12);
    // Scores 4, 4, 4, 2, 2: SS = 4.8 and sigma^2 = 0.072.
    EXPECT_NEAR(k.lower, 0.8 - kZ95 * std::sqrt(0.072), 1e-12);
    // The unclipped limit would be 0.8 + 1.96 * 0.268, about 1.33; limits are cut off at the range
    // of tau, hence an exact 1.
    EXPECT_EQ(k.upper, 1);
    // z1 is S over its standard deviation, 8 / 4.082. z2 below takes 1 off S first as continuity
    // correction, 7 / 4.082, which makes its P value the larger one.
    EXPECT_NEAR(k.z1, 1.959591794, 1e-9);
    EXPECT_NEAR(k.P2_1, 0.0500, 5e-5);
    EXPECT_NEAR(k.z2, 1.714642819, 1e-9);
    EXPECT_NEAR(k.P2_2, 0.0864, 5e-5);
    // The observed score counts in both tails: P(S >= 8) = 5/120, P(S <= 8) = 119/120.
    EXPECT_NEAR(k.PU3, 5.0 / 120, 1e-14);
    EXPECT_NEAR(k.PL3, 119.0 / 120, 1e-14);
    EXPECT_NEAR(k.P2_3, 10.0 / 120, 1e-14);
    // Reversing the second sample turns each concordant pair into a discordant one, so S changes
    // sign and the small tail moves from PU3 to PL3. The two-sided value must stay the same.
    const KendallStatistics r = ComputeKendallStatistics(kZ95, x, {4, 5, 3, 2, 1});
    EXPECT_EQ(r.S, -8);
    EXPECT_NEAR(r.PL3, 5.0 / 120, 1e-14);
    EXPECT_NEAR(r.P2_3, 10.0 / 120, 1e-14);
}

TEST(Kendall, AgainstRWithAndWithoutTies) {
    struct Case {
        const char* name;
        std::vector<double> x, y;
        double tau, P2;  // P2: R's p.value
        int set;         // which of our sets R computed: 1 normal, 2 corrected, 3 exact
    };
    const std::vector<double> kx = {4.1, 2.3, 5.6, 1.2, 3.3, 6.8, 2.9, 4.8, 5.1, 3.9, 6.1, 1.8};
    const std::vector<double> ky = {3.0, 2.1, 4.4, 1.9, 2.2, 5.5, 3.6, 3.1, 4.9, 2.8, 5.2, 1.1};
    const std::vector<double> tx = {1, 2, 2, 3, 3, 3, 4, 5, 5, 6, 7, 7};
    const std::vector<double> ty = {2, 1, 3, 3, 2, 4, 4, 6, 5, 5, 7, 7};
    // R 4.2, cor.test(method = "kendall"): exact without ties; with ties exact = FALSE and
    // continuity FALSE, then TRUE.
    const Case cases[] = {
        {"untied, exact", kx, ky, 0.818181818182, 4.41292889211e-05, 3},
        {"ties, normal", tx, ty, 0.826474506134108, 0.000427098659601, 1},
        {"ties, corrected", tx, ty, 0.826474506134108, 0.000555845472481, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A critical value of 0 asks for the tests without an interval, which is why the lower
        // limit is expected to be missing below.
        const KendallStatistics k = ComputeKendallStatistics(0, c.x, c.y);
        ASSERT_EQ(k.fault, 0);
        EXPECT_NEAR(k.tau, c.tau, 1e-12);
        const double P = c.set == 1 ? k.P2_1 : c.set == 2 ? k.P2_2 : k.P2_3;
        // The tolerance is mostly absolute because R's values are quoted to about twelve digits;
        // the relative part matters only for larger P values.
        EXPECT_NEAR(P, c.P2, 1e-12 + 1e-9 * c.P2);
        EXPECT_EQ(k.lower, MissingValue);
    }
}

TEST(Kendall, CountsAgreeWithEveryPairAndWithTheOtherRoutine) {
    std::mt19937 g(11);
    std::uniform_int_distribution<int> d(0, 9);
    // Two pairs is the smallest size without a fault, and there a tied y leaves nothing to
    // compare. With 150 pairs drawn from so few values ties are certain, so both the tied and the
    // untied paths can be reached.
    for (int n : {2, 3, 17, 150}) {
        SCOPED_TRACE(n);
        std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            x[size_t(i)] = d(g);
            // Half of x is added to correlate the samples. Halves are exact in binary, so equal
            // sums compare equal and the tie counts below need no tolerance.
            y[size_t(i)] = d(g) + 0.5 * x[size_t(i)];
        }
        // Set after y is computed, so y keeps the values drawn from the old x. With x never
        // constant, only a constant y can make the routine refuse the data.
        x[0] = 0;  // at least two x values
        x[1] = 9;
        double C = 0, D = 0, tiesX = 0, tiesY = 0;
        std::vector<double> score(static_cast<size_t>(n), 0.0);
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                const double a = x[size_t(i)] - x[size_t(j)], b = y[size_t(i)] - y[size_t(j)];
                // A pair tied in both variables adds to both counts, and T1x and T1y are expected
                // to count it in the same way.
                tiesX += a == 0;
                tiesY += b == 0;
                // The sign of the product scores the pair: 1 when both differences agree, -1 when
                // they oppose, 0 when either is tied.
                const double s = a * b > 0 ? 1 : a * b < 0 ? -1 : 0;
                C += s > 0;
                D += s < 0;
                // Each pair's score goes to both of its members, so the scores sum to 2S. That is
                // why their mean is taken as 2S / n further down.
                score[size_t(i)] += s;
                score[size_t(j)] += s;
            }
        const KendallStatistics k = ComputeKendallStatistics(kZ95, x, y);
        // All n(n - 1) / 2 pairs tied in y means y is constant and tau is undefined, so the fault
        // is the expected result.
        if (tiesY == double(n) * (n - 1) / 2) {
            EXPECT_EQ(k.fault, KendallStatistics::kAllTied);
            continue;
        }
        ASSERT_EQ(k.fault, 0);
        EXPECT_EQ(k.concordant, C);
        EXPECT_EQ(k.discordant, D);
        EXPECT_EQ(k.T1x, tiesX);
        EXPECT_EQ(k.T1y, tiesY);
        const double nn = n, mean = 2 * k.S / nn;
        double SS = 0;
        for (double c : score) SS += (c - mean) * (c - mean);
        // For the worked case above this gives 2/20 * (6/80 * 4.8 + 1 - 0.64) = 0.072. With two
        // pairs the SS term vanishes through its factor n - 2.
        const double sigma2 = 2 / (nn * (nn - 1)) *
                              (2 * (nn - 2) / (nn * (nn - 1) * (nn - 1)) * SS + 1 - k.tau * k.tau);
        // Rounding could push the variance just under zero when tau is 1 or -1, so it is floored
        // before the root; the limit itself never goes below -1.
        EXPECT_NEAR(k.lower, std::max(-1.0, k.tau - kZ95 * std::sqrt(std::max(sigma2, 0.0))),
                    1e-12);
        // The program's other Kendall routine gives the same tau and P.
        QString tauText, pText;
        numeric::ReportNumberFormats formats{
            [](double v) { return report::FormatStatDefault(v); },
            [](double v, int32_t dp) { return report::FormatStat(v, dp); }};
        numeric::ComputeKendallTauText(x, y, n, tauText, pText, formats);
        // Only the end of the text is compared, so whatever the routine writes before the number
        // does not matter here. Both sides use the same formatter.
        EXPECT_TRUE(tauText.endsWith(report::FormatStatDefault(k.tau))) << tauText.toStdString();
        // The other routine is expected to report the continuity-corrected normal P with ties and
        // the exact one without.
        const double P = k.ties() ? k.P2_2 : k.P2_3;
        // Doubling a tail that includes the observed score can exceed 1: four pairs with S = 0
        // have a tail of 15/24. The cap is applied before formatting.
        EXPECT_TRUE(pText.startsWith(numeric::FormatPValue(std::min(1.0, P))))
            << pText.toStdString();
    }
    EXPECT_EQ(ComputeKendallStatistics(kZ95, {1}, {2}).fault, KendallStatistics::kTooFew);
    EXPECT_EQ(ComputeKendallStatistics(kZ95, {1, 1, 1}, {1, 2, 3}).fault,
              KendallStatistics::kAllTied);
    // Each observation has the same score, 3, so SS and 1 - tau^2 are both 0 and the interval
    // shrinks to the single point 1.
    const KendallStatistics perfect = ComputeKendallStatistics(kZ95, {1, 2, 3, 4}, {2, 4, 6, 8});
    EXPECT_EQ(perfect.tau, 1);
    EXPECT_EQ(perfect.lower, 1);
    EXPECT_EQ(perfect.upper, 1);
    EXPECT_EQ(ComputeKendallStatistics(kZ95, {1, 2}, {1, 1}).fault, KendallStatistics::kAllTied);
    // The callback asks to stop at once, and even three pairs must report the cancel instead of a
    // result.
    EXPECT_EQ(
        ComputeKendallStatistics(kZ95, {1, 2, 3}, {1, 2, 3}, [](double) { return true; }).fault,
        KendallStatistics::kCancelled);
}

TEST(Spearman, WorkedCaseAndR) {
    // rho = 0.9; Fisher limits 0.0861 and 0.9934; D = 2 and the tails include it:
    // P(D' <= 2) = 5/120, P(D' >= 2) = 119/120, two-sided 10/120.
    SpearmanStatistics s = ComputeSpearmanStatistics({1, 2, 3, 4, 5}, {1, 2, 3, 5, 4}, 0.95);
    EXPECT_NEAR(s.rho, 0.9, 1e-14);
    // On Fisher's scale the half-width is 1.96 / sqrt(5 - 3) = 1.386 around atanh(0.9) = 1.472,
    // which transforms back to these limits.
    EXPECT_NEAR(s.lower, 0.0861, 5e-5);
    EXPECT_NEAR(s.upper, 0.9934, 5e-5);
    ASSERT_TRUE(s.pValues);
    // A large rho means a small D, so PU is the tail P(D' <= 2): the identity and the four swaps
    // of neighbouring ranks, 5 of 120 orders.
    EXPECT_NEAR(s.PU, 5.0 / 120, 1e-14);
    EXPECT_NEAR(s.PL, 119.0 / 120, 1e-14);
    EXPECT_NEAR(s.P2, 10.0 / 120, 1e-14);
    // R 4.2, cor.test(kx, ky, method = "spearman"): rho = 0.916083916084; tanh(atanh(rho) -+
    // qnorm(0.975) / 3) = 0.721510925446, 0.976564513064.
    s = ComputeSpearmanStatistics({4.1, 2.3, 5.6, 1.2, 3.3, 6.8, 2.9, 4.8, 5.1, 3.9, 6.1, 1.8},
                                  {3.0, 2.1, 4.4, 1.9, 2.2, 5.5, 3.6, 3.1, 4.9, 2.8, 5.2, 1.1},
                                  0.95);
    EXPECT_NEAR(s.rho, 0.916083916084, 1e-12);
    EXPECT_NEAR(s.lower, 0.721510925446, 1e-11);
    EXPECT_NEAR(s.upper, 0.976564513064, 1e-11);
    // Mid-ranks with ties; R 4.2: cor(rank(tx), rank(ty)) = 0.921434447943.
    s = ComputeSpearmanStatistics({1, 2, 2, 3, 3, 3, 4, 5, 5, 6, 7, 7},
                                  {2, 1, 3, 3, 2, 4, 4, 6, 5, 5, 7, 7}, 0.95);
    EXPECT_NEAR(s.rho, 0.921434447943, 1e-12);
    s = ComputeSpearmanStatistics({1, 2, 3, 4}, {4, 3, 2, 1}, 0.95);
    // The flag covers a perfect negative correlation too, and the P values remain available with
    // four pairs.
    EXPECT_TRUE(s.perfect);
    EXPECT_TRUE(s.pValues);
    // Three pairs are too few for P values, while the four above are enough.
    EXPECT_EQ(ComputeSpearmanStatistics({1, 2, 3}, {1, 3, 2}, 0.95).pValues, false);
    // A constant sample has no spread in its ranks, so rho is undefined and comes back as the
    // missing value.
    EXPECT_EQ(ComputeSpearmanStatistics({1, 1, 1, 1}, {1, 2, 3, 4}, 0.95).rho, MissingValue);
}

// The one-sided P values in both directions, each its own tail: R 4.2, cor.test(x, y) and
// cor.test(x, -y) with alternative "greater" and "less"; Kendall exact (T = 37 and 8) and with
// exact = FALSE, continuity = TRUE; Spearman exact for 8 pairs (S = 8 and 160). For 10 pairs
// R's series differs; the exact tails P(D' <= 30) = 0.0029092261904761904 and P(D' >= 30) =
// 0.9976446759259259 count all 10! permutations by their sum D (dynamic programming over the
// ranks used).
TEST(RankCorrelation, OneSidedTailsInBothDirections) {
    const std::vector<double> x = {1.2, 2.4, 3.1, 4.8, 5.0, 6.3, 7.7, 8.1, 9.4, 10.6};
    const std::vector<double> y = {2.0, 1.1, 3.9, 3.2, 6.1, 4.4, 8.8, 7.0, 9.9, 5.5};
    std::vector<double> minusY;
    // Negation reverses the ranks of y and swaps the 37 concordant pairs with the 8 discordant
    // ones, so the second case expects the same numbers with upper and lower exchanged.
    for (double v : y) minusY.push_back(-v);
    struct Case {
        const char* name;
        const std::vector<double>& y;
        double kendallUpper, kendallLower, correctedUpper, correctedLower;
        double spearman8Upper, spearman8Lower, spearmanUpper, spearmanLower;
    };
    const Case cases[] = {
        {"positive", y, 0.0045742394179894, 0.997656525573192, 0.00613303069310649,
         0.993866969306894, 0.00228174603174603, 0.998883928571429, 0.0029092261904761904,
         0.9976446759259259},
        {"negative", minusY, 0.997656525573192, 0.0045742394179894, 0.993866969306894,
         0.00613303069310649, 0.998883928571429, 0.00228174603174603, 0.9976446759259259,
         0.0029092261904761904},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KendallStatistics k = ComputeKendallStatistics(0, x, c.y);
        ASSERT_EQ(k.fault, 0);
        EXPECT_NEAR(k.PU3, c.kendallUpper, 1e-13);
        EXPECT_NEAR(k.PL3, c.kendallLower, 1e-13);
        // S is 37 - 8 = 29 and its variance 125, so the corrected z is 28 / 11.18 = 2.504 for both
        // tails and they sum to 1. The exact tails both include the observed score and sum to
        // slightly more.
        EXPECT_NEAR(k.PU2, c.correctedUpper, 1e-13);
        EXPECT_NEAR(k.PL2, c.correctedLower, 1e-13);
        // The first eight pairs only swap neighbouring ranks, giving D = 8; with y negated D is
        // 168 - 8 = 160.
        const SpearmanStatistics s8 = ComputeSpearmanStatistics(
            {x.begin(), x.begin() + 8}, {c.y.begin(), c.y.begin() + 8}, 0.95);
        ASSERT_TRUE(s8.pValues);
        EXPECT_NEAR(s8.PU, c.spearman8Upper, 1e-14);
        EXPECT_NEAR(s8.PL, c.spearman8Lower, 1e-14);
        const SpearmanStatistics s = ComputeSpearmanStatistics(x, c.y, 0.95);
        ASSERT_TRUE(s.pValues);
        EXPECT_NEAR(s.PU, c.spearmanUpper, 1e-12);
        EXPECT_NEAR(s.PL, c.spearmanLower, 1e-12);
    }
}

}  // namespace
}  // namespace korvane::analyses::nonparametric
