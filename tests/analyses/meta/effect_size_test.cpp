// effect_size_test.cpp: effect sizes and their pooling against metafor, the exact limits
// against root finding on R's non-central t, the small-sample factor, invalid studies, and the
// command run end to end for standardized and raw mean differences.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QRadioButton>

#include "analyses/meta/effect_size_computation.h"
#include "analyses/meta/effect_size_window.h"
#include "analyses/meta/meta_routines.h"
#include "launch/option_form.h"
#include "report/template_checker.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::meta {
namespace {

using analyses::testing::AnalysisTest;
using platform::runtime::MissingValue;

// Four studies (n_e, m_e, s_e; n_c, m_c, s_c).
EffectSizeInput FourStudies(EffectSizeInputType type) {
    EffectSizeInput in;
    in.type = type;
    in.ne = {20, 30, 25, 40};
    in.me = {10, 12, 11, 14};
    in.se = {2, 3, 2.5, 4};
    in.nc = {20, 30, 25, 38};
    in.mc = {9, 10, 11.5, 13};
    in.sc = {2, 3, 2.5, 3.5};
    return in;
}

TEST(EffectSizePooling, AgreesWithMetafor) {
    // R 4.2, metafor 4: escalc("SMD" / "MD", m1i = m_e, sd1i = s_e, n1i = n_e, m2i = m_c,
    // sd2i = s_c, n2i = n_c), then rma(yi, vi, method = "FE") and rma(..., method = "DL").
    struct Case {
        EffectSizeInputType type;
        std::vector<double> estimate;
        double fixed, fixedLower, fixedUpper, fixedZ, Q, random, randomLower, randomUpper, randomZ,
            tau2;
    };
    const Case cases[] = {
        {StandardizedFromMeans,
         {0.490055201065475, 0.658002387352003, -0.196855885259185, 0.262981243702306},
         0.300781294445117,
         0.0381620153369486,
         0.563400573553286,
         2.24477238052639,
         5.27185219518482,
         0.301420591683672,
         -0.0510109875595183,
         0.653852170926862,
         1.67627857063029,
         0.0555590833380492},
        {WeightedMeanDifference,
         {1, 2, -0.5, 1},
         0.823422988783017,
         0.110166381415472,
         1.53667959615056,
         2.26269113442001,
         5.93123065171069,
         0.846707971546403,
         -0.166297136585324,
         1.85971307967813,
         1.63821200538124,
         0.526073309762609},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const EffectSizeResult r = ComputeEffectSizeMeta(FourStudies(c.type));
        ASSERT_TRUE(r.poolingPossible);
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(r.estimate[i], c.estimate[i], 1e-12);
        EXPECT_NEAR(r.fixedEstimate, c.fixed, 1e-12);
        EXPECT_NEAR(r.fixedLower, c.fixedLower, 1e-12);
        EXPECT_NEAR(r.fixedUpper, c.fixedUpper, 1e-12);
        EXPECT_NEAR(r.fixedZ, c.fixedZ, 1e-11);
        EXPECT_NEAR(r.Q, c.Q, 1e-11);
        EXPECT_NEAR(r.tauSquared, c.tau2, 1e-12);
        EXPECT_NEAR(r.randomEstimate, c.random, 1e-12);
        EXPECT_NEAR(r.randomLower, c.randomLower, 1e-12);
        EXPECT_NEAR(r.randomUpper, c.randomUpper, 1e-12);
        EXPECT_NEAR(r.randomZ, c.randomZ, 1e-11);
    }
    // g given directly pools as g from the means does.
    EffectSizeInput fromG = FourStudies(StandardizedFromG);
    fromG.g = ComputeEffectSizeMeta(FourStudies(StandardizedFromMeans)).G;
    EXPECT_NEAR(ComputeEffectSizeMeta(fromG).fixedEstimate, 0.300781294445117, 1e-12);
}

TEST(EffectSizePooling, ExactLimitsAndCorrectionFactor) {
    // R 4.2: uniroot(function(d) pt(g sqrt(n_e n_c/N), N - 2, d) - p, tol = 1e-15) /
    // sqrt(n_e n_c/N) for p = 0.975 and 0.025: the limits hold far more than the decimals the
    // report shows (the 1e-4 on p only stops the stepping search).
    const double lower[] = {-0.133018113230988, 0.143610186878011, -0.754761982334959,
                            -0.181239500334709};
    const double upper[] = {1.12666127529381, 1.18428585704561, 0.356829474036901,
                            0.710734898263813};
    const EffectSizeResult r = ComputeEffectSizeMeta(FourStudies(StandardizedFromMeans));
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(r.exactLower[i], lower[i], 1e-9);
        EXPECT_NEAR(r.exactUpper[i], upper[i], 1e-9);
    }
    // R: gamma(m/2) / (sqrt(m/2) gamma((m - 1)/2)) for m = 18 and 199; 1 - 3/799 for m = 200.
    EXPECT_NEAR(HedgesCorrection(18), 0.957646427023718, 1e-13);
    EXPECT_NEAR(HedgesCorrection(199), 0.996225623024794, 1e-12);
    EXPECT_DOUBLE_EQ(HedgesCorrection(200), 1 - 3.0 / 799);
    EXPECT_EQ(HedgesCorrection(1), MissingValue);
    // Fewer than one degree of freedom: no limits.
    double lo = 0, hi = 0;
    NoncentralTEffectLimits(0.5, 0, 1, 0.025, 1, lo, hi);
    EXPECT_EQ(lo, MissingValue);
    EXPECT_EQ(hi, MissingValue);
}

TEST(EffectSizePooling, InvalidStudiesStopThePooling) {
    struct Case {
        const char* name;
        EffectSizeInputType type;
        std::function<void(EffectSizeInput&)> change;
        bool valid;
    };
    const Case cases[] = {
        {"zero experimental sd is valid", WeightedMeanDifference,
         [](EffectSizeInput& in) { in.se[0] = 0; }, true},
        {"zero control sd", WeightedMeanDifference, [](EffectSizeInput& in) { in.sc[0] = 0; },
         false},
        {"empty group", WeightedMeanDifference, [](EffectSizeInput& in) { in.nc[1] = 0; }, false},
        {"no spread", StandardizedFromMeans, [](EffectSizeInput& in) { in.se[2] = in.sc[2] = 0; },
         false},
        {"too small for the factor", StandardizedFromMeans,
         [](EffectSizeInput& in) { in.ne[3] = in.nc[3] = 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectSizeInput in = FourStudies(c.type);
        c.change(in);
        const EffectSizeResult r = ComputeEffectSizeMeta(in);
        EXPECT_EQ(r.poolingPossible, c.valid);
        if (!c.valid) {
            EXPECT_EQ(r.fixedEstimate, MissingValue);
        }
    }
    EffectSizeInput one = FourStudies(WeightedMeanDifference);
    for (auto* v : {&one.ne, &one.me, &one.se, &one.nc, &one.mc, &one.sc}) v->resize(1);
    const EffectSizeResult r = ComputeEffectSizeMeta(one);
    EXPECT_FALSE(r.poolingPossible);
    EXPECT_EQ(r.estimate[0], 1);
}

class EffectSizeRun : public AnalysisTest {
public:
    void Book() {
        NewBook({{"ne", {"20", "30", "25", "40"}},
                 {"me", {"10", "12", "11", "14"}},
                 {"se", {"2", "3", "2.5", "4"}},
                 {"nc", {"20", "30", "25", "38"}},
                 {"mc", {"9", "10", "11.5", "13"}},
                 {"sc", {"2", "3", "2.5", "3.5"}},
                 {"Study", {"One", "Two", "Three", "Four"}}});
        for (int32_t c = 1; c <= 7; ++c) Select(Columns({c}, 5));
    }
    launch::ScopedScriptedOptions options;
};

TEST_F(EffectSizeRun, ReportsFromTheMenu) {
    RegisterMetaRoutines();
    services::Settings().DefaultConfidence = 95;
    services::Settings().Meta = {0.5, false, false, 1, true};
    struct Case {
        int button;
        // Figures as in AgreesWithMetafor and the exact limits; J of 38 degrees of freedom
        // 0.980110 (R: gamma(19) / (sqrt(19) gamma(18.5))).
        std::vector<QString> lines;
    };
    const Case cases[] = {
        {0,
         {"Effect size meta-analysis", "1\t0.98011\t0.5\t-0.13", "\tOne",
          "1\t20\t20\t0.490055\t-0.138974\t1.119084\tOne",
          "Pooled effect size = 0.300781 (95% CI = 0.038162 to 0.563401)",
          "Cochran Q = 5.271852 (df = 3)", "between studies variance = 0.055559",
          "Pooled effect size = 0.301421 (95% CI = -0.051011 to 0.653852)"}},
        {2,
         {"Weighted mean difference meta-analysis", "1\t20\t20\t1\t-0.23959\t2.23959\tOne",
          "Pooled weighted mean difference = 0.823423 (95% CI = 0.110166 to 1.53668)",
          "Cochran Q = 5.931231 (df = 3)",
          "Pooled weighted mean difference = 0.846708 (95% CI = -0.166297 to 1.859713)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Book();
        options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                       [&](launch::OptForm& f) { f.Opt(c.button)->setChecked(true); });
        ChooseReport(QStringLiteral("New Report"));
        const int32_t slot = OpenReports();
        report::TemplateChecker check;
        worksheet::CallMenuRoutine("RunEffectSizeMeta", worksheet::MenuCall{140904, 0});
        EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
        EXPECT_TRUE(MessagePrompts().empty());
        ExpectTextHolds(ReportText(slot), c.lines);
        // Bias plot and the two forest plots.
        EXPECT_EQ(ReportRtf(slot).count(QStringLiteral("\\pict")), 3);
    }
    EXPECT_EQ(options->Shown().back().caption, "Which type of effect size meta-analysis?");
}

}  // namespace
}  // namespace korvane::analyses::meta
