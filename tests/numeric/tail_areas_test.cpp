// tail_areas_test.cpp: upper tails of chi-square, F, t and Kendall, and the critical values.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/tail_areas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "numeric/numlib_routines.h"
#include "platform/runtime/missing_value.h"

namespace {

using namespace korvane::numeric;
using korvane::platform::runtime::MissingValue;

struct TailRow {
    double stat, df1, df2, expected;
};

TEST(TailAreas, ChiSquareFAndTMatchIndependentValues) {
    // R 4.2: pchisq(3.84, 1, lower = F), pchisq(10, 5.5, lower = F)
    const TailRow chi[] = {{3.84, 1, 0, 0.050043521248705224}, {10, 5.5, 0, 0.098079192934205486}};
    for (const auto& r : chi)
        EXPECT_NEAR(ChiSquareTailP(r.stat, r.df1), r.expected, 1e-12 * r.expected);
    // R 4.2: pf(2.5, 3, 10, lower = F), pf(0.5, 4.5, 7, lower = F)
    const TailRow f[] = {{2.5, 3, 10, 0.11903956265827811}, {0.5, 4.5, 7, 0.75434147914712435}};
    for (const auto& r : f)
        EXPECT_NEAR(FTailP(r.stat, r.df1, r.df2), r.expected, 1e-12 * r.expected);
    // R 4.2: pt(2.1, 7, lower = F), pt(-1.3, 12, lower = F)
    const TailRow t[] = {{2.1, 7, 0, 0.036935598106461298}, {-1.3, 12, 0, 0.89099141445824293}};
    for (const auto& r : t) {
        EXPECT_NEAR(TTailP(r.stat, r.df1), r.expected, 1e-12 * r.expected);
        EXPECT_NEAR(TTailP(-r.stat, r.df1), 1.0 - r.expected, 1e-12);
    }
}

TEST(TailAreas, BoundariesAndMissing) {
    EXPECT_EQ(TTailP(0.0, 5), 0.5);
    EXPECT_EQ(FTailP(0.0, 3, 4), 1.0);
    EXPECT_EQ(FTailP(-1.0, 3, 4), MissingValue);
    EXPECT_EQ(FTailP(1.0, 0, 4), MissingValue);
    EXPECT_EQ(ChiSquareTailP(MissingValue, 3), MissingValue);
    EXPECT_EQ(ChiSquareTailP(2.0, 0), MissingValue);
    EXPECT_EQ(ChiSquareTailP(-1.0, 2), MissingValue);
    EXPECT_EQ(TTailP(MissingValue, 3), MissingValue);
    EXPECT_EQ(FTailP(MissingValue, 3, 4), MissingValue);
}

TEST(TailAreas, QuantileForConfidence) {
    struct Row {
        int32_t df;
        double confidence, expected;
    } rows[] = {
        {0, 0.95, 1.9599639845400536},   // R 4.2: qnorm(0.975)
        {10, 0.95, 2.2281388519862739},  // R 4.2: qt(0.975, 10)
        {3, 0.99, 5.8409093097333544},   // R 4.2: qt(0.995, 3)
    };
    for (const auto& r : rows) {
        double value = 0, alpha = 0;
        QuantileForConfidence(r.df, value, r.confidence, alpha);
        EXPECT_NEAR(value, r.expected, 1e-9 * r.expected) << r.df;
        EXPECT_NEAR(alpha, 1.0 - r.confidence, 1e-15);
    }
    double value = 1, alpha = 0;
    QuantileForConfidence(0, value, 1.0, alpha);  // 1 - h = 1 is outside the quantile's range
    EXPECT_EQ(value, 0.0);
}

TEST(KendallTail, ExactTable) {
    // n = 4: null frequencies 1 3 5 6 5 3 1 for S = -6 .. 6 (24 orderings).
    struct Row {
        int32_t S, n;
        double expected;
    } rows[] = {
        {6, 4, 1.0 / 24},
        {4, 4, 4.0 / 24},
        {3, 4, 4.0 / 24},
        {-6, 4, 1.0},
        {0, 4, 15.0 / 24},
        {10, 5, 1.0 / 120},
        {13, 10, 0.14562417328042329},     // R 4.2: sum of the Kendall frequency recursion, n = 10
        {301, 50, 0.0057850782114801935},  // same, n = 50, S >= 301
        {-25, 50, 0.58563501069554669},    // same, n = 50, S >= -25
    };
    for (const auto& r : rows) {
        int32_t fault = 0;
        EXPECT_NEAR(KendallTailP(r.S, r.n, fault), r.expected, 1e-13 * r.expected)
            << r.S << " " << r.n;
        EXPECT_EQ(fault, 0);
    }
    int32_t fault = 0;
    EXPECT_NEAR(KendallTailP(1225, 50, fault), std::exp(-std::lgamma(51.0)),
                1e-12 * std::exp(-std::lgamma(51.0)));
}

TEST(KendallTail, FaultsAndSeriesBranch) {
    int32_t fault = 0;
    EXPECT_EQ(KendallTailP(0, 1, fault), 0.0);
    EXPECT_EQ(fault, 1);
    fault = 0;
    EXPECT_EQ(KendallTailP(7, 4, fault), 0.0);
    EXPECT_EQ(fault, 3);
    // n = 51 takes the series: no fault even for a score beyond the largest, clamped to [0, 1].
    fault = 0;
    EXPECT_EQ(KendallTailP(5000, 51, fault), 0.0);
    EXPECT_EQ(KendallTailP(-5000, 51, fault), 1.0);
    EXPECT_EQ(fault, 0);
    // The series agrees with the normal tail with continuity correction to about 1e-3 here.
    const double n = 200, sigma = std::sqrt(n * (n - 1) * (2 * n + 5) / 18);
    const double x = (1500 - 1) / sigma;
    EXPECT_NEAR(KendallTailP(1500, 200, fault), 1.0 - lib::ALNORM(&x), 1e-3);
}

TEST(KendallTail, TwoSidedIsRightForNegativeScores) {
    // Perfectly discordant n = 4: 2 * P(S' <= -6) = 2/24 (was reported as 0 from 1 - P(S' >= S)).
    struct Row {
        int32_t S, n;
        double expected;
    } rows[] = {{-6, 4, 1.0 / 12},
                {6, 4, 1.0 / 12},
                {-4, 4, 8.0 / 24},
                {0, 4, 1.0},
                {-13, 10, 2 * 0.14562417328042329}};
    for (const auto& r : rows) {
        int32_t fault = 0;
        EXPECT_NEAR(KendallTwoSidedP(r.S, r.n, fault), r.expected, 1e-13) << r.S;
        EXPECT_EQ(fault, 0);
    }
}

TEST(KendallCritical, ExactAndLargeSamples) {
    // R 4.2 from the Kendall frequency recursion: the largest S with P(S' >= S) >= 0.025.
    struct Row {
        int32_t n, S;
        double P;
    } rows[] = {{10, 21, 0.036275077160493829}, {30, 109, 0.026723327023407267}};
    for (const auto& r : rows) {
        double P = 0;
        int32_t S = 0, fault = 0;
        const double tau = KendallCriticalTau(0.025, P, S, r.n, fault);
        EXPECT_EQ(fault, 0);
        EXPECT_EQ(S, r.S);
        EXPECT_NEAR(P, r.P, 1e-13);
        EXPECT_DOUBLE_EQ(tau, r.S / (r.n * (r.n - 1) / 2.0));
    }
    // n = 200: the critical score (about 1860) lies beyond the old upward limit of 1005.
    double P = 0;
    int32_t S = 0, fault = 0;
    KendallCriticalTau(0.025, P, S, 200, fault);
    EXPECT_EQ(fault, 0);
    EXPECT_GT(S, 1005);
    int32_t f2 = 0;
    EXPECT_GE(KendallTailP(S, 200, f2), 0.025);
    EXPECT_LT(KendallTailP(S + 1, 200, f2), 0.025);
    // n = 1: no score qualifies.
    EXPECT_EQ(KendallCriticalTau(0.025, P, S, 1, fault), 0.0);
    EXPECT_EQ(fault, 1);
}

TEST(SpearmanCritical, ExactAndLargeSamples) {
    // R 4.2: enumeration of the 5040 permutations of n = 7: P(D' < 18) = 0.04404762 < 0.05 <= P(D'
    // < 19).
    double P = 0;
    int32_t D = 0, fault = 0;
    double rho = SpearmanCriticalRho(0.05, P, D, 7, fault);
    EXPECT_EQ(fault, 0);
    EXPECT_EQ(D, 18);
    EXPECT_NEAR(P, 0.04404761904761905, 1e-12);
    EXPECT_NEAR(rho, 1.0 - 18.0 / 56.0, 1e-15);
    // n = 100: the critical D (about 133000) lies beyond the old upward limit of 50005.
    rho = SpearmanCriticalRho(0.025, P, D, 100, fault);
    EXPECT_EQ(fault, 0);
    EXPECT_GT(D, 50005);
    EXPECT_LT(P, 0.025);
    const int32_t n = 100, next = D + 2;
    int32_t f2 = 0;
    EXPECT_GE(1.0 - lib::PRHO(&n, &next, &f2), 0.025);
    EXPECT_NEAR(rho, 1.959964 / std::sqrt(99.0), 0.01);  // normal approximation of rho
    EXPECT_EQ(SpearmanCriticalRho(0.05, P, D, 1, fault), 0.0);
    EXPECT_EQ(fault, 1);
}

}  // namespace
