// multiple_comparisons_test.cpp: multiple-comparison probabilities and critical values (PPQ2,
// PPD2, DMCA, DMCC).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numlib/multiple_comparisons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "numlib/korvane.h"
#include "tests/numlib/reference_table.h"

namespace {

using korvane::test::kMissingValue;

constexpr double kHalfRoot2 = 0.70710678118654752;  // 1/sqrt(2): equal group sizes
constexpr double kUntouched = -12345.0;

struct ComparisonResult {
    double value = kUntouched;
    int32_t fault = -1;
};

using Routine = void (*)(const int32_t*, const double*, const int32_t*, double*, const double*,
                         int32_t*);
using CritRoutine = void (*)(const int32_t*, const double*, const int32_t*, const double*, double*,
                             int32_t*);

ComparisonResult Prob(Routine routine, const std::vector<double>& lambda, int32_t df, double t) {
    ComparisonResult r;
    const int32_t k = static_cast<int32_t>(lambda.size());
    routine(&k, lambda.data(), &df, &r.value, &t, &r.fault);
    return r;
}

ComparisonResult Crit(CritRoutine routine, const std::vector<double>& lambda, int32_t df,
                      double conf) {
    ComparisonResult r;
    const int32_t k = static_cast<int32_t>(lambda.size());
    routine(&k, lambda.data(), &df, &conf, &r.value, &r.fault);
    return r;
}

// Dunnett's lambda for a control of 10 and treatment groups of 5, 10 and 20:
// (nc / nj + 1)^(-1/2).
const std::vector<double> kUnequal = {0.57735026918962573, 0.70710678118654757,
                                      0.81649658092772603};
const std::vector<double> kGraded = {0.5, 0.6, 0.7};

// The studentizing variable is integrated between its 1e-15 quantiles in four panels (measured
// within 3e-12 of the direct integrals); with a known variance (DF above 1e8) only the AS 66
// tails and their cut at |z| = 7 remain (measured 5e-12). Regression: the integral stopped at
// the 5e-6 quantiles, which left up to 1e-5 of probability out, and DF above 360 was taken as
// a known variance, 1.7e-3 off at DF = 361.
constexpr double kProbTol = 1e-10;
constexpr double kKnownVarianceTol = 1e-10;
// Degrees of freedom beyond the switch to a known variance.
constexpr int32_t kKnownDf = 2000000000;

double ProbTolerance(int32_t df) { return df > 100000000 ? kKnownVarianceTol : kProbTol; }
// The all-pairs kernel, the K-th power of a difference of normal probabilities, is steep for
// many means: the 48-point Hermite rule is 2e-8 off for ten (R 4.2.2 integrate of the range
// integral gives 0.93763489500332975 for the K = 9 row below, ptukey 5e-11 less).
constexpr double kAllPairsTol = 5e-8;

TEST(MultipleComparisons, WithControlAgreesWithDirectIntegration) {
    // R 4.2.2, nested integrate() (rel.tol 2e-14 inner, 1e-13 outer) of
    //   P(max |lambda_j Z0 + sqrt(1 - lambda_j^2) Z_j| <= t s) over Z0 ~ N(0, 1) and
    //   s = sqrt(chisq(df) / df) between its 1e-15 quantiles (df = Inf for the kKnownDf rows).
    const struct {
        std::vector<double> lambda;
        int32_t df;
        double t, expected;
    } rows[] = {
        {{kHalfRoot2, kHalfRoot2}, 10, 2.57, 0.95013874456141523},
        {kGraded, 5, 2, 0.76898516449356125},
        {kGraded, 10, 1, 0.33494470834722945},
        {kGraded, 10, 3.5, 0.98447419270979741},
        {kGraded, 100, 2, 0.87168709784659471},
        {kGraded, 360, 2.5, 0.96362149487699078},
        {kUnequal, 20, 2.5, 0.94554534400082457},
        {{kHalfRoot2, kHalfRoot2}, 361, 2.57, 0.97995228924342759},
        {kGraded, 361, 2, 0.8761246254246432},
        {{kHalfRoot2, kHalfRoot2}, kKnownDf, 2.57, 0.98067625247061141},
        {kGraded, kKnownDf, 2, 0.8778324656881995},
        {kUnequal, kKnownDf, 3, 0.99235884478496361},
    };
    for (const auto& row : rows) {
        const ComparisonResult r = Prob(PPD2, row.lambda, row.df, row.t);
        EXPECT_EQ(r.fault, 0);
        EXPECT_NEAR(r.value, row.expected, ProbTolerance(row.df)) << row.df << ", " << row.t;
    }
}

TEST(MultipleComparisons, AllPairsIsTheStudentizedRange) {
    // R 4.2.2: ptukey(sqrt(2) * t, K + 1, df) (df = Inf for the kKnownDf row).
    const struct {
        int32_t k, df;
        double t, expected;
    } rows[] = {
        {2, 10, 2.74, 0.94989395008376909},     {1, 5, 2, 0.89806052117004431},
        {4, 20, 2.5, 0.86961407397543478},      {9, 60, 3.2, 0.9376348949541915},
        {3, kKnownDf, 2.5, 0.9401059892722452}, {3, 360, 2.5, 0.93840750134413886},
        {3, 361, 2.5, 0.93841220979240847},
    };
    for (const auto& row : rows) {
        const std::vector<double> lambda(row.k, kHalfRoot2);
        const ComparisonResult r = Prob(PPQ2, lambda, row.df, row.t);
        EXPECT_EQ(r.fault, 0);
        EXPECT_NEAR(r.value, row.expected, kAllPairsTol) << row.k << ", " << row.df;
        // The library's own studentized range agrees to the accuracy of both rule sets.
        const double q = std::sqrt(2.0) * row.t, samples = row.k + 1.0, df = row.df;
        if (row.df <= 25000) {
            EXPECT_NEAR(r.value, PROBSR(&q, &samples, &df), kAllPairsTol);
        }
    }
}

// What remains is the search's stop on a bracket half-width of 5e-8 (or a probability within
// 2e-10). Regression: with the probability 1e-5 off a critical value was up to 3.2e-4 off at
// 99%, and from DF = 361 on it was the known-variance point (8.7e-3 off at 361).
constexpr double kCritTol = 1e-7;

TEST(MultipleComparisons, CriticalValuesAgreeWithDirectRoots) {
    // DMCC: R 4.2.2 uniroot(tol = 1e-13) on the integral of the PPD2 test above.
    // DMCA: R 4.2.2 uniroot(function(x) ptukey(x, K + 1, df) - conf, tol = 1e-15) / sqrt(2).
    const struct {
        CritRoutine routine;
        std::vector<double> lambda;
        int32_t df;
        double conf, expected;
    } rows[] = {
        {DMCC, {kHalfRoot2, kHalfRoot2}, 10, 0.95, 2.568338876031643},
        {DMCC, kGraded, 20, 0.95, 2.5672683383502042},
        {DMCC, std::vector<double>(5, kHalfRoot2), 30, 0.99, 3.3298755222497549},
        {DMCC, kUnequal, 60, 0.9, 2.1052290083202565},
        {DMCC, {kHalfRoot2, kHalfRoot2}, 361, 0.95, 2.220801608924551},
        {DMCC, {kHalfRoot2, kHalfRoot2}, kKnownDf, 0.95, 2.2121277465786218},
        {DMCA, {kHalfRoot2, kHalfRoot2}, 10, 0.95, 2.7412951290839476},
        {DMCA, std::vector<double>(4, kHalfRoot2), 20, 0.99, 3.7428947508941501},
        {DMCA, std::vector<double>(9, kHalfRoot2), 60, 0.9, 3.0079910483290999},
        {DMCA, std::vector<double>(3, kHalfRoot2), 400, 0.95, 2.57986291395249},
        {DMCA, std::vector<double>(3, kHalfRoot2), kKnownDf, 0.95, 2.569031772553358},
    };
    for (const auto& row : rows) {
        const ComparisonResult r = Crit(row.routine, row.lambda, row.df, row.conf);
        EXPECT_EQ(r.fault, 0);
        EXPECT_NEAR(r.value, row.expected, kCritTol)
            << row.lambda.size() << ", " << row.df << ", " << row.conf;
        // Round trip: the probability at the critical value is the confidence level to the
        // search's tolerances (2e-10 in probability, or a bracket of 5e-8 in t times a density
        // below 0.2).
        const Routine prob = row.routine == DMCC ? PPD2 : PPQ2;
        EXPECT_NEAR(Prob(prob, row.lambda, row.df, r.value).value, row.conf, 1e-8);
    }
}

TEST(MultipleComparisons, TabulatedPointsForThreeGroups) {
    // Three groups, DF = 10, equal sizes: the studentized range point 3.877 and the two-sided
    // Dunnett point 2.57 (tables to 3 decimals).
    const std::vector<double> lambda = {kHalfRoot2, kHalfRoot2};
    EXPECT_NEAR(Prob(PPQ2, lambda, 10, 3.877 / std::sqrt(2.0)).value, 0.950, 5e-4);
    EXPECT_NEAR(Prob(PPD2, lambda, 10, 2.57).value, 0.950, 5e-4);
    EXPECT_NEAR(Crit(DMCC, lambda, 10, 0.95).value, 2.57, 5e-3);
}

TEST(MultipleComparisons, OneComparisonIsTheTwoSidedPoint) {
    // With K = 1 both start values are the same point and the search returns it.
    const std::vector<double> lambda = {0.3};
    for (CritRoutine routine : {DMCA, DMCC}) {
        const ComparisonResult t = Crit(routine, lambda, 12, 0.95);
        EXPECT_EQ(t.fault, 0);
        const double alpha = 0.05, df = 12;
        EXPECT_EQ(t.value, TFROMP2(&alpha, &df));
        EXPECT_NEAR(t.value, 2.1788128296672284, 1e-12);  // R 4.2.2: qt(0.975, 12)
        const ComparisonResult t361 = Crit(routine, lambda, 361, 0.95);
        EXPECT_EQ(t361.fault, 0);
        EXPECT_NEAR(t361.value, 1.966557085459186, 1e-12);  // R 4.2.2: qt(0.975, 361)
        const ComparisonResult z = Crit(routine, lambda, kKnownDf, 0.95);
        EXPECT_EQ(z.fault, 0);
        EXPECT_NEAR(z.value, 1.959963984540054, 1e-15);  // R 4.2.2: qnorm(0.975)
    }
}

TEST(MultipleComparisons, KnownVarianceAboveAHundredMillionDegreesOfFreedom) {
    const std::vector<double> lambda = kGraded;
    const double beyond = Prob(PPD2, lambda, 100000001, 2.5).value;
    EXPECT_EQ(beyond, Prob(PPD2, lambda, kKnownDf, 2.5).value);
    const double below = Prob(PPD2, lambda, 100000000, 2.5).value;
    EXPECT_NE(beyond, below);
    // The variance estimate's spread is all but gone there: 3/DF in a critical value.
    EXPECT_NEAR(beyond, below, 1e-8);
    // Regression: from DF = 361 on the variance was taken as known.
    EXPECT_NE(Prob(PPD2, lambda, 361, 2.5).value, beyond);
}

TEST(MultipleComparisons, AllPairsUseOnlyTheFirstLambda) {
    const std::vector<double> same = {kHalfRoot2, kHalfRoot2, kHalfRoot2};
    const std::vector<double> other = {kHalfRoot2, 0.1, -1.0};
    EXPECT_EQ(Prob(PPQ2, same, 15, 2.8).value, Prob(PPQ2, other, 15, 2.8).value);
    EXPECT_EQ(Crit(DMCA, same, 15, 0.95).value, Crit(DMCA, other, 15, 0.95).value);
}

TEST(MultipleComparisons, FaultsInTheirOrder) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* note;
        std::vector<double> lambda;
        int32_t df;
        double conf;
        int32_t fault;
    } rows[] = {
        {"DF 3", {0.5}, 3, 0.95, 7},
        {"K 0 before CONF", {}, 10, 1.5, 7},
        {"DF 3 before lambda", {2.0}, 3, 0.95, 7},
        {"lambda 2 before CONF", {0.5, 2.0}, 10, 1.5, 9},
        {"lambda NaN", {nan}, 10, 0.95, 9},
        {"lambda missing", {kMissingValue}, 10, 0.95, 9},
        {"CONF 0", {0.5}, 10, 0.0, 8},
        {"CONF 1", {0.5}, 10, 1.0, 8},
        {"CONF NaN", {0.5}, 10, nan, 8},
        {"CONF +Inf", {0.5}, 10, inf, 8},
        {"lambda 0.6 with all-pairs start values", {0.6, 0.6}, 10, 0.95, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.note);
        const ComparisonResult a = Crit(DMCA, row.lambda, row.df, row.conf);
        EXPECT_EQ(a.fault, row.fault);
        EXPECT_EQ(a.value, kUntouched);  // not written on a fault
        if (row.fault == 2) continue;    // only the all-pairs bracket fails there
        const ComparisonResult c = Crit(DMCC, row.lambda, row.df, row.conf);
        EXPECT_EQ(c.fault, row.fault);
        EXPECT_EQ(c.value, kUntouched);
        if (row.fault == 8) continue;  // the probabilities take no confidence level
        for (Routine routine : {PPQ2, PPD2}) {
            const ComparisonResult p = Prob(routine, row.lambda, row.df, 2.0);
            EXPECT_EQ(p.fault, row.fault);
            EXPECT_EQ(p.value, kUntouched);
        }
    }
    // A lambda of exactly 1 or -1 passes the check.
    EXPECT_EQ(Prob(PPD2, {1.0, -1.0}, 10, 2.0).fault, 0);
}

TEST(MultipleComparisons, StatisticOutsideItsRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double t, expected;
    } rows[] = {{nan, kMissingValue}, {kMissingValue, kMissingValue},
                {0.0, 0.0},           {-1.0, 0.0},
                {-inf, 0.0},          {inf, 1.0}};
    for (const auto& row : rows) {
        for (Routine routine : {PPQ2, PPD2}) {
            const ComparisonResult r = Prob(routine, kGraded, 10, row.t);
            EXPECT_EQ(r.fault, 0) << row.t;
            EXPECT_EQ(r.value, row.expected) << row.t;
        }
    }
}

TEST(MultipleComparisons, NormalTailApproximation) {
    // AS 66 against the C library's erfc: the rational approximations are good to about
    // 1e-11 absolute (measured 4.2e-12); beyond |x| = 7 the tail is cut to 0.
    double worst = 0.0;
    for (double x = -7.0; x <= 7.0; x += 1.0 / 64) {
        const double expected = 0.5 * std::erfc(x / std::sqrt(2.0));
        worst = std::fmax(worst, std::fabs(korvane::numlib::NormalUpperTailAs66(x) - expected));
    }
    EXPECT_LT(worst, 1e-11);
    EXPECT_EQ(korvane::numlib::NormalUpperTailAs66(7.01), 0.0);
    EXPECT_EQ(korvane::numlib::NormalUpperTailAs66(-7.01), 1.0);
}

}  // namespace
