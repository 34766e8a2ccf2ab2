// summary_statistic_test.cpp: pooling of published estimates against metafor, the recovery of
// standard errors from limits, the refusals, and the command run end to end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QRadioButton>

#include "analyses/meta/meta_routines.h"
#include "analyses/meta/summary_statistic_computation.h"
#include "graphics/graph_state.h"
#include "launch/option_form.h"
#include "launch/standard_messages.h"
#include "platform/metafile/wmf_player.h"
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
    // Other Difference from standard errors, on the worksheet's columns of estimates and
    // standard errors, labels cancelled.
    void RunOtherDifference(const std::vector<QString>& d, const std::vector<QString>& se) {
        RegisterMetaRoutines();
        services::Settings().DefaultConfidence = 95;
        NewBook({{"d", d}, {"se", se}});
        for (int32_t c = 1; c <= 2; ++c) Select(Columns({c}, int32_t(d.size()) + 1));
        CancelSelection();
        options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                       [](launch::OptForm& f) { f.Opt(4)->setChecked(true); });
        options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                       [](launch::OptForm& f) { f.Opt(1)->setChecked(true); });
        ChooseReport(QStringLiteral("New Report"));
        worksheet::CallMenuRoutine("RunSummaryStatisticMeta", worksheet::MenuCall{140907, 0});
    }
    // The texts of the last plot drawn.
    static QStringList LastPlotTexts() {
        QFile file(graphics::GraphMetafilePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const auto picture = platform::metafile::WmfPicture::fromBytes(file.readAll());
        QStringList texts;
        for (const auto& p : picture.primitives())
            if (!p.text.isEmpty()) texts << p.text;
        return texts;
    }
};

// The measure the program is not told the name of goes by its scale; standard errors given
// tied are ranked tied.
TEST_F(SummaryStatisticRun, OtherDifferenceNamedAndItsTiesKept) {
    // Twelve studies, four each with a standard error of 0.1, 0.2 and 0.3. R 4.2, metafor 3.8:
    // rma(yi, sei = se, method = "FE"): 0.339744897959184 (0.255746441478896 to
    // 0.423743354439472), z 7.92738095238095, QE 121.591909013605; ranktest: tau 0.1066, with
    // cor.test(..., continuity = TRUE) P 0.714393037634326; Egger's lm(I(yi / se) ~ I(1 / se))
    // intercept -0.140384615384614 (-5.472520967797648 to 5.19175173702842), P 0.9544.
    RunOtherDifference(
        {"0.12", "-0.35", "0.41", "0.88", "0.05", "0.63", "-0.27", "1.14", "0.36", "0.72", "-0.09",
         "0.51"},
        {"0.1", "0.2", "0.3", "0.1", "0.2", "0.3", "0.1", "0.2", "0.3", "0.1", "0.2", "0.3"});
    EXPECT_TRUE(MessagePrompts().empty());
    const QString text = ReportText();
    EXPECT_FALSE(text.contains(u'*')) << text.toStdString();
    ExpectTextHolds(text, {"Meta-analysis of summary statistics: Difference",
                           "Pooled difference = 0.339745 (95% CI = 0.255746 to 0.423743)",
                           "Z (test difference differs from 0) = 7.927381",
                           "Cochran Q = 121.591909 (df = 11)", "Bias indicators"});
    const std::vector<QString>& prompts = SelectionPrompts();
    ASSERT_GE(prompts.size(), 2u);
    EXPECT_EQ(prompts[0], "Select SUMMARY STATISTIC (difference) (1 column)");
    EXPECT_EQ(prompts[1], "Select STANDARD ERROR for difference (1 column)");
    // The random-effects forest plot is the last drawn.
    EXPECT_TRUE(LastPlotTexts().contains("difference (95% confidence interval)"))
        << LastPlotTexts().join(u'|').toStdString();
    EXPECT_EQ(ReportRtf().count(QStringLiteral("\\pict")), 3);
}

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
