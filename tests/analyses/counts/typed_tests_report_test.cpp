// typed_tests_report_test.cpp: every typed test's report step against its template: fields in
// template order, no marker left, and the worked examples' figures in the text.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/typed_tests_report.h"

#include <functional>

#include "analyses/counts/counts_report.h"
#include "report/template_checker.h"
#include "tests/analyses/frame/analysis_test_support.h"

namespace korvane::analyses::counts {
namespace {

using TypedTestsReportTest = analyses::testing::AnalysisTest;

// Runs a table of cases through one loop: each loads a template, lets its fill function write a
// computed result into it, closes the text, then asks the checker for problems and searches the
// output buffer for expected figures. Templates recur where a result takes another form, such as a
// zero cell or an infinite ratio, since the fields must fit the same template either way.
TEST_F(TypedTestsReportTest, EveryTemplateTakesItsFieldsInOrder) {
    struct Case {
        const char* templateFile;
        // Some fills capture the results below by reference, so those must stay declared ahead of
        // the table and outlive the loop.
        std::function<void(CountsReport& out)> fill;
        std::vector<QString> texts;
    };
    const RetrospectiveRiskResult retro = ComputeRetrospectiveRisk(20, 10, 80, 90, 0.95);
    // An exposure of 80/170 and the odds ratio 2.25 give 8/17 * 1.25 = 10/17, and (10/17) /
    // (27/17) = 10/27.
    const AttributableRisk par = RetrospectiveAttributableRisk(retro, retro.exposureOffered);
    const RetrospectiveRiskResult retroZero = ComputeRetrospectiveRisk(0, 10, 80, 90, 0.95);
    const Case cases[] = {
        // PAR = 10/27 in per cent.
        {"retro_r.rtf",
         [&](CountsReport& out) { FillRetrospectiveRiskReport(retro, &par, out); },
         {"Odds ratio = 2.25", "risk = 37.037037%"}},
        {"retro_r.rtf",
         [&](CountsReport& out) { FillRetrospectiveRiskReport(retroZero, nullptr, out); },
         {"Odds ratio = 0"}},
        {"treat.rtf",
         [](CountsReport& out) {
             // At a control rate of 0.3, the relative risk 0.5 gives 1 / (0.3 * 0.5) = 6.666667,
             // the ratio 0.9/0.8 of event-free rates gives 1 / (0.7 * 0.125) = 11.428571, and the
             // odds ratio gives 1 / (0.3 - 0.16) = 7.14, rounded up to 8.
             FillNumberNeededToTreatReport(
                 ComputeNumberNeededToTreat(100, 20, 100, 10, QStringLiteral("0.3"), 0.95), out);
         },
         {"20/100 = 0.2", "Odds ratio = 0.444444", "6.666667_benefit", "7_benefit",
          "11.428571_benefit", "8_benefit"}},
        {"treat.rtf",
         [](CountsReport& out) {
             FillNumberNeededToTreatReport(
                 ComputeNumberNeededToTreat(100, 20, 100, 10, QString(), 0.95), out);
         },
         {"Number needed to treat = 10_benefit"}},
        // No control events: RR 1.0 / 0 and a reduction unbounded below.
        {"treat.rtf",
         [](CountsReport& out) {
             // The reduction is 1 - RR, so its limits swap ends: 1 - 2.67693 = -1.67693 becomes
             // the upper one.
             FillNumberNeededToTreatReport(
                 ComputeNumberNeededToTreat(100, 0, 100, 10, QString(), 0.95), out);
         },
         {"Relative risk = infinity, confidence interval 2.67693", "to infinity",
          "Relative risk reduction = -infinity, confidence interval -infinity to -1.67693"}},
        // a = 5, b = 3, c = 5, d = 27: prevalence 25%, PPV 62.5%, change 37.
        {"diagnost.rtf",
         [](CountsReport& out) {
             // The trailing space in the last expected text stops 5 from matching the start of a
             // longer number.
             FillDiagnosticTestReport(ComputeDiagnosticTest(5, 3, 5, 27, 0.95), out);
         },
         {"Prevalence = 0.25", "= 62.5% (24.49% to 91.48%), change 37%", "positive test = 5 "}},
        {"likely.rtf",
         [](CountsReport& out) {
             FillLikelihoodRatiosReport(ComputeLikelihoodRatios({10, 5}, {2, 8}, 0.95), out);
         },
         {"Score 95% confidence"}},
        // 0.999 0.05 / (0.0009 + 0.04995) = 0.982301.
        {"falser.rtf",
         [](CountsReport& out) {
             FillFalseResultReport(ComputeFalseResultProbability(0.9, 0.05, 1000), out);
         },
         {"population = 10", "false = 0.982301"}},
        {"p_sng.rtf",
         [](CountsReport& out) {
             // P doubles the lower tail: 2 * 137980 / 2^20 = 0.2632.
             FillSingleProportionReport(ComputeSingleProportion(20, 7, 0.5, 0.95), out);
         },
         {"proportion = 0.35", "Binomial two sided P = 0.2632"}},
        {"p_pair.rtf",
         [](CountsReport& out) {
             // Only the discordant pairs, 3 and 9, enter: 2 * (1 + 12 + 66 + 220) / 2^12 = 0.146.
             FillPairedProportionsReport(ComputePairedProportions(50, 20, 3, 9, 0.95), out);
         },
         {"Exact two sided P = 0.146"}},
        {"p_pair.rtf",
         [](CountsReport& out) {
             // With 2075 discordant pairs the report must carry the normal approximation line.
             FillPairedProportionsReport(ComputePairedProportions(5000, 0, 1000, 1075, 0.95), out);
         },
         {"Normal approximation z = "}},
        // prop.test(c(15, 8), c(40, 45), correct = FALSE): P 0.0411, z 2.042875; the doubled
        // one-sided mid-P 2 * (phyper(15, 40, 45, 23, lower.tail = FALSE) + dhyper(15, 40, 45, 23)
        // /
        // 2) = 0.0466.
        {"p_unpair.rtf",
         [](CountsReport& out) {
             FillTwoProportionsReport(ComputeTwoProportions(40, 15, 45, 8, 0.95), out);
         },
         {"z = 2.042875", "Two sided P = 0.0411", "mid-P P = 0.0466"}},
        {"p_unpair.rtf",
         [](CountsReport& out) {
             // No events in either group leave no variance to divide by, so SE and z print as
             // asterisks.
             FillTwoProportionsReport(ComputeTwoProportions(10, 0, 10, 0, 0.95), out);
         },
         {"SE = *, z = *"}},
        {"prate.rtf",
         [](CountsReport& out) {
             FillPoissonRateReport(ComputePoissonRateInterval(5, 1, 0.95), out);
         },
         {"= 1.623486 to 11.668332"}},
        {"incid.rtf",
         [](CountsReport& out) {
             // Of 25 events, 25/3 and 50/3 are expected, so chi-square = 5.333 + 2.667 = 8.
             FillTwoRatesReport(CompareTwoRates(15, 10, 1000, 2000, 0.95, true), out);
         },
         {"Chi-square = 8 P = 0.0047",
          "ratio = 3, exact 95% confidence interval = 1.2608 to "
          "7.46724"}},
        {"incid.rtf",
         [](CountsReport& out) {
             // With no events in the second group the ratio has no finite upper limit; the lower
             // one is p / (1 - p) with p = 0.025^(1/4).
             FillTwoRatesReport(CompareTwoRates(4, 0, 100, 100, 0.95, false), out);
         },
         {"ratio = infinity", "0.660124 to infinity"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateFile);
        report::TemplateChecker check;
        EngineCountsReport out(nullptr, nullptr);
        ASSERT_TRUE(report::LoadReportTemplate(QString::fromLatin1(c.templateFile)));
        c.fill(out);
        // The text is closed before the checker and the buffer are read, so both see the finished
        // report.
        report::CloseReportText();
        EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
        const QString text = report::reportBuffers().ReportOutputBuffer;
        for (const QString& t : c.texts)
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
    }
}

}  // namespace
}  // namespace korvane::analyses::counts
