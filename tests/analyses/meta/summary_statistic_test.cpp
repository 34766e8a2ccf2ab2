// summary_statistic_test.cpp: pooling of published estimates against metafor, the recovery of
// standard errors from limits, the refusals, and the command run end to end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QRadioButton>

#include "analyses/meta/meta_routines.h"
#include "analyses/meta/summary_statistic_computation.h"
#include "launch/option_form.h"
#include "launch/standard_messages.h"
#include "report/template_checker.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::meta {
namespace {

using analyses::testing::AnalysisTest;

TEST(SummaryStatisticPooling, AgreesWithMetafor) {
    // R 4.2, metafor 4: rma(log(y), sei = (log(hi) - log(lo))/2/qnorm(0.975), method = "FE")
    // and method = "DL"; the differences rma(d, sei = se, ...).
    struct Case {
        SummaryStatisticInput in;
        double fixed, fixedLower, fixedUpper, fixedZ, Q, random, randomLower, randomUpper, randomZ,
            tau2;
    };
    SummaryStatisticInput ratios;
    ratios.ratio = true;
    ratios.estimate = {0.8, 0.6, 1.2, 0.5};
    ratios.lower = {0.5, 0.4, 0.7, 0.2};
    ratios.upper = {1.3, 0.9, 2.0, 1.25};
    SummaryStatisticInput differences;
    differences.limitsGiven = false;
    differences.estimate = {1.5, 2.0, 0.5};
    differences.se = {0.5, 0.4, 0.6};
    const Case cases[] = {
        {ratios, 0.757313612721333, 0.586393130145045, 0.978053593279947, -2.13000072907826,
         5.06008724691376, 0.762733648603129, 0.538679352927735, 1.07997942662838,
         -1.52635682858692, 0.0503403547386998},
        {differences, 1.52665245202559, 0.983636084731534, 2.06966881931964, 5.51030135203935,
         4.33102345415778, 1.42485841766796, 0.602340730667802, 2.24737610466811, 3.39527188999816,
         0.283961038961039},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.ratio);
        const SummaryStatisticResult r = ComputeSummaryStatisticMeta(c.in);
        ASSERT_EQ(r.fault, 0);
        EXPECT_NEAR(r.fixed, c.fixed, 1e-12);
        EXPECT_NEAR(r.fixedLower, c.fixedLower, 1e-12);
        EXPECT_NEAR(r.fixedUpper, c.fixedUpper, 1e-12);
        EXPECT_NEAR(r.fixedZ, c.fixedZ, 1e-11);
        EXPECT_NEAR(r.Q, c.Q, 1e-11);
        EXPECT_NEAR(r.tauSquared, c.tau2, 1e-12);
        EXPECT_NEAR(r.random, c.random, 1e-12);
        EXPECT_NEAR(r.randomLower, c.randomLower, 1e-12);
        EXPECT_NEAR(r.randomUpper, c.randomUpper, 1e-12);
        EXPECT_NEAR(r.randomZ, c.randomZ, 1e-11);
    }
}

TEST(SummaryStatisticPooling, StandardErrorsFromLimitsAndRefusals) {
    // R: (log(2) - log(0.5))/2/qnorm(0.975) and (3 - 1)/2/qnorm(0.975); reversed limits swap.
    SummaryStatisticInput in;
    in.ratio = true;
    in.estimate = {1, 1.5};
    in.lower = {0.5, 3};
    in.upper = {2, 1};
    SummaryStatisticResult r = ComputeSummaryStatisticMeta(in);
    EXPECT_NEAR(r.se[0], 0.353653019151067, 1e-13);
    EXPECT_EQ(r.lower[1], 1);
    EXPECT_EQ(r.upper[1], 3);
    in.ratio = false;
    in.lower = {1, 1};
    in.upper = {3, 3};
    EXPECT_NEAR(ComputeSummaryStatisticMeta(in).se[0], 0.510213456924654, 1e-13);
    struct Case {
        const char* name;
        bool ratio, limits;
        std::vector<double> y, a, b;  // limits, or standard errors in a
        int32_t fault;
    };
    const Case cases[] = {
        {"ratio of 0", true, true, {0, 1}, {0.5, 0.5}, {2, 2}, kSummaryInvalidEstimate},
        {"equal limits", false, true, {1, 1}, {1, 0}, {1, 2}, kSummaryInvalidStandardError},
        {"ratio limit of 0", true, true, {1, 1}, {0, 0.5}, {2, 2}, kSummaryInvalidStandardError},
        {"zero standard error", false, false, {1, 1}, {0, 1}, {}, kSummaryInvalidStandardError},
        {"negative standard error",
         false,
         false,
         {1, 1},
         {-0.5, 1},
         {},
         kSummaryInvalidStandardError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryStatisticInput x;
        x.ratio = c.ratio;
        x.limitsGiven = c.limits;
        x.estimate = c.y;
        (c.limits ? x.lower : x.se) = c.a;
        x.upper = c.b;
        EXPECT_EQ(ComputeSummaryStatisticMeta(x).fault, c.fault);
    }
}

class SummaryStatisticRun : public AnalysisTest {
public:
    launch::ScopedScriptedOptions options;
};

TEST_F(SummaryStatisticRun, ReportAndPlotsFromTheMenu) {
    RegisterMetaRoutines();
    services::Settings().DefaultConfidence = 95;
    NewBook({{"OR", {"0.8", "0.6", "1.2", "0.5"}},
             {"lower", {"0.5", "0.4", "0.7", "0.2"}},
             {"upper", {"1.3", "0.9", "2", "1.25"}},
             {"Study", {"A", "B", "C", "D"}}});
    for (int32_t c = 1; c <= 4; ++c) Select(Columns({c}, 5));
    // Odds ratio from confidence intervals: the first choice of both questions.
    ChooseReport(QStringLiteral("New Report"));
    report::TemplateChecker check;
    worksheet::CallMenuRoutine("RunSummaryStatisticMeta", worksheet::MenuCall{140907, 0});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_TRUE(MessagePrompts().empty());
    ASSERT_EQ(options->Shown().size(), 2u);
    EXPECT_EQ(options->Shown()[0].caption, "Select type of summary statistic");
    EXPECT_EQ(options->Shown()[1].caption, "Select input data type");
    // Figures as in AgreesWithMetafor.
    ExpectTextHolds(
        ReportText(),
        {"summary statistics: Odds Ratio", "1\t0.8\t0.243757\t0.5\t1.3\t", "\tA",
         "Pooled odds ratio = 0.757314 (95% CI = 0.586393 to 0.978054)",
         "Z (test odds ratio differs from 1) = -2.130001", "Cochran Q = 5.060087 (df = 3)",
         "variance = 0.05034", "Pooled odds ratio = 0.762734 (95% CI = 0.538679 to 1.079979)"});
    EXPECT_EQ(Report()->Out->property("HelpContextID").toInt(), 140907);
    EXPECT_EQ(ReportRtf().count(QStringLiteral("\\pict")), 3);

    // A negative standard error is refused like 0.
    NewBook({{"d", {"1", "2"}}, {"se", {"0.5", "-0.4"}}});
    for (int32_t c = 1; c <= 2; ++c) Select(Columns({c}, 3));
    CancelSelection();
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                   [](launch::OptForm& f) { f.Opt(2)->setChecked(true); });
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                   [](launch::OptForm& f) { f.Opt(1)->setChecked(true); });
    worksheet::CallMenuRoutine("RunSummaryStatisticMeta", worksheet::MenuCall{140907, 0});
    ASSERT_FALSE(MessagePrompts().empty());
    EXPECT_EQ(MessagePrompts().back(), launch::kInvalidInputText);
    EXPECT_EQ(OpenReports(), 1);
}

}  // namespace
}  // namespace korvane::analyses::meta
