// probit_computation_test.cpp: the probit and logit fit with its fiducial limits against R's
// glm (limits coded from their formulas in probit_reference.R beside this file), the natural
// response rate against a direct maximum likelihood fit, and the faults.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/probit_computation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvane::analyses::regression {
namespace {

ProbitInput Input(const std::vector<double>& dose, const std::vector<double>& n,
                  const std::vector<double>& r) {
    ProbitInput in;
    for (size_t i = 0; i < dose.size(); ++i) in.Rows.push_back({dose[i], n[i], r[i]});
    return in;
}

// Bliss (1935): beetles and carbon disulphide, log10 dose entered, the last row at 100%.
ProbitInput Bliss() {
    return Input({1.6907, 1.7242, 1.7552, 1.7842, 1.8113, 1.8369, 1.8610, 1.8839},
                 {59, 60, 62, 56, 63, 59, 62, 60}, {6, 13, 18, 28, 52, 53, 61, 60});
}

void ExpectRelative(double got, double want, const char* what, double tol = 1e-7) {
    EXPECT_NEAR(got, want, std::fabs(want) * tol) << what;
}

TEST(ProbitFit, AgainstGlmWithFiducialLimits) {
    // Rscript probit_reference.R: glm(binomial(link = probit / logit)); the logit is fitted on
    // the half-logit scale, so a and b are half of glm's. Limits: ED (no het) from..to, then
    // with heterogeneity, then the further centile's.
    struct Case {
        const char* name;
        ProbitInput in;
        double a, b, chi2, phet, seb, sebhet, S, Sxx;
        double ed50[5], edx[5];
    };
    ProbitInput logit = Bliss();
    logit.Model = ProbitModel::Logit;
    ProbitInput logDose =
        Input({64, 2, 4, 8, 16, 32}, {50, 50, 50, 50, 50, 50}, {48, 4, 12, 15, 33, 38});
    logDose.LogDose = true;
    logDose.Confidence = 0.90;
    logDose.Centile = 10;
    const Case cases[] = {
        {"bliss probit",
         Bliss(),
         -34.9352588992,
         19.7279342113,
         9.51342696308,
         0.14669520731,
         1.4872350409,
         1.87271840321,
         183.311581911,
         0.452106531565,
         {1.77085236219, 1.7631143195, 1.77819380047, 1.75828687575, 1.78240443984},
         {1.83581362736, 1.82580478366, 1.84832563408, 1.82083976281, 1.85718360696}},
        {"bliss logit",
         logit,
         -30.3587272808,
         17.1351628671,
         10.0268175856,
         0.123527206273,
         1.45607003532,
         1.88229720077,
         233.936755475,
         0.471666977013,
         {1.77172096445, 1.76385817177, 1.77920047543, 1.75851704462, 1.78387866578},
         {1.83583545797, 1.82505548578, 1.84989051653, 1.81948336058, 1.86112734043}},
        {"log-dose probit",
         logDose,
         -2.01945327592,
         1.92260717021,
         4.32520505638,
         0.363779539815,
         0.190907198583,
         0.198516065962,
         138.54587381,
         27.4381856654,
         {11.2298066668, 9.47676837405, 13.3047878789, 8.91003275226, 14.1489244282},
         {2.41992909662, 1.70358835198, 3.1595629945, 1.46387966017, 3.42037762598}},
    };
    for (const Case& c : cases) {
        const ProbitFit f = FitProbitAnalysis(c.in);
        ASSERT_EQ(f.FitFault, 0) << c.name;
        ASSERT_EQ(f.LimitsFault, 0) << c.name;
        EXPECT_TRUE(f.Fitted);
        ExpectRelative(f.Intercept, c.a, c.name);
        ExpectRelative(f.Slope, c.b, c.name);
        ExpectRelative(f.ChiSquare, c.chi2, c.name, 1e-6);
        ExpectRelative(f.HeterogeneityP, c.phet, c.name, 1e-6);
        ExpectRelative(f.SlopeSe, c.seb, c.name);
        ExpectRelative(f.SlopeSeHet, c.sebhet, c.name, 1e-6);
        ExpectRelative(f.SumWeights, c.S, c.name);
        ExpectRelative(f.Sxx, c.Sxx, c.name);
        EXPECT_EQ(f.HeterogeneityDf, double(c.in.Rows.size() - 2));
        const ProbitDose* doses[2] = {&f.Ed50, &f.EdCentile};
        const double* want[2] = {c.ed50, c.edx};
        for (int d = 0; d < 2; ++d) {
            ExpectRelative(doses[d]->Dose, want[d][0], c.name);
            ExpectRelative(doses[d]->Lower, want[d][1], c.name);
            ExpectRelative(doses[d]->Upper, want[d][2], c.name);
            ExpectRelative(doses[d]->LowerHet, want[d][3], c.name, 1e-6);
            ExpectRelative(doses[d]->UpperHet, want[d][4], c.name, 1e-6);
        }
        // No heterogeneity at P >= 0.05: t is b over its plain standard error.
        ExpectRelative(f.SlopeT, c.b / c.seb, c.name);
        ExpectRelative(f.SlopeVariance, c.sebhet * c.sebhet, c.name, 1e-6);
    }
    // Sorted by dose; the fit keeps the doses as entered, not their logarithms.
    const ProbitFit f = FitProbitAnalysis(logDose);
    EXPECT_EQ(f.Dose, (std::vector<double>{2, 4, 8, 16, 32, 64}));
    EXPECT_EQ(f.Responders.back(), 48);
    EXPECT_NEAR(f.AdjustedProportion[0], 4.0 / 50, 1e-15);
}

TEST(ProbitFit, SlopeTestOnTheDistributionOfTheLimits) {
    // Rscript probit_reference.R ("slope test"): without heterogeneity the slope's test is
    // glm(binomial(link = "probit"))'s z and normal P; with heterogeneity it is
    // glm(quasibinomial(link = "probit"))'s t (the Pearson dispersion chi2 / df) on k - 2 df.
    struct Case {
        const char* name;
        std::vector<double> dose, n, r;
        bool heterogeneous;
        double t, p;
    };
    const Case cases[] = {
        {"steep",
         {1, 2, 4, 8, 16},
         {40, 40, 40, 40, 40},
         {2, 8, 19, 31, 38},
         false,
         8.65638256541,
         4.86972275694e-18},
        {"shallow",
         {1, 2, 4, 8, 16},
         {40, 40, 40, 40, 40},
         {10, 12, 17, 18, 22},
         false,
         3.06209194982,
         2.19795923471e-03},
        {"heterogeneous",
         {1, 2, 4, 8, 16, 32},
         {40, 40, 40, 40, 40, 40},
         {2, 14, 9, 30, 24, 39},
         true,
         3.52859603325,
         0.0242612379890},
    };
    for (const Case& c : cases) {
        ProbitInput in = Input(c.dose, c.n, c.r);
        in.LogDose = true;
        const ProbitFit f = FitProbitAnalysis(in);
        ASSERT_EQ(f.LimitsFault, 0) << c.name;
        EXPECT_EQ(f.Heterogeneous(), c.heterogeneous) << c.name;
        ExpectRelative(f.SlopeT, c.t, c.name, 1e-6);
        ExpectRelative(f.SlopeP, c.p, c.name, 1e-5);
    }
}

TEST(ProbitFit, NaturalResponseAgainstMaximumLikelihood) {
    // Rscript probit_reference.R: optim of the binomial likelihood of the five dose levels and
    // the 30 controls with 3 responders; standard errors from the expected information.
    ProbitInput in = Input({1, 2, 4, 8, 16}, {40, 40, 40, 40, 40}, {6, 9, 15, 27, 36});
    in.LogDose = true;
    in.ControlGiven = true;
    in.ControlSubjects = 30;
    in.ControlResponders = 3;
    const ProbitFit f = FitProbitAnalysis(in);
    ASSERT_EQ(f.FitFault, 0);
    EXPECT_NEAR(f.Intercept, -2.11669171703, 1e-5);
    EXPECT_NEAR(f.Slope, 2.72147569112, 1e-5);
    EXPECT_NEAR(f.NaturalRate, 0.121335454506, 1e-6);
    EXPECT_NEAR(f.SlopeSe, 0.542147959645, 1e-5);
    EXPECT_NEAR(f.NaturalRateSe, 0.0447251484598, 1e-6);
    EXPECT_DOUBLE_EQ(f.ControlRate, 0.1);
    EXPECT_GT(f.Iterations, 1);
    // The adjusted proportions take the natural rate out.
    EXPECT_NEAR(f.AdjustedProportion[0], (6.0 / 40 - f.NaturalRate) / (1 - f.NaturalRate), 1e-15);
}

TEST(ProbitFit, CommonOffsetOfTheDosesLeavesTheFit) {
    // Doses in quarters plus a common offset against the doses themselves (linear doses): the
    // slope, its standard error, the sums and the chi-square are the same, the doses found and
    // their limits move by the offset alone, and with them the expected responders. The
    // working probits Intercept + Slope x cancelled beside the offset and the sums of squares
    // were Wxx - Sx^2 / S of raw sums.
    ProbitInput plain =
        Input({1, 1.25, 1.5, 2, 2.5, 3}, {40, 40, 40, 40, 40, 40}, {4, 8, 13, 20, 28, 33});
    ProbitInput controls = plain;
    controls.ControlGiven = true;
    controls.ControlSubjects = 30;
    controls.ControlResponders = 2;
    for (const ProbitInput& base : {plain, controls})
        for (const double offset : {1e6, 1e9, 1e12}) {
            SCOPED_TRACE(offset);
            ProbitInput shifted = base;
            for (ProbitDoseRow& r : shifted.Rows) r.Dose += offset;
            const ProbitFit a = FitProbitAnalysis(shifted), b = FitProbitAnalysis(base);
            ASSERT_EQ(b.FitFault, 0);
            ASSERT_EQ(a.FitFault, 0);
            ASSERT_EQ(a.LimitsFault, b.LimitsFault);
            ExpectRelative(a.Slope, b.Slope, "slope", 1e-12);
            ExpectRelative(a.SlopeSe, b.SlopeSe, "se", 1e-12);
            ExpectRelative(a.Sxx, b.Sxx, "Sxx", 1e-12);
            ExpectRelative(a.Syy, b.Syy, "Syy", 1e-12);
            ExpectRelative(a.ChiSquare, b.ChiSquare, "chi-square", 1e-11);
            ExpectRelative(a.NaturalRate + 1, b.NaturalRate + 1, "natural rate", 1e-13);
            // Doses near the offset hold it to a unit of their last place, 2^-52 of it.
            const double ulp = 2.3e-16 * offset;
            EXPECT_NEAR(a.Ed50.Dose - offset, b.Ed50.Dose, ulp);
            EXPECT_NEAR(a.Ed50.Lower - offset, b.Ed50.Lower, 2 * ulp);
            EXPECT_NEAR(a.EdCentile.UpperHet - offset, b.EdCentile.UpperHet, 2 * ulp);
            const std::vector<ProbitExpectedRow> ea = ProbitExpectedResponders(a),
                                                 eb = ProbitExpectedResponders(b);
            for (size_t i = 0; i < ea.size(); ++i)
                EXPECT_NEAR(ea[i].Expected, eb[i].Expected, 1e-10);
        }
}

TEST(ProbitFit, Faults) {
    struct Case {
        const char* name;
        ProbitInput in;
        int32_t fault;
    };
    ProbitInput twoRows = Input({1, 2}, {10, 10}, {2, 8});
    ProbitInput tooMany = Input({1, 2, 4}, {10, 10, 10}, {2, 11, 9});
    ProbitInput negative = Input({-1, 2, 4}, {10, 10, 10}, {2, 5, 9});
    ProbitInput zeroLog = Input({0, 2, 4}, {10, 10, 10}, {2, 5, 9});
    zeroLog.LogDose = true;
    // Controls with more responders than subjects, or none at all.
    ProbitInput controlsAbove = Input({1, 2, 4, 8}, {10, 10, 10, 10}, {2, 5, 7, 9});
    controlsAbove.ControlGiven = true;
    controlsAbove.ControlSubjects = 5;
    controlsAbove.ControlResponders = 6;
    ProbitInput noControls = controlsAbove;
    noControls.ControlSubjects = 0;
    noControls.ControlResponders = 0;
    // Levels responding no more than the controls (0.5) are pooled: two levels remain.
    ProbitInput pooled = Input({1, 2, 4, 8}, {10, 10, 10, 10}, {2, 5, 7, 9});
    pooled.ControlGiven = true;
    pooled.ControlSubjects = 10;
    pooled.ControlResponders = 5;
    // Responses that fall with the dose stop the fit at the limits: g > 1.
    ProbitInput flat = Input({1, 2, 4, 8}, {20, 20, 20, 20}, {10, 11, 9, 10});
    const Case cases[] = {
        {"two rows", twoRows, kProbitTooFewDoses},
        {"responders above subjects", tooMany, kProbitRespondersAboveSubjects},
        {"negative dose", negative, kProbitNegativeDose},
        {"zero log dose", zeroLog, kProbitDosesNotPositive},
        {"controls above subjects", controlsAbove, kProbitRespondersAboveSubjects},
        {"controls without subjects", noControls, kProbitRespondersAboveSubjects},
        {"pooled", pooled, kProbitTooFewAfterControls},
    };
    for (const Case& c : cases) {
        const ProbitFit f = FitProbitAnalysis(c.in);
        EXPECT_EQ(f.FitFault, c.fault) << c.name;
        EXPECT_FALSE(f.Fitted) << c.name;
        EXPECT_EQ(f.Slope, 0) << c.name;
    }
    const ProbitFit f = FitProbitAnalysis(flat);
    EXPECT_EQ(f.FitFault, 0);
    EXPECT_EQ(f.LimitsFault, kProbitSlopeInsignificant);
    EXPECT_TRUE(f.Fitted);
}

TEST(ProbitFit, CurveAndExpectedResponders) {
    // The sigmoid through 0.5 at Y = 0; at Y = 1, Phi(1) and e^2 / (1 + e^2).
    EXPECT_NEAR(ProbitResponse(ProbitModel::Probit, 1), 0.841344746068543, 1e-14);
    EXPECT_NEAR(ProbitResponse(ProbitModel::Logit, 1), std::exp(2.0) / (1 + std::exp(2.0)), 1e-15);
    EXPECT_NEAR(ProbitResponse(ProbitModel::Logit, -1000), 0, 1e-300);
    EXPECT_NEAR(ProbitPredictor(ProbitModel::Logit, 0.9), 0.5 * std::log(9.0), 1e-15);
    const ProbitFit f = FitProbitAnalysis(Bliss());
    const std::vector<ProbitExpectedRow> rows = ProbitExpectedResponders(f);
    ASSERT_EQ(rows.size(), 8u);
    // R: fitted(glm(..., binomial(link = probit))) * n1
    EXPECT_NEAR(rows[0].Expected, 3.35778003219, 1e-6);
    EXPECT_NEAR(rows[7].Expected, 59.22796770862, 1e-6);
    EXPECT_EQ(rows[7].Responders, 60);
}

}  // namespace
}  // namespace korvane::analyses::regression
