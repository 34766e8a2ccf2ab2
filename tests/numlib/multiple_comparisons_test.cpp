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

// The studentizing variable is integrated only between its 5e-6 and 0.999995 quantiles, which
// leaves up to about 1e-5 of probability out (measured 9e-6); with a known variance (DF > 360)
// only the AS 66 tails and their cut at |z| = 7 remain (measured 5e-12).
constexpr double kProbTol = 2e-5;
constexpr double kKnownVarianceTol = 1e-10;

double ProbTolerance(int32_t df) { return df > 360 ? kKnownVarianceTol : kProbTol; }

TEST(MultipleComparisons, WithControlAgreesWithDirectIntegration) {
    // R 4.2.2, nested integrate() (rel.tol 2e-14 inner, 1e-13 outer) of
    //   P(max |lambda_j Z0 + sqrt(1 - lambda_j^2) Z_j| <= t s) over Z0 ~ N(0, 1) and
    //   s = sqrt(chisq(df) / df) between its 1e-15 quantiles (df = Inf for the 361 rows).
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
        {{kHalfRoot2, kHalfRoot2}, 361, 2.57, 0.98067625247061141},
        {kGraded, 361, 2, 0.8778324656881995},
        {kUnequal, 361, 3, 0.99235884478496361},
    };
    for (const auto& row : rows) {
        const ComparisonResult r = Prob(PPD2, row.lambda, row.df, row.t);
        EXPECT_EQ(r.fault, 0);
        EXPECT_NEAR(r.value, row.expected, ProbTolerance(row.df)) << row.df << ", " << row.t;
    }
}

TEST(MultipleComparisons, AllPairsIsTheStudentizedRange) {
    // R 4.2.2: ptukey(sqrt(2) * t, K + 1, df) (df = Inf for the 361 row).
    const struct {
        int32_t k, df;
        double t, expected;
    } rows[] = {
        {2, 10, 2.74, 0.94989395008376909}, {1, 5, 2, 0.89806052117004431},
        {4, 20, 2.5, 0.86961407397543478},  {9, 60, 3.2, 0.9376348949541915},
        {3, 361, 2.5, 0.9401059892722452},  {3, 360, 2.5, 0.93840750134413886},
    };
    for (const auto& row : rows) {
        const std::vector<double> lambda(row.k, kHalfRoot2);
        const ComparisonResult r = Prob(PPQ2, lambda, row.df, row.t);
        EXPECT_EQ(r.fault, 0);
        EXPECT_NEAR(r.value, row.expected, ProbTolerance(row.df)) << row.k << ", " << row.df;
        // The library's own studentized range agrees to the accuracy of both rule sets.
        const double q = std::sqrt(2.0) * row.t, samples = row.k + 1.0, df = row.df;
        if (row.df <= 360) {
            EXPECT_NEAR(r.value, PROBSR(&q, &samples, &df), kProbTol);
        }
    }
}

// A probability error of about 1e-5 (above) moves a critical value by that over the density
// at the point: measured up to 3.2e-4 at 99%. With a known variance the search's stop on a
// bracket half-width of 5e-8 is what remains.
constexpr double kCritTol = 5e-4;
constexpr double kKnownVarianceCritTol = 1e-7;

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
        {DMCC, {kHalfRoot2, kHalfRoot2}, 361, 0.95, 2.2121277465786218},
        {DMCA, {kHalfRoot2, kHalfRoot2}, 10, 0.95, 2.7412951290839476},
        {DMCA, std::vector<double>(4, kHalfRoot2), 20, 0.99, 3.7428947508941501},
        {DMCA, std::vector<double>(9, kHalfRoot2), 60, 0.9, 3.0079910483290999},
        {DMCA, std::vector<double>(3, kHalfRoot2), 400, 0.95, 2.569031772553358},
    };
    for (const auto& row : rows) {
        const ComparisonResult r = Crit(row.routine, row.lambda, row.df, row.conf);
        EXPECT_EQ(r.fault, 0);
        EXPECT_NEAR(r.value, row.expected, row.df > 360 ? kKnownVarianceCritTol : kCritTol)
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
        const ComparisonResult z = Crit(routine, lambda, 361, 0.95);
        EXPECT_EQ(z.fault, 0);
        EXPECT_NEAR(z.value, 1.959963984540054, 1e-15);  // R 4.2.2: qnorm(0.975)
    }
}

TEST(MultipleComparisons, KnownVarianceAbove360DegreesOfFreedom) {
    const std::vector<double> lambda = kGraded;
    const double at361 = Prob(PPD2, lambda, 361, 2.5).value;
    EXPECT_EQ(at361, Prob(PPD2, lambda, 100000, 2.5).value);
    EXPECT_NE(at361, Prob(PPD2, lambda, 360, 2.5).value);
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
