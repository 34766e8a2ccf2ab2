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

// The upper tails as the windows take them, one row per (statistic, degrees of freedom or
// other parameters, R's upper tail), down to 1e-300. Generated with R 4.2.2:
//   f <- function(...) sprintf("%.17g", ...)
//   pchisq(x, df, lower.tail = FALSE); pnorm(z, lower.tail = FALSE);
//   pt(t, df, lower.tail = FALSE); pf(F, df1, df2, lower.tail = FALSE);
//   pbinom(r - 1, n, p, lower.tail = FALSE)  (P(X >= r));
//   ppois(r - 1, mean, lower.tail = FALSE)   (P(X >= r));
//   ptukey(q, k, df, lower.tail = FALSE).
// R's ptukey forms its upper tail as 1 minus its lower one, from the same integration rules as
// the program's (which are about 1e-10 from the exact value): neither has digits below about
// 1e-14, so its rows stay where both agree to the table's 1e-12.
enum class Family { kChiSquare, kNormal, kStudentT, kF, kBinomial, kPoisson, kRange };

struct UpperTailRow {
    Family family;
    double stat, a, b, expected;
};

double UpperTail(const UpperTailRow& r) {
    switch (r.family) {
        case Family::kChiSquare:
            return ChiSquareTailP(r.stat, r.a);
        case Family::kNormal:
            return NormalTailP(r.stat);
        case Family::kStudentT:
            return TTailP(r.stat, r.a);
        case Family::kF:
            return FTailP(r.stat, r.a, r.b);
        case Family::kBinomial: {
            const int32_t n = int32_t(r.a), x = int32_t(r.stat);
            double peq = 0, ple = 0, pge = 0;
            int32_t fault = 0;
            lib::BINO(&n, &r.b, &x, &peq, &ple, &pge, &fault);
            return fault == 0 ? pge : MissingValue;
        }
        case Family::kPoisson: {
            const int32_t x = int32_t(r.stat);
            double peq = 0, ple = 0, pge = 0;
            int32_t fault = 0;
            lib::POISSON(&r.a, &x, &pge, &ple, &peq, &fault);
            return fault == 0 ? pge : MissingValue;
        }
        case Family::kRange:
            // As the comparison windows take it.
            return 1.0 - lib::PROBSR(&r.stat, &r.a, &r.b);
    }
    return MissingValue;
}

constexpr Family kChi = Family::kChiSquare, kZ = Family::kNormal, kT = Family::kStudentT,
                 kF = Family::kF, kBin = Family::kBinomial, kPois = Family::kPoisson,
                 kRange = Family::kRange;

constexpr UpperTailRow kUpperTails[] = {
    {kChi, 3.84, 1, 0, 0.050043521248705224},
    // Regression: 1 - GAMMAD kept 7 digits at x = 40, 2 at 60 and none from about 75 on.
    {kChi, 40, 1, 0, 2.5396285894708649e-10},
    {kChi, 60, 1, 0, 9.4857375710738494e-15},
    {kChi, 100, 1, 0, 1.5239706048321054e-23},
    {kChi, 300, 1, 0, 3.294362383314041e-67},
    {kChi, 700, 1, 0, 2.9902269751246203e-154},
    {kChi, 1380, 1, 0, 4.6611584556740716e-302},
    {kChi, 50, 3, 0, 7.9891792449514704e-11},
    {kChi, 200, 10, 0, 1.6139305336977309e-37},
    {kChi, 1000, 2.5, 0, 3.7187521511079212e-217},
    {kChi, 200, 0.5, 0, 3.2207510388544155e-46},
    {kChi, 1500, 1000, 0, 1.0454640385979652e-22},
    {kChi, 2000, 1000, 0, 4.1436785914549906e-69},
    {kChi, 3000, 1000, 0, 1.6436845843569546e-198},
    {kZ, 1.96, 0, 0, 0.024997895148220428},
    {kZ, 8.5, 0, 0, 9.4795348222033192e-18},
    {kZ, 10, 0, 0, 7.6198530241605269e-24},
    {kZ, 20, 0, 0, 2.7536241186062337e-89},
    {kZ, 37.5, 0, 0, 4.6053530095819552e-308},
    {kT, 10, 5, 0, 8.5473787871481787e-05},
    {kT, 50, 3, 0, 8.8085760206359757e-06},
    {kT, 1e5, 2, 0, 4.99999999925e-11},
    {kT, 40, 200, 0, 1.1243698267601129e-97},
    {kT, 1e20, 12, 0, 3.3679800000002109e-235},
    {kT, -8, 10, 0, 0.99999411252860515},
    {kF, 50, 3, 20, 1.7760683360454808e-09},
    {kF, 10000, 1, 5, 1.8960014224623655e-09},
    {kF, 300, 10, 200, 1.3791614018309035e-114},
    {kF, 1e30, 4, 10, 5.8593749999999443e-148},
    {kBin, 30, 500, 0.05, 0.17647074265671403},
    {kBin, 400, 1000, 0.2, 1.4613956992173654e-47},
    {kBin, 60, 100, 0.01, 9.2571415169415822e-93},
    {kBin, 900, 1000, 0.5, 6.7017177900063219e-162},
    {kBin, 1000, 1000, 0.5, 9.3326361850325597e-302},
    {kBin, 412000, 1e6, 0.4, 2.2534492997030534e-132},
    {kBin, 418000, 1e6, 0.4, 1.9627005772011136e-294},
    {kPois, 10, 2, 0, 4.6498075017263812e-05},
    {kPois, 100, 10, 0, 5.3985897281395815e-63},
    {kPois, 1500, 1000, 0, 3.1520793370542053e-49},
    {kPois, 300, 20, 0, 1.4694638795004848e-233},
    {kPois, 160, 1, 0, 7.8515439506713547e-286},
    {kRange, 3.5, 3, 20, 0.055891849082059353},
    {kRange, 4.5, 10, 100, 0.058028472956865418},
};

TEST(TailAreas, UpperTailsKeepTheirDigitsDownTo1e300) {
    for (const UpperTailRow& r : kUpperTails) {
        const double got = UpperTail(r);
        EXPECT_NEAR(got / r.expected, 1.0, 1e-12)
            << "family " << int(r.family) << ", statistic " << r.stat << ", " << r.a << ", " << r.b
            << ": got " << got << ", R " << r.expected;
    }
}

TEST(TailAreas, TwoSidedPValuesOfEitherSign) {
    // R 4.2.2: 2 * pnorm(-30), 2 * pt(-25, 8)
    for (double z : {30.0, -30.0})
        EXPECT_NEAR(NormalTwoSidedP(z) / 9.8134278542963744e-198, 1.0, 1e-12) << z;
    // Regression: a negative t went through 1 - P(T >= t), which rounds to 0 below 1e-16.
    for (double t : {25.0, -25.0})
        EXPECT_NEAR(TTwoSidedP(t, 8) / 7.0114937133198703e-09, 1.0, 1e-12) << t;
    EXPECT_EQ(TTwoSidedP(0.0, 8), 1.0);
    EXPECT_EQ(NormalTwoSidedP(0.0), 1.0);
    EXPECT_EQ(NormalTailP(MissingValue), MissingValue);
    EXPECT_EQ(NormalTwoSidedP(MissingValue), MissingValue);
    EXPECT_EQ(TTwoSidedP(MissingValue, 8), MissingValue);
    EXPECT_EQ(TTwoSidedP(2.0, 0), MissingValue);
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
