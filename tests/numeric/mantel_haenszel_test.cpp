// mantel_haenszel_test.cpp: stratified 2 x 2 tables, continuity correction, stratum limits and
// Mantel-Haenszel pooling of odds ratios and relative risks.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/mantel_haenszel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "numeric/computation_hooks.h"
#include "numeric/proportion_intervals.h"
#include "numeric/stratified_tables.h"
#include "platform/runtime/locale_provider.h"
#include "tests/support/ratio_limit_cases.h"
#include "tests/support/test_values.h"

namespace {

using namespace korvane::numeric;
namespace rt = korvane::platform::runtime;
using rt::MissingValue;

using korvane::testing::kZ95;

// R 4.2 fixtures of mh.R: mantelhaen.test(correct = TRUE) for the Mantel-Haenszel estimate,
// interval and chi-square; Breslow-Day, Q, DerSimonian-Laird and Greenland-Robins computed from
// their published formulas in R.
const MetaStratumTable kFourStrata = {
    {10, 5, 20, 25}, {8, 6, 15, 20}, {12, 4, 18, 30}, {3, 2, 9, 11}};
const MetaStratumTable kHeterogeneous = {
    {20, 5, 10, 25}, {4, 9, 26, 21}, {15, 15, 15, 15}, {30, 3, 5, 40}};

StratumLimitArrays Sized(std::size_t k) {
    StratumLimitArrays limits;
    limits.Resize(k);
    return limits;
}

TEST(StratifiedTables, InclusionCorrectionAndNotes) {
    rt::ScopedLocaleProvider locale(rt::PointDecimalSymbols());
    EXPECT_FALSE(IsStratumIncluded(StratumCells{0, 0, 4, 5}));
    EXPECT_FALSE(IsStratumIncluded(StratumCells{0, 3, 0, 0}));
    EXPECT_TRUE(IsStratumIncluded(StratumCells{0, 3, 4, 5}));

    struct Case {
        double metaCC;
        StratumCells in, out;
        const char* note;
    };
    const std::vector<Case> cases = {
        {0.01, {0, 3, 4, 5}, {0.01, 3.01, 4.01, 5.01}, "s [CC = 0.01]"},
        {0, {0, 3, 4, 5}, {0.5, 3.5, 4.5, 5.5}, "s [CC = 0.5]"},
        {1, {0, 3, 4, 5}, {0.5, 3.5, 4.5, 5.5}, "s [CC = 0.5]"},
        {2.5, {0, 3, 4, 5}, {0.5, 3.5, 4.5, 5.5}, "s [CC = 0.5]"},
        {-1, {0, 3, 4, 5}, {0.5, 3.5, 4.5, 5.5}, "s [CC = 0.5]"},
        // nt = 10, nc = 30, R = 3: treated cells gain 1/4, control cells 3/4.
        {TreatmentArmCode, {0, 5, 10, 25}, {0.25, 5.75, 10.25, 25.75}, "s [CC = treatment arm]"},
        // An empty treated group falls back to 0.5.
        {TreatmentArmCode, {0, 5, 0, 25}, {0.5, 5.5, 0.5, 25.5}, "s [CC = treatment arm]"},
    };
    for (const Case& c : cases) {
        StratumCells cells = c.in;
        AddContinuityCorrection(cells, cells, c.metaCC);  // in place
        EXPECT_DOUBLE_EQ(cells.a, c.out.a) << c.metaCC;
        EXPECT_DOUBLE_EQ(cells.b, c.out.b) << c.metaCC;
        EXPECT_DOUBLE_EQ(cells.c, c.out.c) << c.metaCC;
        EXPECT_DOUBLE_EQ(cells.d, c.out.d) << c.metaCC;
        const MetaStratumTable table = {c.in};
        EXPECT_EQ(FormatContinuityCorrectionNote(table, 0, true, {-1}, {"s"}, c.metaCC), c.note);
    }
    const MetaStratumTable table = {{0, 0, 4, 5}, {0, 3, 4, 5}, {1, 3, 4, 5}};
    EXPECT_EQ(FormatContinuityCorrectionNote(table, 0, true, {-1, -1, 0}, {"x", "y", "z"}, 0),
              "* (excluded)");
    EXPECT_EQ(FormatContinuityCorrectionNote(table, 1, false, {-1, -1, 0}, {"x", "y", "z"}, 0),
              " [CC = 0.5]");
    EXPECT_EQ(FormatContinuityCorrectionNote(table, 2, true, {-1, -1, 0}, {"x", "y", "z"}, 0), "z");
    EXPECT_EQ(FormatContinuityCorrectionNote(table, 2, false, {-1, -1, 0}, {"x", "y", "z"}, 0), "");
}

TEST(StratifiedTables, StratumLimits) {
    const MetaStratumTable table = {{2, 1, 1, 2}, {0, 0, 4, 5}, {2, 1, 0, 3}};
    std::vector<double> lower(3, -7), upper(3, -7);
    StratumOddsRatioLimits(table, 3, 1.96, lower, upper, 0);
    EXPECT_DOUBLE_EQ(lower[0], std::exp(std::log(4.0) - 1.96 * std::sqrt(3.0)));
    EXPECT_DOUBLE_EQ(upper[0], std::exp(std::log(4.0) + 1.96 * std::sqrt(3.0)));
    EXPECT_EQ(lower[1], 0);
    EXPECT_EQ(upper[1], InfinityCode);
    // c = 0: 0.5 added to all four cells.
    const double logOR = std::log(2.5 * 3.5 / (1.5 * 0.5));
    const double se = std::sqrt(1 / 2.5 + 1 / 1.5 + 1 / 0.5 + 1 / 3.5);
    EXPECT_DOUBLE_EQ(lower[2], std::exp(logOR - 1.96 * se));

    std::fill(lower.begin(), lower.end(), -7);
    std::fill(upper.begin(), upper.end(), -7);
    StratumRelativeRiskLimits(table, 3, 1.96, lower, upper, 0);
    EXPECT_DOUBLE_EQ(lower[0], std::exp(std::log(2.0) - 1.96 * std::sqrt(5.0 / 6.0)));
    EXPECT_DOUBLE_EQ(upper[0], std::exp(std::log(2.0) + 1.96 * std::sqrt(5.0 / 6.0)));
    EXPECT_EQ(lower[1], -7);  // excluded: left as the caller filled it
    EXPECT_EQ(upper[1], -7);

    double estimate = 0, lo = 0, hi = 0;
    int32_t loMissing = 9, hiMissing = 9;
    ExactStratumOddsRatioLimits(0.95, {2, 1, 1, 2}, estimate, lo, hi, loMissing, hiMissing);
    EXPECT_NEAR(lo, 0.0674038648646582, 1e-10);  // R 4.2, see exact_conditional_test
    EXPECT_NEAR(hi, 351.9974809912233, 1e-6);
    EXPECT_EQ(loMissing, 0);
    ExactStratumOddsRatioLimits(0.95, {0, 0, 4, 5}, estimate, lo, hi, loMissing, hiMissing);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, InfinityCode);
    EXPECT_EQ(estimate, MissingValue);
    EXPECT_EQ(loMissing, 0);
    EXPECT_EQ(hiMissing, 0);
    ExactStratumOddsRatioLimits(0.95, {0, 3, 0, 5}, estimate, lo, hi, loMissing, hiMissing);
    EXPECT_EQ(lo, MissingValue);
    EXPECT_EQ(hi, MissingValue);
    EXPECT_EQ(loMissing, -1);
    EXPECT_EQ(hiMissing, -1);
    // A range the exact computation refuses is a failure the caller sees, not stale limits.
    lo = hi = 1.5;
    ExactStratumOddsRatioLimits(0.95, {600000, 600000, 600000, 600000}, estimate, lo, hi, loMissing,
                                hiMissing);
    EXPECT_EQ(lo, MissingValue);
    EXPECT_EQ(hi, MissingValue);
    EXPECT_EQ(loMissing, -1);
    EXPECT_EQ(hiMissing, -1);
}

TEST(MantelHaenszelOddsRatio, WorkedFigures) {
    const MetaStratumTable table = {{2, 1, 1, 2}, {3, 1, 1, 3}};
    StratumLimitArrays limits = Sized(2);
    MantelHaenszelOddsRatioResult r;
    PoolMantelHaenszelOddsRatio(2, table, kZ95, 0.95, {}, limits, r);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.IncludedCount, 2);
    EXPECT_DOUBLE_EQ(r.PooledOddsRatio, 43.0 / 7.0);
    EXPECT_DOUBLE_EQ(limits.FixedWeights[0], 1.0 / 6.0);
    EXPECT_DOUBLE_EQ(limits.FixedWeights[1], 1.0 / 8.0);
    EXPECT_DOUBLE_EQ(limits.StratumTotals[1], 8);
}

TEST(MantelHaenszelOddsRatio, AgreesWithR) {
    StratumLimitArrays limits = Sized(4);
    MantelHaenszelOddsRatioResult r;
    PoolMantelHaenszelOddsRatio(4, kFourStrata, kZ95, 0.95, {}, limits, r);
    ASSERT_EQ(r.Status, 0);
    EXPECT_NEAR(r.PooledOddsRatio, 2.68808786400666, 1e-12);
    EXPECT_NEAR(r.PooledLower, 1.37648051694855, 1e-12);
    EXPECT_NEAR(r.PooledUpper, 5.24948684391004, 1e-12);
    EXPECT_NEAR(r.MantelHaenszelChiSquare, 7.67392435385324, 1e-11);
    EXPECT_NEAR(r.BreslowDay, 1.50425545867123, 1e-11);
    EXPECT_NEAR(r.CochranQ, 1.485816300559, 1e-11);
    EXPECT_EQ(r.TauSquared, 0);  // Q below its degrees of freedom
    EXPECT_NEAR(r.RandomOddsRatio, 2.6566072184439, 1e-12);
    EXPECT_NEAR(r.RandomLower, 1.34806326561487, 1e-12);
    EXPECT_NEAR(r.RandomUpper, 5.23533434454146, 1e-12);
    EXPECT_NEAR(r.RandomChiSquare, 7.96860693688267, 1e-11);

    StratumLimitArrays spread = Sized(4);
    PoolMantelHaenszelOddsRatio(4, kHeterogeneous, kZ95, 0.95, {}, spread, r);
    ASSERT_EQ(r.Status, 0);
    EXPECT_NEAR(r.PooledOddsRatio, 3.32747155312546, 1e-12);
    EXPECT_NEAR(r.CochranQ, 36.7015468386818, 1e-10);
    EXPECT_NEAR(r.TauSquared, 4.51890586624017, 1e-11);
    EXPECT_NEAR(r.RandomOddsRatio, 3.98869734647537, 1e-11);
    EXPECT_NEAR(r.RandomLower, 0.451734012630061, 1e-12);
    EXPECT_NEAR(r.RandomUpper, 35.2191911101647, 1e-10);
}

TEST(MantelHaenszelOddsRatio, ExclusionCorrectionAndSato) {
    StratumLimitArrays limits = Sized(3);
    MantelHaenszelOddsRatioResult r;
    PoolMantelHaenszelOddsRatio(3, {{2, 1, 1, 2}, {0, 0, 4, 5}, {3, 0, 1, 3}}, kZ95, 0.95, {},
                                limits, r);
    EXPECT_EQ(r.IncludedCount, 2);
    EXPECT_EQ(limits.StratumEstimates[1], MissingValue);
    EXPECT_EQ(limits.StratumLower[1], 0);
    EXPECT_EQ(limits.StratumUpper[1], InfinityCode);
    EXPECT_EQ(limits.FixedWeights[1], 0);  // not written
    EXPECT_EQ(limits.CorrectedFlags[2], -1);
    EXPECT_DOUBLE_EQ(limits.StratumEstimates[2], 3.5 * 3.5 / (0.5 * 1.5));

    // Delayed correction: the sums use the raw cells, the stratum's own values the corrected ones.
    MetaPoolingOptions delay;
    delay.MetaDelay = true;
    StratumLimitArrays delayed = Sized(2);
    PoolMantelHaenszelOddsRatio(2, {{2, 1, 1, 2}, {3, 0, 1, 3}}, kZ95, 0.95, delay, delayed, r);
    EXPECT_DOUBLE_EQ(r.PooledOddsRatio, (4.0 / 6 + 9.0 / 7) / (1.0 / 6));
    EXPECT_EQ(delayed.CorrectedFlags[1], -1);
    EXPECT_DOUBLE_EQ(delayed.StratumEstimates[1], 3.5 * 3.5 / (0.5 * 1.5));

    // Every b c = 0 with the sums uncorrected: S = 0, Sato's lower limit and no upper one.
    StratumLimitArrays sato = Sized(2);
    PoolMantelHaenszelOddsRatio(2, {{2, 0, 1, 2}, {3, 1, 0, 3}}, kZ95, 0.95, delay, sato, r);
    EXPECT_EQ(r.DenominatorS, 0);
    EXPECT_EQ(r.PooledOddsRatio, MissingValue);
    EXPECT_EQ(r.PooledUpper, MissingValue);
    const double R = 4.0 / 5 + 9.0 / 7;
    // Sato's sum: (1/N + (b + c)/N) a d / N where b c = 0.
    const double W = (2.0 / 5) * (4.0 / 5) + (2.0 / 7) * (9.0 / 7);
    EXPECT_DOUBLE_EQ(r.PooledLower, R * R / (kZ95 * kZ95 * W));
    EXPECT_EQ(r.CochranQ, MissingValue);

    // Exact stratum limits come from the uncorrected cells.
    MetaPoolingOptions exact;
    exact.MetaExact = true;
    StratumLimitArrays exactLimits = Sized(1);
    PoolMantelHaenszelOddsRatio(1, {{2, 1, 1, 2}}, kZ95, 0.95, exact, exactLimits, r);
    EXPECT_NEAR(exactLimits.StratumLower[0], 0.0674038648646582, 1e-10);
}

// A stratum with a zero cell is corrected for its own odds ratio only: the pooled estimate, its
// limits, the chi-square and Breslow-Day are those of the observed counts, with the delayed
// correction or without it.
TEST(MantelHaenszelOddsRatio, ZeroCellStratumPoolsItsObservedCounts) {
    const MetaStratumTable table = {
        {3, 0, 17, 20}, {10, 5, 20, 25}, {8, 6, 15, 20}, {12, 4, 18, 30}};
    for (const bool delay : {false, true}) {
        SCOPED_TRACE(delay);
        MetaPoolingOptions options;
        options.MetaDelay = delay;
        StratumLimitArrays limits = Sized(4);
        MantelHaenszelOddsRatioResult r;
        PoolMantelHaenszelOddsRatio(4, table, kZ95, 0.95, options, limits, r);
        ASSERT_EQ(r.Status, 0);
        // R 4.2: mantelhaen.test(array(c(3,0,17,20, 10,5,20,25, 8,6,15,20, 12,4,18,30),
        // c(2, 2, 4))); with 0.5 added to the first stratum it gives 3.052743 and 9.492341.
        EXPECT_NEAR(r.PooledOddsRatio, 3.14514054749219, 1e-12);
        EXPECT_NEAR(r.PooledLower, 1.56283065042396, 1e-12);
        EXPECT_NEAR(r.PooledUpper, 6.3294823791663, 1e-12);
        EXPECT_NEAR(r.MantelHaenszelChiSquare, 9.71568846499261, 1e-11);
        // R 4.2, Breslow and Day's expected counts by uniroot at that estimate, and Q of the
        // corrected strata's log odds ratios about its logarithm.
        EXPECT_NEAR(r.BreslowDay, 2.55136176322472, 1e-9);
        EXPECT_NEAR(r.CochranQ, 1.82513318701196, 1e-11);
        EXPECT_EQ(limits.CorrectedFlags[0], -1);
        EXPECT_EQ(limits.CorrectedFlags[1], 0);
        EXPECT_DOUBLE_EQ(limits.StratumEstimates[0], 3.5 * 20.5 / (0.5 * 17.5));
        EXPECT_EQ(limits.FixedWeights[0], 0);  // b c / n of the observed counts
    }
}

// No stratum with a d > 0: the observed estimate is 0, with Sato's upper limit Z^2 W / S^2 (the
// other root of (R - psi S)^2 = Z^2 psi W) and no Robins-Breslow-Greenland limits; the test is
// that of the observed counts, and Breslow-Day and Q about an estimate of 0 do not exist. The
// corrected cells once entered the sums: 0.080863 (0.012624 to 0.517971), chi-square 6.984765.
TEST(MantelHaenszelOddsRatio, NoStratumWithADHasAnEstimateOfZero) {
    struct Case {
        const char* what;
        MetaStratumTable table;
        double chiSquare, satoUpper;
    };
    // R 4.2: mantelhaen.test(x)$statistic; Sato's limit from R, S and W summed in R.
    const Case cases[] = {
        {"three strata",
         {{0, 4, 5, 6}, {3, 5, 6, 0}, {2, 4, 3, 0}},
         8.83668769192465,
         0.278817381711786},
        {"two strata", {{0, 6, 4, 8}, {2, 3, 5, 0}}, 4.13913043478261, 0.534348251183058},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t k = int32_t(c.table.size());
        StratumLimitArrays limits = Sized(size_t(k));
        MantelHaenszelOddsRatioResult r;
        PoolMantelHaenszelOddsRatio(k, c.table, kZ95, 0.95, {}, limits, r);
        ASSERT_EQ(r.Status, 0);
        EXPECT_EQ(r.NumeratorR, 0);
        EXPECT_EQ(r.PooledOddsRatio, 0);
        EXPECT_EQ(r.PooledLower, 0);
        EXPECT_NEAR(r.PooledUpper, c.satoUpper, 1e-13);
        EXPECT_NEAR(r.MantelHaenszelChiSquare, c.chiSquare, 1e-12);
        EXPECT_EQ(r.BreslowDay, MissingValue);
        EXPECT_EQ(r.CochranQ, MissingValue);
        for (int32_t i = 0; i < k; ++i) EXPECT_EQ(limits.CorrectedFlags[size_t(i)], -1);
        const PooledOddsRatioTexts t =
            FormatPooledOddsRatio(r, [](double x) { return QString::number(x, 'g', 6); });
        EXPECT_EQ(t.method, "Sato");
        EXPECT_EQ(t.estimate, "0");
        EXPECT_EQ(t.lower, "0");
        EXPECT_EQ(t.upper, QString::number(c.satoUpper, 'g', 6));
        EXPECT_EQ(t.breslowDay, "not computable");
        EXPECT_EQ(t.breslowDayP, "(the pooled odds ratio is 0)");
    }
}

TEST(MantelHaenszelOddsRatio, PooledLineTexts) {
    auto stat = [](double x) { return x == MissingValue ? QString("*") : QString::number(x); };
    MantelHaenszelOddsRatioResult inside;
    inside.IncludedCount = 3;
    inside.NumeratorR = 2, inside.DenominatorS = 1;
    inside.PooledOddsRatio = 2, inside.PooledLower = 1, inside.PooledUpper = 4;
    inside.BreslowDay = 1.5;
    PooledOddsRatioTexts t = FormatPooledOddsRatio(inside, stat);
    EXPECT_EQ(t.method, "Robins-Breslow-Greenland");
    EXPECT_EQ(t.estimate + " " + t.lower + " " + t.upper + " " + t.breslowDay, "2 1 4 1.5");
    EXPECT_EQ(t.breslowDayP, "P = 0.4724");  // R 4.2: pchisq(1.5, 2, lower.tail = FALSE)
    MantelHaenszelOddsRatioResult unbounded = inside;
    unbounded.DenominatorS = 0, unbounded.PooledOddsRatio = MissingValue;
    unbounded.PooledUpper = MissingValue, unbounded.BreslowDay = MissingValue;
    t = FormatPooledOddsRatio(unbounded, stat);
    EXPECT_EQ(t.method, "Sato");
    EXPECT_EQ(t.estimate + " " + t.lower + " " + t.upper, "undefined 1 infinity");
    EXPECT_EQ(t.breslowDay + " " + t.breslowDayP,
              "not computable (the pooled odds ratio is infinite)");
    MantelHaenszelOddsRatioResult none = unbounded;
    none.NumeratorR = 0, none.PooledLower = MissingValue;
    t = FormatPooledOddsRatio(none, stat);
    EXPECT_EQ(t.method, "Robins-Breslow-Greenland");
    EXPECT_EQ(t.estimate + " " + t.lower + " " + t.upper, "undefined * *");
    EXPECT_EQ(t.breslowDayP, "(the pooled odds ratio is undefined)");
}

// The half-count correction of the test applies only where |O - E| is at least a half, as in
// R; below it the corrected deviation once overshot zero: 4 5 5 5 and 5 5 5 5 gave 0.125
// instead of 0.027027.
TEST(MantelHaenszelPooling, ContinuityCorrectionOfTheTestStopsAtAHalf) {
    const MetaStratumTable table = {{4, 5, 5, 5}, {5, 5, 5, 5}};
    StratumLimitArrays oddsLimits = Sized(2), riskLimits = Sized(2);
    MantelHaenszelOddsRatioResult odds;
    PoolMantelHaenszelOddsRatio(2, table, kZ95, 0.95, {}, oddsLimits, odds);
    MantelHaenszelRelativeRiskResult risk;
    PoolMantelHaenszelRelativeRisk(2, table, kZ95, {}, riskLimits, risk);
    // R 4.2: mantelhaen.test(array(c(4,5,5,5, 5,5,5,5), c(2, 2, 2)))$statistic
    EXPECT_NEAR(odds.MantelHaenszelChiSquare, 0.0270270270270271, 1e-15);
    EXPECT_NEAR(risk.PooledChiSquare, 0.0270270270270271, 1e-15);
}

// A stratum with a zero cell is corrected for its own relative risk only: the pooled estimate,
// its Greenland-Robins limits and the Mantel-Haenszel test are those of the observed counts.
// The corrected cells once entered the sums: the first case printed 1.921608 (1.273191 to
// 2.900254), chi-square 9.671912.
TEST(MantelHaenszelRelativeRisk, ZeroCellStratumPoolsItsObservedCounts) {
    struct Case {
        const char* what;
        MetaStratumTable table;
        double rr, lower, upper, chiSquare;
    };
    // R 4.2: sum(a nc / n) / sum(b nt / n) with the Greenland-Robins variance
    // sum((nt nc (a + b) - a b n) / n^2) / (R S), as metafor's rma.mh(measure = "RR") takes
    // them; mantelhaen.test(x)$statistic.
    const Case cases[] = {
        {"treated all events",
         {{20, 10, 0, 10}, {6, 4, 24, 36}, {9, 5, 21, 25}},
         1.94573643410853,
         1.28666245838794,
         2.94241138873416,
         9.94987939991157},
        {"the same strata as a crosstab lays them out",
         {{10, 10, 0, 20}, {36, 4, 24, 6}, {25, 5, 21, 9}},
         1.89268292682927,
         1.27339865800677,
         2.813139969158,
         9.94987939991157},
        {"treated without events",
         {{0, 5, 20, 15}, {8, 3, 12, 17}, {6, 2, 14, 18}},
         1.4,
         0.662525778157455,
         2.958375454387513,
         0.468},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StratumLimitArrays limits = Sized(3);
        MantelHaenszelRelativeRiskResult r;
        PoolMantelHaenszelRelativeRisk(3, c.table, kZ95, {}, limits, r);
        ASSERT_EQ(r.Status, 0);
        EXPECT_NEAR(r.PooledRelativeRisk, c.rr, 1e-13);
        EXPECT_NEAR(r.PooledLower, c.lower, 1e-13);
        EXPECT_NEAR(r.PooledUpper, c.upper, 1e-13);
        EXPECT_NEAR(r.PooledChiSquare, c.chiSquare, 1e-12);
        EXPECT_EQ(limits.CorrectedFlags[0], -1);
        EXPECT_EQ(limits.CorrectedFlags[1], 0);
    }
    // No treated events at all: an estimate of 0 without limits, the test still there.
    StratumLimitArrays limits = Sized(2);
    MantelHaenszelRelativeRiskResult r;
    PoolMantelHaenszelRelativeRisk(2, {{0, 4, 10, 6}, {0, 3, 12, 9}}, kZ95, {}, limits, r);
    ASSERT_EQ(r.Status, 0);
    EXPECT_EQ(r.PooledRelativeRisk, 0);
    EXPECT_EQ(r.PooledLower, MissingValue);
    EXPECT_EQ(r.PooledUpper, MissingValue);
    EXPECT_EQ(r.CochranQ, MissingValue);
    EXPECT_NE(r.PooledChiSquare, MissingValue);
}

// With exact limits a stratum's Koopman limits are those of the cells its estimate comes from:
// the corrected cells where a cell is 0.
TEST(MantelHaenszelRelativeRisk, KoopmanLimitsBelongToThePrintedEstimate) {
    MetaPoolingOptions exact;
    exact.MetaExact = true;
    for (const korvane::testing::RatioLimitCase& c : korvane::testing::kRatioLimitCases) {
        SCOPED_TRACE(c.what);
        // The treated group is the second of the ratio: a = x2 of n2, b = x1 of n1.
        const StratumCells cells{c.x2, c.x1, c.n2 - c.x2, c.n1 - c.x1};
        StratumLimitArrays limits = Sized(1);
        MantelHaenszelRelativeRiskResult r;
        PoolMantelHaenszelRelativeRisk(1, {cells}, kZ95, exact, limits, r);
        const bool corrected = c.AnyZeroCell();
        EXPECT_EQ(limits.CorrectedFlags[0], corrected ? -1 : 0);
        EXPECT_NEAR(limits.StratumEstimates[0], corrected ? c.correctedEstimate : c.estimate,
                    1e-13);
        EXPECT_PRED2(korvane::testing::LimitMatches, limits.StratumLower[0],
                     corrected ? c.correctedLower : c.lower);
        EXPECT_PRED2(korvane::testing::LimitMatches, limits.StratumUpper[0],
                     corrected ? c.correctedUpper : c.upper);
        EXPECT_EQ(limits.LowerMissingFlags[0], 0);
        EXPECT_EQ(limits.UpperMissingFlags[0], 0);
    }
}

TEST(MantelHaenszelPooling, OneStratumHasNoHeterogeneity) {
    // A single stratum is its own pooled estimate: Q and Breslow-Day are 0 exactly on 0 df,
    // not the rounding residue of a sum of squares about itself.
    for (const StratumCells& cells : {StratumCells{7, 13, 11, 9}, StratumCells{3, 17, 29, 5}}) {
        StratumLimitArrays oddsLimits = Sized(1);
        MantelHaenszelOddsRatioResult odds;
        PoolMantelHaenszelOddsRatio(1, {cells}, kZ95, 0.95, {}, oddsLimits, odds);
        ASSERT_EQ(odds.Status, 0);
        EXPECT_DOUBLE_EQ(odds.PooledOddsRatio, cells.a * cells.d / (cells.b * cells.c));
        EXPECT_EQ(odds.CochranQ, 0);
        EXPECT_EQ(odds.BreslowDay, 0);
        EXPECT_EQ(odds.TauSquared, 0);
        StratumLimitArrays riskLimits = Sized(1);
        MantelHaenszelRelativeRiskResult risk;
        PoolMantelHaenszelRelativeRisk(1, {cells}, kZ95, {}, riskLimits, risk);
        ASSERT_EQ(risk.Status, 0);
        EXPECT_EQ(risk.CochranQ, 0);
        EXPECT_EQ(risk.TauSquared, 0);
    }
}

class RecordingHooks : public ComputationHooks {
public:
    int invalidInputs = 0;
    void ShowInvalidInputError() override { ++invalidInputs; }
};

TEST(MantelHaenszelOddsRatio, EmptyStratumFails) {
    RecordingHooks hooks;
    SetComputationHooks(&hooks);
    StratumLimitArrays limits = Sized(2);
    MantelHaenszelOddsRatioResult r;
    PoolMantelHaenszelOddsRatio(2, {{2, 1, 1, 2}, {0, 0, 0, 0}}, kZ95, 0.95, {}, limits, r);
    EXPECT_EQ(r.Status, -1);
    EXPECT_EQ(hooks.invalidInputs, 1);
    EXPECT_EQ(r.PooledOddsRatio, MissingValue);
    SetComputationHooks(nullptr);
}

TEST(MantelHaenszelRelativeRisk, WorkedFiguresAndR) {
    StratumLimitArrays limits = Sized(2);
    MantelHaenszelRelativeRiskResult r;
    PoolMantelHaenszelRelativeRisk(2, {{10, 5, 90, 95}, {20, 10, 80, 90}}, kZ95, {}, limits, r);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.IncludedCount, 2);
    EXPECT_DOUBLE_EQ(r.PooledRelativeRisk, 2);
    EXPECT_DOUBLE_EQ(limits.StratumEstimates[0], 2);
    EXPECT_DOUBLE_EQ(limits.StratumEstimates[1], 2);
    EXPECT_NEAR(r.CochranQ, 0, 1e-24);
    EXPECT_EQ(r.TauSquared, 0);
    EXPECT_NEAR(r.RandomRelativeRisk, 2, 1e-14);

    StratumLimitArrays four = Sized(4);
    PoolMantelHaenszelRelativeRisk(4, kFourStrata, kZ95, {}, four, r);
    ASSERT_EQ(r.Status, 0);
    EXPECT_NEAR(r.PooledRelativeRisk, 2.10761989409511, 1e-12);
    EXPECT_NEAR(r.PooledLower, 1.25938292228043, 1e-12);
    EXPECT_NEAR(r.PooledUpper, 3.5271731412254, 1e-12);
    // The Mantel-Haenszel test, which does not depend on the measure: mantelhaen.test.
    EXPECT_NEAR(r.PooledChiSquare, 7.67392435385324, 1e-11);
    EXPECT_NEAR(r.CochranQ, 1.49338752957969, 1e-11);
    EXPECT_NEAR(r.RandomRelativeRisk, 2.04314237712254, 1e-12);
    EXPECT_NEAR(r.RandomLower, 1.21532531591154, 1e-12);
    EXPECT_NEAR(r.RandomUpper, 3.43482581868455, 1e-12);
    EXPECT_NEAR(r.RandomChiSquare, 7.26698521622157, 1e-11);
}

TEST(MantelHaenszelRelativeRisk, CorrectionExclusionAndZeroDenominator) {
    StratumLimitArrays limits = Sized(3);
    limits.CorrectedFlags[1] = 5;
    MantelHaenszelRelativeRiskResult r;
    PoolMantelHaenszelRelativeRisk(3, {{10, 5, 90, 95}, {0, 0, 50, 50}, {0, 4, 20, 16}}, kZ95, {},
                                   limits, r);
    EXPECT_EQ(r.IncludedCount, 2);
    EXPECT_EQ(limits.StratumEstimates[1], MissingValue);
    EXPECT_EQ(limits.CorrectedFlags[1], 5);  // excluded: left as it was
    EXPECT_DOUBLE_EQ(limits.StratumEstimates[2], 1.0 / 9.0);
    EXPECT_EQ(limits.StratumTotals[2], 40);
    EXPECT_DOUBLE_EQ(limits.FixedWeights[2], 4.0 * 20 / 40);  // b nt / n of the observed counts

    // No stratum carries information: S = 0 leaves the pooled relative risk undefined.
    StratumLimitArrays none = Sized(1);
    r.PooledRelativeRisk = 1.25;
    PoolMantelHaenszelRelativeRisk(1, {{0, 0, 7, 3}}, kZ95, {}, none, r);
    EXPECT_EQ(r.PooledRelativeRisk, MissingValue);
    EXPECT_EQ(r.PooledLower, MissingValue);
    EXPECT_EQ(r.PooledUpper, MissingValue);
    EXPECT_EQ(r.RandomRelativeRisk, MissingValue);
    EXPECT_EQ(r.Status, -1);
}

}  // namespace
