// clinical_epidemiology_computation_test.cpp: retrospective risk, numbers needed to treat, the
// diagnostic test, likelihood ratios and screening errors against R.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/clinical_epidemiology_computation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "numeric/proportion_intervals.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"
#include "tests/support/ratio_limit_cases.h"

namespace korvane::analyses::counts {
namespace {

using numeric::InfinityCode;
using platform::runtime::MissingValue;

// Koopman's score limits below are by uniroot over the restricted likelihood in R 4.x (the
// function of standardisation_computation_test.cpp). The conditional maximum likelihood odds
// ratio and its exact limits are uniroot(tol = 1e-14) over the noncentral hypergeometric
// distribution of the first cell (fisher.test's own root search stops near 1e-4).

TEST(RetrospectiveRisk, AgainstR) {
    // Conditional MLE 2.241021671469625, exact limits 0.935282408258991 5.699528414562711; logit
    // limits exp(log(2.25) -+ qnorm(.975) sqrt(1/20 + 1/10 + 1/80 + 1/90)):
    // 0.994294892281507 5.09154782881726.
    const RetrospectiveRiskResult r = ComputeRetrospectiveRisk(20, 10, 80, 90, 0.95);
    ASSERT_EQ(r.fault, 0);
    EXPECT_NEAR(r.odds, 2.25, 1e-14);
    EXPECT_TRUE(r.askExposure);
    EXPECT_NEAR(r.exposureOffered, 80.0 / 170, 1e-15);
    EXPECT_NEAR(r.logitLower, 0.994294892281507, 1e-12);
    EXPECT_NEAR(r.logitUpper, 5.09154782881726, 1e-11);
    EXPECT_NEAR(r.exact.Estimate, 2.241021671469625, 1e-8);
    EXPECT_NEAR(r.exact.ExactLower, 0.935282408258991, 1e-8);
    EXPECT_NEAR(r.exact.ExactUpper, 5.699528414562711, 1e-7);
    const AttributableRisk par = RetrospectiveAttributableRisk(r, r.exposureOffered);
    EXPECT_NEAR(par.par, 10.0 / 27, 1e-14);
    EXPECT_EQ(ExposureFromAnswer(QString(), 0.4), 0.4);
    EXPECT_EQ(ExposureFromAnswer(QStringLiteral("1.5"), 0.4), 0.4);
    EXPECT_EQ(ExposureFromAnswer(QStringLiteral("abc"), 0.4), 0);

    const RetrospectiveRiskResult zeroA = ComputeRetrospectiveRisk(0, 10, 80, 90, 0.95);
    ASSERT_EQ(zeroA.fault, 0);
    EXPECT_FALSE(zeroA.logitShown);
    EXPECT_FALSE(zeroA.askExposure);
    EXPECT_EQ(zeroA.exact.ExactLower, 0);
    for (const auto& [a, b] : {std::pair{5.0, 0.0}, {-1.0, 10.0}})
        EXPECT_EQ(ComputeRetrospectiveRisk(a, b, 80, 90, 0.95).fault, kClinicalInvalidInput);
}

TEST(NumberNeededToTreat, WorkedExample) {
    // nC 100, eC 20, nT 100, eT 10: binom.test(20, 100) 0.126655552101956 0.291842689088628;
    // Koopman limits of 0.1/0.2: 0.248523973301959 0.993229148226928; exact odds-ratio limits of 10
    // 90 / 20 80: 0.175453112479434 1.069195775703170.
    report::SetDecimalPlaces(6);
    const NumberNeededToTreatResult r =
        ComputeNumberNeededToTreat(100, 20, 100, 10, QStringLiteral("0.3"), 0.95);
    ASSERT_EQ(r.fault, 0);
    EXPECT_NEAR(r.control.lower, 0.126655552101956, 1e-9);
    EXPECT_NEAR(r.control.upper, 0.291842689088628, 1e-9);
    EXPECT_NEAR(r.rr, 0.5, 1e-15);
    EXPECT_NEAR(r.rrLower, 0.248523973301959, 1e-6);
    EXPECT_NEAR(r.rrUpper, 0.993229148226928, 1e-6);
    EXPECT_NEAR(r.orLower, 0.175453112479434, 1e-8);
    EXPECT_NEAR(r.orUpper, 1.069195775703170, 1e-8);
    EXPECT_NEAR(r.oddsRatio, 4.0 / 9, 1e-15);
    EXPECT_NEAR(r.rrr, 0.5, 1e-15);
    EXPECT_NEAR(r.rrrLower, 1 - r.rrUpper, 1e-15);
    EXPECT_NEAR(r.arr, 0.1, 1e-15);
    EXPECT_EQ(x_ben_harm(r.nnt.estimate, false), QStringLiteral("10_benefit"));
    EXPECT_EQ(x_ben_harm(r.nnt.estimate, true), QStringLiteral("10_benefit"));
    ASSERT_TRUE(r.baseline);
    EXPECT_TRUE(r.peerNote.isEmpty());
    struct Group {
        const NntGroup* g;
        const char* plain;
        const char* rounded;
    };
    for (const Group& g : {Group{&r.fromArr, "10_benefit", "10_benefit"},
                           Group{&r.fromRrr, "6.666667_benefit", "7_benefit"},
                           Group{&r.fromRrne, "11.428571_benefit", "12_benefit"},
                           Group{&r.fromOr, "7.142857_benefit", "8_benefit"}}) {
        EXPECT_EQ(x_ben_harm(g.g->estimate, false), QString::fromLatin1(g.plain));
        EXPECT_EQ(x_ben_harm(g.g->estimate, true), QString::fromLatin1(g.rounded));
    }
    EXPECT_EQ(ComputeNumberNeededToTreat(100, 20, 100, 10, QStringLiteral("30"), 0.95).peerNote,
              QStringLiteral("(from percentage) "));
    const NumberNeededToTreatResult reset =
        ComputeNumberNeededToTreat(100, 20, 100, 10, QStringLiteral("150"), 0.95);
    EXPECT_EQ(reset.peerNote, QStringLiteral("(reset to control event rate) "));
    EXPECT_NEAR(reset.peer, 0.2, 1e-15);
    EXPECT_FALSE(ComputeNumberNeededToTreat(100, 20, 100, 10, QString(), 0.95).baseline);
    // A total typed below its events is read exchanged; a control total of 0 is refused.
    EXPECT_EQ(ComputeNumberNeededToTreat(10, 5, 100, 10, QString(), 0.95).control.total, 10);
    EXPECT_EQ(ComputeNumberNeededToTreat(5, 10, 100, 10, QString(), 0.95).control.events, 5);
    EXPECT_EQ(ComputeNumberNeededToTreat(0, 0, 100, 10, QString(), 0.95).fault,
              kClinicalInvalidInput);
}

TEST(NumberNeededToTreat, EqualRatesAndNoControlEvents) {
    const NumberNeededToTreatResult equal =
        ComputeNumberNeededToTreat(100, 20, 100, 20, QStringLiteral("0.3"), 0.95);
    EXPECT_EQ(x_ben_harm(equal.nnt.estimate, false), QStringLiteral("infinity_harm"));
    EXPECT_EQ(x_ben_harm(equal.fromRrr.estimate, true), QStringLiteral("infinity_harm"));
    EXPECT_LT(equal.nnt.first, 0);  // one harm limit, then one benefit limit
    EXPECT_GT(equal.nnt.second, 0);
    // No control events: RR and its upper limit are unbounded, so the reduction 1 - RR and
    // its lower limit are unbounded below ("-infinity"). Koopman's lower limit of RR for 10/100
    // over 0/100, by uniroot over the restricted likelihood in R 4.x: 2.67693425189921.
    const NumberNeededToTreatResult none =
        ComputeNumberNeededToTreat(100, 0, 100, 10, QStringLiteral("0.3"), 0.95);
    ASSERT_EQ(none.fault, 0);
    EXPECT_EQ(none.rr, InfinityCode);
    EXPECT_EQ(none.rrUpper, InfinityCode);
    EXPECT_NEAR(none.rrLower, 2.67693425189921, 1e-6);
    EXPECT_EQ(none.rrr, -InfinityCode);
    EXPECT_EQ(none.rrrLower, -InfinityCode);
    EXPECT_EQ(none.rrrUpper, 1 - none.rrLower);
    EXPECT_EQ(report::FormatStatDefault(none.rrr), QStringLiteral("-infinity"));
    // From the reduction: 1 / (0.3 RRR) over RRR below -1.676934 runs from -1.987754 (harm)
    // to 0, the unbounded end giving no number.
    EXPECT_EQ(x_ben_harm(none.fromRrr.estimate, false), QStringLiteral("*"));
    EXPECT_EQ(x_ben_harm(none.fromRrr.first, false), QStringLiteral("1.987754_harm"));
    EXPECT_EQ(x_ben_harm(none.fromRrr.second, false), QStringLiteral("*"));
    // No events in either group: the relative risk is 0/0, undefined, "*" as the odds ratio,
    // with the limits of no information; so is the reduction 1 - RR, limits included. Every subject
    // is free of the event in both groups: the relative risk of no event is 1 with Koopman's finite
    // limits, 100/(100 + z^2) = 0.963006501793 and (100 + z^2)/100 = 1.038414588207 (uniroot over
    // the restricted likelihood in R 4.2 gives 0.96300653 and 1.03841456).
    const NumberNeededToTreatResult neither =
        ComputeNumberNeededToTreat(100, 0, 100, 0, QString(), 0.95);
    for (const NumberNeededToTreatResult& n :
         {neither, ComputeNumberNeededToTreat(50, 0, 80, 0, QStringLiteral("0.3"), 0.95)}) {
        EXPECT_EQ(report::FormatStatDefault(n.rrr), QStringLiteral("*"));
        EXPECT_EQ(report::FormatStatDefault(n.rrrLower), QStringLiteral("*"));
        EXPECT_EQ(report::FormatStatDefault(n.rrrUpper), QStringLiteral("*"));
    }
    EXPECT_EQ(neither.rr, MissingValue);
    EXPECT_EQ(report::FormatStatDefault(neither.rr), QStringLiteral("*"));
    EXPECT_EQ(neither.oddsRatio, MissingValue);
    EXPECT_EQ(neither.rrLower, 0);
    EXPECT_EQ(neither.rrUpper, InfinityCode);
    EXPECT_EQ(neither.rrne, 1);
    EXPECT_NEAR(neither.rrneLower, 0.963006501793014, 1e-12);
    EXPECT_NEAR(neither.rrneUpper, 1.03841458820694, 1e-12);
    // Every subject an event in both groups: the relative risk of no event is 0/0 in turn.
    const NumberNeededToTreatResult every =
        ComputeNumberNeededToTreat(100, 100, 100, 100, QString(), 0.95);
    EXPECT_EQ(every.rr, 1);
    EXPECT_NEAR(every.rrLower, 0.963006501793014, 1e-12);
    EXPECT_NEAR(every.rrUpper, 1.03841458820694, 1e-12);
    EXPECT_EQ(every.rrne, MissingValue);
    // Limit order: both benefits ascending, both harms with the smaller harm first.
    double lo = 20, up = 5;
    x_nn_swap(lo, up);
    EXPECT_EQ(lo, 5);
    lo = -20, up = -5;
    x_nn_swap(lo, up);
    EXPECT_EQ(lo, -5);
}

// The relative risk and its reduction take Koopman's limits of the counts as they stand, a
// group with every subject an event included (which once had its total raised by 0.5: control
// 20/20, treated 10/20 printed 0.305812 to 0.734344 and a reduction of 0.265656 to 0.694188).
TEST(NumberNeededToTreat, RelativeRiskLimitsOfEveryKindOfGroup) {
    using korvane::testing::LimitMatches;
    for (const korvane::testing::RatioLimitCase& c : korvane::testing::kRatioLimitCases) {
        SCOPED_TRACE(c.what);
        // Control first (x1 of n1), then treated (x2 of n2).
        const NumberNeededToTreatResult r =
            ComputeNumberNeededToTreat(c.n1, c.x1, c.n2, c.x2, QString(), 0.95);
        ASSERT_EQ(r.fault, 0);
        EXPECT_PRED2(LimitMatches, r.rr, c.estimate);
        EXPECT_PRED2(LimitMatches, r.rrLower, c.lower);
        EXPECT_PRED2(LimitMatches, r.rrUpper, c.upper);
        if (std::isinf(c.upper)) continue;  // 1 - RR is unbounded below, as the test above has it
        EXPECT_NEAR(r.rrrLower, 1 - c.upper, 1e-10);
        EXPECT_NEAR(r.rrrUpper, 1 - c.lower, 1e-10);
    }
}

TEST(DiagnosticTest, AgainstR) {
    // binom.test(10, 40) 0.126914798932845 0.41196198015143; binom.test(5, 8) 0.244863216366552
    // 0.914766585862746; Koopman LR+ 1.51678247835116 16.2338703650014, LR- 0.260972782122067
    // 0.879317849276027; exact odds-ratio limits 1.19928507684957 72.81548987632954.
    const DiagnosticTestResult r = ComputeDiagnosticTest(5, 3, 5, 27, 0.95);
    ASSERT_EQ(r.fault, 0);
    EXPECT_NEAR(r.prevalence.value, 0.25, 1e-15);
    EXPECT_NEAR(r.prevalence.lower, 0.126914798932845, 1e-9);
    EXPECT_NEAR(r.ppv.upper, 0.914766585862746, 1e-9);
    EXPECT_EQ(r.ppv.change, 37);  // 62.5 goes to 62, 25 stays
    EXPECT_NEAR(r.lrPositive, 5, 1e-14);
    EXPECT_NEAR(r.lrPositiveLower, 1.51678247835116, 1e-6);
    EXPECT_NEAR(r.lrPositiveUpper, 16.2338703650014, 1e-5);
    EXPECT_NEAR(r.lrNegativeLower, 0.260972782122067, 1e-6);
    EXPECT_NEAR(r.lrNegativeUpper, 0.879317849276027, 1e-6);
    EXPECT_NEAR(r.odds, 9, 1e-14);
    EXPECT_NEAR(r.oddsLower, 1.19928507684957, 1e-8);
    EXPECT_NEAR(r.oddsUpper, 72.81548987632954, 1e-6);
    const DiagnosticTestResult noNegative = ComputeDiagnosticTest(5, 3, 0, 0, 0.95);
    EXPECT_EQ(noNegative.npv.value, MissingValue);
    EXPECT_EQ(noNegative.postNegative.change, MissingValue);
    EXPECT_EQ(ComputeDiagnosticTest(0, 0, 0, 0, 0.95).fault, kClinicalInvalidInput);
}

TEST(DiagnosticTest, LikelihoodRatiosOfACompleteRowOrColumn) {
    // Koopman (Biometrics 1984;40:513): the limits of (x2/n2) / (x1/n1) where Pearson's
    // chi-square of the table fitted under that ratio reaches qnorm(0.975)^2, coded in R 4.2
    // (optimize() over the restricted likelihood, uniroot()). At 30 10 / 0 60 the fitted
    // sensitivity is 1 beyond 2.5, and the limits have the closed form 1/p for
    // (10 - 70 p)^2 = z^2 70 p (1 - p): 4.1087301672821 and 12.5802910072038.
    struct Case {
        double a, b, c, d;
        double lrPositive, positiveLower, positiveUpper;
        double lrNegative, negativeLower, negativeUpper;
    };
    const double inf = InfinityCode;
    const Case cases[] = {
        {30, 10, 0, 60, 7, 4.1087301672821, 12.5802910072038, 0, 0, 0.132576454011},
        {0, 10, 5, 60, 0, 0, 3.42126249143, 1.16666666666667, 0.656600664097, 1.3216747502},
        {25, 4, 0, 71, 18.75, 7.73635303905, 47.77048518295, 0, 0, 0.140752875355},
        {12, 0, 3, 40, inf, 9.06828971127, inf, 0.2, 0.0704754934698, 0.4518544871517},
        {20, 5, 10, 65, 9.33333333333333, 4.05230522544, 22.24121212359, 0.358974358974359,
         0.206424997574, 0.555524514654},
    };
    auto near = [](double got, double want) {
        if (want == InfinityCode) return got == InfinityCode;
        return std::fabs(got - want) <= 1e-8 * std::max(1.0, want);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        SCOPED_TRACE(c.b);
        const DiagnosticTestResult r = ComputeDiagnosticTest(c.a, c.b, c.c, c.d, 0.95);
        ASSERT_EQ(r.fault, 0);
        EXPECT_PRED2(near, r.lrPositive, c.lrPositive);
        EXPECT_PRED2(near, r.lrPositiveLower, c.positiveLower);
        EXPECT_PRED2(near, r.lrPositiveUpper, c.positiveUpper);
        EXPECT_PRED2(near, r.lrNegative, c.lrNegative);
        EXPECT_PRED2(near, r.lrNegativeLower, c.negativeLower);
        EXPECT_PRED2(near, r.lrNegativeUpper, c.negativeUpper);
    }
    EXPECT_EQ(report::FormatStatDefault(ComputeDiagnosticTest(30, 10, 0, 60, 0.95).lrNegative),
              QStringLiteral("0"));
    // The diagnostic odds ratio a d / (b c) at the same ends: 0 and unbounded, printed as the
    // likelihood ratios are ("*" before), 0/0 undefined. The exact conditional limits (R 4.2,
    // uniroot(tol = 1e-14) over the noncentral hypergeometric distribution of a) are 0 to a
    // finite limit and a finite limit to unbounded.
    struct OddsCase {
        double a, b, c, d;
        const char* odds;
    };
    const OddsCase odds[] = {{0, 10, 5, 60, "0"},
                             {25, 8, 0, 40, "infinity"},
                             {30, 10, 0, 60, "infinity"},
                             {0, 4, 0, 5, "*"},
                             {20, 5, 10, 65, "26"}};
    for (const OddsCase& o : odds) {
        const DiagnosticTestResult r = ComputeDiagnosticTest(o.a, o.b, o.c, o.d, 0.95);
        EXPECT_EQ(report::FormatStatDefault(r.odds), QString::fromLatin1(o.odds)) << o.a << o.b;
    }
    const DiagnosticTestResult zeroOdds = ComputeDiagnosticTest(0, 10, 5, 60, 0.95);
    EXPECT_EQ(zeroOdds.oddsLower, 0);
    EXPECT_GT(zeroOdds.oddsUpper, 0);
    EXPECT_NE(zeroOdds.oddsUpper, InfinityCode);
    const DiagnosticTestResult unbounded = ComputeDiagnosticTest(25, 8, 0, 40, 0.95);
    EXPECT_EQ(unbounded.oddsUpper, InfinityCode);
    EXPECT_GT(unbounded.oddsLower, 0);
    // No subject without the disease: neither ratio has a denominator.
    const DiagnosticTestResult none = ComputeDiagnosticTest(5, 0, 3, 0, 0.95);
    EXPECT_EQ(none.lrPositive, MissingValue);
    EXPECT_EQ(none.lrNegativeUpper, MissingValue);
}

TEST(LikelihoodRatios, AgainstR) {
    // (10/17)/(2/30) 8.82352941176471 with Koopman limits 2.52250456131341 33.2190450157577.
    const LikelihoodRatiosResult r = ComputeLikelihoodRatios({10, 5, 2, 0}, {2, 8, 20, 0}, 0.95);
    ASSERT_EQ(r.fault, 0);
    ASSERT_EQ(r.levels.size(), 4u);
    EXPECT_NEAR(r.levels[0].ratio, 8.82352941176471, 1e-13);
    EXPECT_NEAR(r.levels[0].lower, 2.52250456131341, 1e-6);
    EXPECT_NEAR(r.levels[0].upper, 33.2190450157577, 1e-5);
    EXPECT_EQ(r.levels[3].ratio, MissingValue);  // an empty level
    EXPECT_EQ(ComputeLikelihoodRatios({1, 2}, {0, 0}, 0.95).fault, kClinicalInvalidInput);
    EXPECT_EQ(ComputeLikelihoodRatios({3, -1}, {2, 2}, 0.95).fault, kClinicalInvalidInput);
}

TEST(FalseResultProbability, WorkedExampleAndRefusals) {
    // 0.999 0.05 / (0.0009 + 0.04995) and 0.0001 / (0.0001 + 0.94905), by hand.
    const FalseResultProbability r = ComputeFalseResultProbability(0.9, 0.05, 1000);
    ASSERT_EQ(r.fault, 0);
    EXPECT_NEAR(r.population, 10, 1e-12);
    EXPECT_NEAR(r.falsePositive, 0.04995 / 0.05085, 1e-14);
    EXPECT_NEAR(r.falseNegative, 0.0001 / 0.94915, 1e-15);
    EXPECT_NEAR(r.sensitivity, 90, 1e-12);
    for (const auto& [s, f, n] :
         {std::tuple{1.0, 0.05, 1000.0}, {0.9, 0.0, 1000.0}, {0.9, 0.05, 0.0}, {0.9, 0.05, 0.5}})
        EXPECT_EQ(ComputeFalseResultProbability(s, f, n).fault, kClinicalInvalidInput);
}

}  // namespace
}  // namespace korvane::analyses::counts
