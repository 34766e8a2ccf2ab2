// sample_size_computation_test.cpp: the nine sample-size designs against sizes computed in R,
// their refusals, the defaults of power and alpha, and the power-range note.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/design/sample_size_computation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvane::analyses::design {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// R 4.2: the root of n = (qt(1 - a/2, df) + qt(power, df))^2 (1/ratio + 1) / effect^2 by
// uniroot(tol = 1e-14) (df = n - 1 paired, (ratio + 1) n - 2 unpaired); power.t.test gives 33.367
// and 63.766 for the first two (it counts the other tail too).
TEST(TTestSize, AgreesWithTheRootInR) {
    struct Case {
        const char* name;
        bool unpaired;
        double difference, sd, ratio, power, alpha;
        double solved, size, df, controls;
        bool note;
    };
    const Case cases[] = {
        {"paired", false, 1, 2, 1, 0.8, 0.05, 33.3819133557151, 34, 33, 34, false},
        {"unpaired, ratio 1", true, 1, 2, 1, 0.8, 0.05, 63.7786468479227, 64, 126, 64, false},
        {"unpaired, ratio 2", true, 1, 2, 2, 0.8, 0.05, 47.7507592500545, 48, 142, 96, false},
        // D = 2 t(0.1, 59) + t(0.35, 59) = 2.98: the note is written.
        {"paired, low power", false, 0.2, 2, 1, 0.3, 0.2, 59.1354602797673, 60, 59, 60, true},
        // D = 3.105: dropped.
        {"paired, power 40 %", false, 0.2, 2, 1, 0.4, 0.2, 107.244290769309, 108, 107, 108, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TTestSizeResult r =
            ComputeTTestSize({c.unpaired, c.difference, c.sd, c.ratio, c.power, c.alpha});
        ASSERT_EQ(r.fault, 0);
        EXPECT_NEAR(r.solved / c.solved, 1, 1e-9);
        EXPECT_EQ(r.size, c.size);
        EXPECT_EQ(r.df, c.df);
        EXPECT_EQ(r.controls, c.controls);
        EXPECT_EQ(r.note.written, c.note);
        EXPECT_TRUE(r.displayable);
    }
}

TEST(TTestSize, ReplacementsAndTheUndisplayableSize) {
    // Power 100 % and alpha 0 become 80 % and 5 %; an empty ratio becomes 1.
    TTestSizeResult r = ComputeTTestSize({true, 1, 2, 0, 1.0, 0});
    EXPECT_TRUE(r.levels.powerReplaced);
    EXPECT_TRUE(r.levels.alphaReplaced);
    EXPECT_TRUE(r.ratioReplaced);
    EXPECT_EQ(r.size, 64);
    // An effect below 0.0001: the smallest effect stands in and the size cannot be shown
    // exactly.
    r = ComputeTTestSize({false, 1e-5, 2, 1, 0.8, 0.05});
    EXPECT_FALSE(r.displayable);
    EXPECT_EQ(r.effect, 0.0001);
    EXPECT_GE(r.size, 7.8e8);  // (1.96 + 0.84)^2 / 1e-8
}

// A difference of 0 has no size that gives the power, nor has a standard deviation of 0 (R
// 4.x: power.t.test(delta = 0, sd = 1, power = 0.8) and power.t.test(delta = 1, sd = 0,
// power = 0.8) both stop), paired or unpaired: refused naming the box, where the size was
// 1569775948 (784887976 paired) from the stand-in effect.
TEST(TTestSize, NoDifferenceOrNoSpreadIsRefused) {
    struct Case {
        double difference, sd;
        int32_t box;
        SizeRule rule;
    } cases[] = {{0, 2, 0, SizeRule::NonZero},
                 {1, 0, 1, SizeRule::AboveZero},
                 {-3, 0, 1, SizeRule::AboveZero},
                 {1, -2, 1, SizeRule::AboveZero}};
    for (const bool unpaired : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << unpaired << " " << c.difference << " " << c.sd);
            const TTestSizeResult r =
                ComputeTTestSize({unpaired, c.difference, c.sd, 1, 0.8, 0.05});
            EXPECT_EQ(r.fault, kSizeInvalidInput);
            EXPECT_EQ(r.size, 0);
            EXPECT_EQ(r.refusal.box, c.box);
            EXPECT_EQ(r.refusal.rule, c.rule);
        }
    EXPECT_EQ(ComputeIndependentProportionsSize({false, 0.3, 0.3, false, 1, 0.8, 0.05}).fault,
              kSizeInvalidInput);
}

// A search that does not settle is a fault, never a size.
TEST(SizeSearch, UnsettledSearchesAreFaults) {
    EXPECT_EQ(ComputeCorrelationSize({0, 0.999999, 0.8, 0.05}).fault, kSizeNotConverged);
}

// Large effects put the normal start below one degree of freedom, where the t equation has no
// value; the search stays above it. Roots by R 4.2 uniroot(tol = 1e-14) of the same t equation.
TEST(TTestSize, LargeEffectsStillGetASize) {
    struct Case {
        bool unpaired;
        double difference, solved, size;
    } cases[] = {
        {false, 2, 4.14552341492979, 5},
        {true, 2, 5.07667750966507, 6},
        {false, 3, 3.05649496135001, 4},
        {true, 3, 3.03601270908252, 4},
        {false, 5, 2.41020918501962, 3},
        {true, 5, 2.07017782940326, 3},
        // The root lies below one degree of freedom: the search ends there, at the next whole size.
        {false, 15, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difference);
        const TTestSizeResult r = ComputeTTestSize({c.unpaired, c.difference, 1, 1, 0.8, 0.05});
        ASSERT_EQ(r.fault, 0);
        EXPECT_NEAR(r.solved / c.solved, 1, 1e-9);
        EXPECT_EQ(r.size, c.size);
    }
}

// Fleiss' formula with its continuity correction, computed in R 4.2 from the same equations;
// power.prop.test(p1 = .2, p2 = .3, power = .8)$n = 293.151 and (.3, .4, power .1) = 21.379
// and (.2, 1/3) = 171.49 agree with the uncorrected counts for m = 1.
TEST(IndependentProportionsSize, AgreesWithR) {
    struct Case {
        const char* name;
        bool caseControl;
        double p0, second;
        bool ratio;
        double m, power;
        double cases, controls, corrected, correctedControls;
        bool note;
    };
    const Case cases[] = {
        {"cohort", false, 0.2, 0.3, false, 1, 0.8, 294, 294, 314, 314, false},
        {"two controls", true, 0.2, 0.3, false, 2, 0.8, 216, 432, 231, 462, false},
        {"power 10 %", false, 0.3, 0.4, false, 1, 0.1, 22, 22, 40, 40, true},
        {"odds ratio 2", true, 0.2, 2, true, 1, 0.8, 172, 172, 187, 187, false},
        {"relative risk 1.5", false, 0.2, 1.5, true, 1, 0.8, 294, 294, 314, 314, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IndependentProportionsResult r = ComputeIndependentProportionsSize(
            {c.caseControl, c.p0, c.second, c.ratio, c.m, c.power, 0.05});
        ASSERT_EQ(r.fault, 0);
        EXPECT_TRUE(r.sizeFinite);
        EXPECT_EQ(r.cases, c.cases);
        EXPECT_EQ(r.controls, c.controls);
        EXPECT_EQ(r.correctedCases, c.corrected);
        EXPECT_EQ(r.correctedControls, c.correctedControls);
        EXPECT_EQ(r.note.written, c.note);
    }
    // The note's bounds: the power and power + alpha / 2.
    const IndependentProportionsResult r =
        ComputeIndependentProportionsSize({false, 0.3, 0.4, false, 1, 0.1, 0.05});
    EXPECT_NEAR(r.note.D, 2.66, 0.005);
    EXPECT_DOUBLE_EQ(r.note.noLess, 0.1);
    EXPECT_DOUBLE_EQ(r.note.noGreater, 0.125);
    // A power cannot pass 1: with alpha 50 % the upper bound stops there.
    EXPECT_EQ(MakePowerRangeNote(2, 0.8, 0.5).noGreater, 1);
    EXPECT_EQ(MakePowerRangeNote(2, 0.95, 0.2).noGreater, 1);
    EXPECT_DOUBLE_EQ(MakePowerRangeNote(2, 0.7, 0.5).noGreater, 0.95);
}

TEST(IndependentProportionsSize, RefusalsNameTheBoxAndDefaults) {
    struct Case {
        const char* name;
        bool caseControl;
        double p0, second;
        bool ratio;
        double m;
        int32_t box;
        SizeRule rule;
    };
    // A probability outside (0, 1) is refused, not clamped: an empty box or a text reads as 0.
    const Case refused[] = {
        {"odds ratio 1", true, 0.2, 1, true, 1, 1, SizeRule::RatioOtherThanOne},
        {"controls 1.5", true, 1.5, 0.3, false, 1, 0, SizeRule::Fraction},
        {"controls -0.2", true, -0.2, 0.3, false, 1, 0, SizeRule::Fraction},
        {"controls empty", true, 0, 0.3, false, 1, 0, SizeRule::Fraction},
        {"controls 1", false, 1, 0.3, false, 1, 0, SizeRule::Fraction},
        {"both above 1", false, 1.2, 1.5, false, 1, 0, SizeRule::Fraction},
        {"cases 1.5", true, 0.2, 1.5, false, 1, 1, SizeRule::Fraction},
        {"cases NaN", true, 0.2, NaN, false, 1, 1, SizeRule::Fraction},
        {"odds ratio 0", true, 0.2, 0, true, 1, 1, SizeRule::AboveZero},
        {"risk to 1", false, 0.5, 2, true, 1, 1, SizeRule::RateBelowOne},
        {"risk above 1", false, 0.4, 3, true, 1, 1, SizeRule::RateBelowOne},
        {"no controls", true, 0.2, 0.3, false, 0, 2, SizeRule::AboveZero},
        {"equal proportions", true, 0.4, 0.4, false, 1, 1, SizeRule::SameAsOther},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const IndependentProportionsResult r = ComputeIndependentProportionsSize(
            {c.caseControl, c.p0, c.second, c.ratio, c.m, 0.8, 0.05});
        EXPECT_EQ(r.fault, kSizeInvalidInput);
        EXPECT_EQ(r.refusal.box, c.box);
        EXPECT_EQ(r.refusal.rule, c.rule);
    }
    // A count that overflows is reported as such, not as a number.
    IndependentProportionsResult r =
        ComputeIndependentProportionsSize({false, 0.2, 0.3, false, 1e-310, 0.8, 0.05});
    EXPECT_EQ(r.fault, 0);
    EXPECT_FALSE(r.sizeFinite);
    // A huge odds ratio takes p1 within rounding of 1, never past it: still a size.
    r = ComputeIndependentProportionsSize({true, 0.5, 1e17, true, 1, 0.8, 0.05});
    EXPECT_EQ(r.fault, 0);
    // Power and alpha outside (0, 1) or not numbers take 80 % and 5 %, not a zero quantile.
    for (const double bad : {0.0, 1.0, -0.5, NaN}) {
        r = ComputeIndependentProportionsSize({false, 0.2, 0.3, false, 1, bad, bad});
        EXPECT_TRUE(r.levels.powerReplaced && r.levels.alphaReplaced);
        EXPECT_EQ(r.cases, 294);
    }
}

// Paired cohort: R 4.2 from the discordant-pair equation (see the design's header).
TEST(PairedCohortSize, AgreesWithRAndRefuses) {
    PairedCohortResult r = ComputePairedCohortSize({0.2, 0.3, false, 0.2, 0.8, 0.05});
    ASSERT_EQ(r.fault, 0);
    EXPECT_NEAR(r.p10, 0.2033, 5e-5);
    EXPECT_NEAR(r.p01, 0.1033, 5e-5);
    EXPECT_EQ(r.size, 233);  // 232.868959185878
    EXPECT_EQ(ComputePairedCohortSize({0.2, 0.3, false, 0, 0.8, 0.05}).size, 292);  // 291.97
    EXPECT_EQ(ComputePairedCohortSize({0.2, 1.5, true, 0, 0.8, 0.05}).size, 292);
    EXPECT_EQ(ComputePairedCohortSize({0.2, 0.3, false, 0.9, 0.8, 0.05}).fault,
              kSizeCorrelationTooHigh);
    EXPECT_EQ(ComputePairedCohortSize({0.2, 0.3, false, 1, 0.8, 0.05}).fault, kSizeInvalidInput);
    EXPECT_EQ(ComputePairedCohortSize({0.2, 0.2, false, 0.1, 0.8, 0.05}).fault, kSizeInvalidInput);
    // Rates outside (0, 1) are refused for their own box, not clamped into equal ones.
    r = ComputePairedCohortSize({1.2, 1.5, false, 0.1, 0.8, 0.05});
    EXPECT_EQ(r.fault, kSizeInvalidInput);
    EXPECT_EQ(r.refusal.box, 0);
    EXPECT_EQ(r.refusal.rule, SizeRule::Fraction);
    r = ComputePairedCohortSize({0.2, -0.3, false, 0.1, 0.8, 0.05});
    EXPECT_EQ(r.refusal.box, 1);
    EXPECT_EQ(r.refusal.rule, SizeRule::Fraction);
}

// R 4.2, epiR 2.0.57: epi.sscc(OR, p0, power, r = M, phi.coef = 0, method = "matched",
// nfractional = TRUE)$n.case.
TEST(MatchedCaseControlSize, AgreesWithEpiR) {
    struct Case {
        double p0, psi, M, power;
        double sets, reduction;
    };
    const Case cases[] = {
        {0.3, 2, 1, 0.8, 141, 1},            // 140.7992565426
        {0.3, 2, 3, 0.8, 92, 92.0 / 141},    // 91.6048401651
        {0.3, 2, 2, 0.8, 104, 104.0 / 141},  // 103.9525125837
        {0.2, 3, 1, 0.9, 83, 1},             // 82.4582153431
    };
    for (const Case& c : cases) {
        const MatchedCaseControlResult r =
            ComputeMatchedCaseControlSize({0, c.p0, c.psi, c.M, c.power, 0.05});
        ASSERT_EQ(r.fault, 0) << c.M;
        EXPECT_EQ(r.size, c.sets) << c.M;
        EXPECT_DOUBLE_EQ(r.reduction, c.reduction) << c.M;
    }
}

TEST(MatchedCaseControlSize, RefusesWhatItCannotSize) {
    struct Case {
        const char* name;
        double phi, p0, psi, M;
        int32_t status;
    };
    const Case cases[] = {
        {"psi 0", 0, 0.3, 0, 1, 2},
        {"M 0", 0, 0.3, 2, 0, 9},
        {"M above the work array", 0, 0.3, 2, 1001, 9},
        {"M not a number", 0, 0.3, 2, NaN, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MatchedCaseControlResult r =
            ComputeMatchedCaseControlSize({c.phi, c.p0, c.psi, c.M, 0.8, 0.05});
        EXPECT_EQ(r.fault, kSizeInvalidInput);
        EXPECT_EQ(r.status, c.status);
    }
    EXPECT_EQ(ComputeMatchedCaseControlSize({0, 0.3, 2, 1000, 0.8, 0.05}).fault, 0);
    EXPECT_TRUE(ComputeMatchedCaseControlSize({0, 0.3, 2, 1, 0.2, 0.05}).lowPower);
}

// R 4.2: N = nInfinite / (nInfinite / N + 1), nInfinite = qnorm(c + (1 - c)/2)^2 p q / d^2.
TEST(SurveySize, AgreesWithRAndRefuses) {
    struct Case {
        double N, rate, dev, confidence, size;
    };
    const Case cases[] = {
        {10000, 30, 5, 0.95, 313},  // 312.59562585461
        {500, 50, 5, 0.99, 286},    // 285.129160513505
        {1e12, 50, 5, 0.95, 385},   // 384.145881921844
        {1e12, 50, 5, 0, 385},      // a level of 0 is 95 %
        {1e12, 50, 5, 1, 385},
    };
    for (const Case& c : cases) {
        const SurveyResult r = ComputeSurveySize({c.N, c.rate, c.dev, c.confidence});
        EXPECT_EQ(r.fault, 0);
        EXPECT_EQ(r.size, c.size) << c.N << " " << c.confidence;
    }
    for (const SurveyInput& bad : {SurveyInput{100, 50, 0, 0.95}, SurveyInput{0, 50, 5, 0.95},
                                   SurveyInput{100, 101, 5, 0.95}, SurveyInput{100, -1, 5, 0.95}})
        EXPECT_EQ(ComputeSurveySize(bad).fault, kSizeInvalidInput);
}

// R 4.2: n = (qnorm(1 - a/2) + qnorm(power))^2 (1/m + 1) / Pev / log(me/mc)^2 under
// exponential survival with uniform accrual.
TEST(SurvivalSize, AgreesWithR) {
    struct Case {
        const char* name;
        double mc, second;
        bool hazardRatio;
        double a, f, m, power;
        double size, controls, medianRatio;
        bool note;
    };
    // Exponential survival: the hazard ln 2 / median, so the hazard ratio is the inverse of
    // the median ratio.
    const Case cases[] = {
        {"two medians", 10, 15, false, 5, 10, 1, 0.8, 192, 192, 1.5, false},  // 191.58
        // The hazard ratio of experimental subjects: median 10 / 0.5 = 20; 74.677.
        {"hazard ratio 0.5", 10, 0.5, true, 5, 10, 1, 0.8, 75, 75, 2, false},
        {"medians 10 and 20", 10, 20, false, 5, 10, 1, 0.8, 75, 75, 2, false},
        {"hazard ratio 2", 10, 2, true, 5, 10, 1, 0.8, 48, 48, 0.5, false},    // 47.89
        {"no accrual", 10, 15, false, 0, 10, 1, 0.8, 225, 225, 1.5, false},    // 224.32
        {"two controls", 10, 15, false, 5, 10, 2, 0.8, 144, 288, 1.5, false},  // 143.69
        {"power 20 %", 10, 15, false, 5, 10, 1, 0.2, 31, 31, 1.5, true},       // 30.53
        {"controls not truncated", 10, 15, false, 5, 10, 1.5, 0.8, 160, 240, 1.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SurvivalResult r =
            ComputeSurvivalSize({c.mc, c.second, c.hazardRatio, c.a, c.f, c.m, c.power, 0.05});
        ASSERT_EQ(r.fault, 0);
        EXPECT_EQ(r.size, c.size);
        EXPECT_EQ(r.controls, c.controls);
        EXPECT_DOUBLE_EQ(r.medianRatio, c.medianRatio);
        EXPECT_DOUBLE_EQ(r.hazardRatio, 1 / c.medianRatio);
        EXPECT_EQ(r.note.written, c.note);
    }
    const SurvivalResult r = ComputeSurvivalSize({10, 15, false, 0, 10, 0, 0.8, 0.05});
    EXPECT_TRUE(r.accrualReplaced);
    EXPECT_DOUBLE_EQ(r.accrual, 0.0004);
    EXPECT_TRUE(r.mReplaced);
}

TEST(SurvivalSize, Refusals) {
    struct Case {
        const char* name;
        SurvivalInput in;
    };
    const Case cases[] = {
        {"equal medians", {10, 10, false, 5, 10, 1, 0.8, 0.05}},
        {"hazard ratio 1", {10, 1, true, 5, 10, 1, 0.8, 0.05}},
        {"negative accrual", {10, 15, false, -1, 10, 1, 0.8, 0.05}},
        {"negative follow-up", {10, 15, false, 5, -1, 1, 0.8, 0.05}},
        {"no accrual and no follow-up", {10, 15, false, 0, 0, 1, 0.8, 0.05}},
        {"no control median", {0, 15, false, 5, 10, 1, 0.8, 0.05}},
        {"power 100 %", {10, 15, false, 5, 10, 1, 1, 0.05}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComputeSurvivalSize(c.in).fault, kSizeInvalidInput);
    }
}

// R 4.2: uniroot(tol = 1e-14) of the power of the two-sided Fisher-z test (with its bias
// corrections, as the numeric services compute it) minus the power.
TEST(CorrelationSize, AgreesWithRAndRefuses) {
    struct Case {
        double r0, r1, power, alpha, solved, size;
    };
    const Case cases[] = {
        {0, 0.3, 0.8, 0.05, 85.8305905316599, 86},
        {0.2, 0.5, 0.9, 0.05, 91.3903070113539, 92},
        {0.5, 0.3, 0.8, 0.01, 207.081850070289, 208},
    };
    for (const Case& c : cases) {
        const CorrelationResult r = ComputeCorrelationSize({c.r0, c.r1, c.power, c.alpha});
        ASSERT_EQ(r.fault, 0) << c.r0 << " " << c.r1;
        EXPECT_NEAR(r.solved / c.solved, 1, 1e-9);
        EXPECT_EQ(r.size, c.size);
    }
    for (const CorrelationInput& bad :
         {CorrelationInput{0, 1, 0.8, 0.05}, CorrelationInput{-0.1, 0.3, 0.8, 0.05},
          CorrelationInput{1, 0.3, 0.8, 0.05}, CorrelationInput{0.3, 0.3, 0.8, 0.05}})
        EXPECT_EQ(ComputeCorrelationSize(bad).fault, kSizeInvalidInput);
}

}  // namespace
}  // namespace korvane::analyses::design
