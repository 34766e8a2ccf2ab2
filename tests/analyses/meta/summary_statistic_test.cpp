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

// Runs one ratio and one difference data set through both pooling models. Ratios are pooled as
// logs and reported back as ratios, differences are pooled as they stand, so an error in either
// scale's handling shows in its own case.
TEST(SummaryStatisticPooling, AgreesWithMetafor) {
    // R 4.2, metafor 4: rma(log(y), sei = (log(hi) - log(lo))/2/qnorm(0.975), method = "FE")
    // and method = "DL"; the differences rma(d, sei = se, ...).
    struct Case {
        SummaryStatisticInput in;
        // The initialisers below fill these by position, with tau2 last. For ratios the estimates
        // and limits are ratios again, while the z values and tau2 stay on the log scale:
        // log(0.757314) over a standard error of 0.130504 gives -2.130.
        double fixed, fixedLower, fixedUpper, fixedZ, Q, random, randomLower, randomUpper, randomZ,
            tau2;
    };
    // limitsGiven is not set here, so this case relies on its default making the computation read
    // lower and upper. The first study's standard error is then log(1.3 / 0.5) / 2 / 1.959964 =
    // 0.243757.
    SummaryStatisticInput ratios;
    ratios.ratio = true;
    ratios.estimate = {0.8, 0.6, 1.2, 0.5};
    ratios.lower = {0.5, 0.4, 0.7, 0.2};
    ratios.upper = {1.3, 0.9, 2.0, 1.25};
    // The fixed weights are 1 / se^2 = 4, 6.25 and 2.7778, so the pooled difference is 19.8889 /
    // 13.0278 = 1.52665.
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
        // Names the failing case by its scale, since the two cases differ in ratio.
        SCOPED_TRACE(c.in.ratio);
        const SummaryStatisticResult r = ComputeSummaryStatisticMeta(c.in);
        // A refused input has no figures worth comparing, so the assertion leaves the whole test,
        // the remaining case included.
        ASSERT_EQ(r.fault, 0);
        EXPECT_NEAR(r.fixed, c.fixed, 1e-12);
        EXPECT_NEAR(r.fixedLower, c.fixedLower, 1e-12);
        EXPECT_NEAR(r.fixedUpper, c.fixedUpper, 1e-12);
        EXPECT_NEAR(r.fixedZ, c.fixedZ, 1e-11);
        EXPECT_NEAR(r.Q, c.Q, 1e-11);
        // DerSimonian-Laird, for the differences: Q less its 2 degrees of freedom, 2.33102, over
        // 13.0278 - 62.7785 / 13.0278 = 8.20899 gives 0.283961. The random-effects figures below
        // depend on this value.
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
    // The second study's limits are typed the wrong way round, 3 before 1. They must come back in
    // order, or the width and so the standard error would be negative and the study refused.
    in.lower = {0.5, 3};
    in.upper = {2, 1};
    SummaryStatisticResult r = ComputeSummaryStatisticMeta(in);
    EXPECT_NEAR(r.se[0], 0.353653019151067, 1e-13);
    EXPECT_EQ(r.lower[1], 1);
    EXPECT_EQ(r.upper[1], 3);
    // The same input is reused on the plain scale, with limits 1 and 3 for both studies. The
    // standard error is now 2 / 3.919928 = 0.510213; taking logs by mistake would give 0.280264.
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
    // In each case only the first study is at fault and the second is valid, so one bad study must
    // refuse the whole input. The ratio limit of 0 has a valid estimate of 1, which separates the
    // two fault codes.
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
        // The values in a go to the lower limits or to the standard errors, as the case says. The
        // conditional yields the chosen member itself, so the assignment writes into x.
        x.estimate = c.y;
        (c.limits ? x.lower : x.se) = c.a;
        // Empty for the standard error cases, which have no limits.
        x.upper = c.b;
        EXPECT_EQ(ComputeSummaryStatisticMeta(x).fault, c.fault);
    }
}

// Runs the command as a user would, from a workbook through selections and dialogs to the report.
// The answers have to be in place before the menu routine is called, because it asks its questions
// while it runs.
class SummaryStatisticRun : public AnalysisTest {
public:
    // A member, so that each test starts with its own empty queue of dialog answers and its own
    // record of the dialogs shown.
    launch::ScopedScriptedOptions options;
    // Other Difference from standard errors, on the worksheet's columns of estimates and
    // standard errors, labels cancelled.
    void RunOtherDifference(const std::vector<QString>& d, const std::vector<QString>& se) {
        RegisterMetaRoutines();
        // The expected texts quote 95% limits, so the level is set here and not left to whatever
        // the settings hold.
        services::Settings().DefaultConfidence = 95;
        NewBook({{"d", d}, {"se", se}});
        // One selection for each question, in the order asked: the estimates, then their standard
        // errors. The extra row is the column heading, so twelve studies select 13 rows.
        for (int32_t c = 1; c <= 2; ++c) Select(Columns({c}, int32_t(d.size()) + 1));
        CancelSelection();
        // The first answer goes to the type of statistic and the second to the kind of input data.
        // Swapping the two would tick the wrong buttons.
        options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                       [](launch::OptForm& f) { f.Opt(4)->setChecked(true); });
        options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                       [](launch::OptForm& f) { f.Opt(1)->setChecked(true); });
        ChooseReport(QStringLiteral("New Report"));
        // The routine is found by the name registered above. The number ends up as the report's
        // HelpContextID, which ReportAndPlotsFromTheMenu checks.
        worksheet::CallMenuRoutine("RunSummaryStatisticMeta", worksheet::MenuCall{140907, 0});
    }
    // The texts of the last plot drawn.
    static QStringList LastPlotTexts() {
        QFile file(graphics::GraphMetafilePath());
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. A
        // failed open is recorded and the function carries on.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const auto picture = platform::metafile::WmfPicture::fromBytes(file.readAll());
        QStringList texts;
        // Lines and shapes are primitives too and have no text, so they are passed over.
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
    // Reports print an asterisk for a missing figure, so none may appear here.
    EXPECT_FALSE(text.contains(u'*')) << text.toStdString();
    // Three groups of four equal standard errors leave 48 of the 66 pairs untied, so tau b is 6 /
    // sqrt(48 x 66) = 0.1066. Ignoring the ties would give 6 / 66 = 0.0909.
    ExpectTextHolds(
        text, {"Meta-analysis of summary statistics: Difference",
               "Pooled difference = 0.339745 (95% CI = 0.255746 to 0.423743)",
               "Z (test difference differs from 0) = 7.927381", "Cochran Q = 121.591909 (df = 11)",
               "Begg-Mazumdar: Kendall's tau b = 0.1066 P = 0.7144",
               "Egger: bias = -0.140385 (95% CI = -5.472521 to 5.191752) P = 0.9544"});
    const std::vector<QString>& prompts = SelectionPrompts();
    // Guards the two indexed reads below. It asks for at least two prompts, as the question for
    // labels may follow them.
    ASSERT_GE(prompts.size(), 2u);
    EXPECT_EQ(prompts[0], "Select SUMMARY STATISTIC (difference) (1 column)");
    EXPECT_EQ(prompts[1], "Select STANDARD ERROR for difference (1 column)");
    // The random-effects forest plot is the last drawn.
    EXPECT_TRUE(LastPlotTexts().contains("difference (95% confidence interval)"))
        << LastPlotTexts().join(u'|').toStdString();
    EXPECT_EQ(ReportRtf().count(QStringLiteral("\\pict")), 3);
}

// Standard errors of 1e-8: each study's limits and the pooled ones print apart from each other
// and from their estimates (every figure printed 0.5). R 4.2, metafor: rma(yi, sei = se,
// method = "FE") 0.5000002 (0.500000186934 to 0.500000213066); the first study's limits
// yi -+ qnorm(0.975) se 0.5000000804 to 0.5000001196.
TEST_F(SummaryStatisticRun, TinyStandardErrorsPrintTheirLimitsApart) {
    // The weights stand as 1 : 0.25 : 1, so the pooled standard error is 1e-8 / sqrt(2.25) =
    // 6.67e-9 and the limits lie only 1.31e-8 either side of 0.5000002. Eight decimals are needed
    // to tell them apart.
    RunOtherDifference({"0.5000001", "0.5000002", "0.5000003"}, {"1e-8", "2e-8", "1e-8"});
    EXPECT_TRUE(MessagePrompts().empty());
    ExpectTextHolds(ReportText(),
                    {"0.5000001\t1.00000E-08\t0.50000008\t0.50000012",
                     "Pooled difference = 0.5000002 (95% CI = 0.50000019 to 0.50000021)"});
}

// Ties are found among the standard errors as typed: studies 10 and 18 both have
// 0.22803508501982758 and so read as the same number. Rounding or editing one of a pair would
// break its tie and change tau b and P.
TEST_F(SummaryStatisticRun, BeggOnBangertDrowns2004) {
    // metadat's dat.bangertdrowns2004: yi and sqrt(vi), seven variances shared. R 4.2:
    // ranktest(rma(yi, vi, method = "FE")) tau 0.2179 (0.217875666289262), cor.test(...,
    // continuity = TRUE) P 0.0300613024761824; Egger's intercept 1.30962225028312
    // (0.336049316867045 to 2.283195183699196), P 0.00947946383605095.
    RunOtherDifference(
        {"0.65", "-0.75", "-0.21", "-0.04", "0.23",  "0.03",  "0.26",  "0.06",  "0.06",  "0.12",
         "0.77", "0",     "0.52",  "0.54",  "0.2",   "0.2",   "-0.16", "0.42",  "0.6",   "0.51",
         "0.58", "0.54",  "0.09",  "0.37",  "-0.01", "-0.13", "0.18",  "0.27",  "-0.02", "0.33",
         "0.59", "0.84",  "-0.32", "0.12",  "1.12",  "-0.12", "-0.44", "-0.07", "0.7",   "0.49",
         "0.2",  "0.58",  "0.15",  "0.63",  "0.04",  "1.46",  "0.04",  "0.25"},
        {"0.26457513110645908", "0.35496478698597694",  "0.20493901531919198",
         "0.13784048752090222", "0.14832396974191325",  "0.094868329805051374",
         "0.3255764119219941",  "0.083666002653407553", "0.20000000000000001",
         "0.22803508501982758", "0.32710854467592254",  "0.14491376746189438",
         "0.19235384061671346", "0.28809720581775866",  "0.29325756597230357",
         "0.30166206257996714", "0.408656334834051",    "0.22803508501982758",
         "0.30166206257996714", "0.25495097567963926",  "0.27018512172212589",
         "0.24698178070456939", "0.31622776601683794",  "0.2449489742783178",
         "0.28809720581775866", "0.19235384061671346",  "0.26267851073127396",
         "0.13416407864998739", "0.094868329805051374", "0.23021728866442676",
         "0.13038404810405299", "0.33466401061363021",  "0.2449489742783178",
         "0.20976176963403032", "0.35916569992135944",  "0.15165750888103102",
         "0.45276925690687081", "0.18165902124584951",  "0.51478150704935",
         "0.19748417658131498", "0.14491376746189438",  "0.2588435821108957",
         "0.11832159566199232", "0.40987803063838396",  "0.12649110640673517",
         "0.31464265445104544", "0.29495762407505249",  "0.26832815729997478"});
    ExpectTextHolds(ReportText(),
                    {"Begg-Mazumdar: Kendall's tau b = 0.217876 P = 0.0301",
                     "Egger: bias = 1.309622 (95% CI = 0.336049 to 2.283195) P = 0.0095"});
}

// Two runs in one fixture: a complete analysis, then a refused one. The later checks on messages
// and open reports therefore count what the first run left behind.
TEST_F(SummaryStatisticRun, ReportAndPlotsFromTheMenu) {
    RegisterMetaRoutines();
    services::Settings().DefaultConfidence = 95;
    NewBook({{"OR", {"0.8", "0.6", "1.2", "0.5"}},
             {"lower", {"0.5", "0.4", "0.7", "0.2"}},
             {"upper", {"1.3", "0.9", "2", "1.25"}},
             {"Study", {"A", "B", "C", "D"}}});
    // The four columns answer four questions in turn, the last being the study labels, so no
    // selection is cancelled here. Five rows are the heading and four studies.
    for (int32_t c = 1; c <= 4; ++c) Select(Columns({c}, 5));
    // Odds ratio from confidence intervals: the first choice of both questions.
    ChooseReport(QStringLiteral("New Report"));
    // Has to exist before the routine runs so that it can watch the report being filled in; its
    // findings are read afterwards.
    report::TemplateChecker check;
    worksheet::CallMenuRoutine("RunSummaryStatisticMeta", worksheet::MenuCall{140907, 0});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_TRUE(MessagePrompts().empty());
    // Nothing was queued for these dialogs, so both were accepted with their initial choices. The
    // exact count also protects the indexing below.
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
    // Declines the labels, since this book has only the estimates and the standard errors.
    CancelSelection();
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                   [](launch::OptForm& f) { f.Opt(2)->setChecked(true); });
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                   [](launch::OptForm& f) { f.Opt(1)->setChecked(true); });
    worksheet::CallMenuRoutine("RunSummaryStatisticMeta", worksheet::MenuCall{140907, 0});
    // Calling back() on an empty list is undefined, so the test must stop here if no message was
    // shown.
    ASSERT_FALSE(MessagePrompts().empty());
    EXPECT_EQ(MessagePrompts().back(), launch::kInvalidInputText);
    // The one report is that of the first run: the refused run must not open another.
    EXPECT_EQ(OpenReports(), 1);
}

}  // namespace
}  // namespace korvane::analyses::meta
