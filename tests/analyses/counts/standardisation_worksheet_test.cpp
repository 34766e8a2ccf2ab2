// standardisation_worksheet_test.cpp: the three rates analyses on worksheet columns end to end:
// columns, labels, multiplier and model answered by script, the report's text and the plot.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QComboBox>
#include <QRadioButton>
#include <functional>

#include "analyses/counts/rates_routines.h"
#include "analyses/counts/standardisation_computation.h"
#include "analyses/counts/standardisation_report.h"
#include "analyses/counts/standardisation_window.h"
#include "launch/option_form.h"
#include "platform/dialogs/input_box.h"
#include "report/template_checker.h"
#include "tests/analyses/counts/stored_report_text.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "tests/support/ratio_limit_cases.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::counts {
namespace {

// Drives the three standardisation routines through their menu entry points, as a user would. A
// test fills a workbook, queues the answers (column selections, typed numbers, options dialogs,
// report choice) in the order they will be asked for, and calls Run; it then reads the report
// text, the messages and the prompts that were shown. Answers must be queued before Run, because
// the routine takes them while it is running. The expected numbers come from R, from a shared
// table of ratio limits or from stored texts, and refusals are checked by their exact message and
// by the absence of a report.
class StandardisationWorksheetTest : public analyses::testing::AnalysisTest {
public:
    // The routines are registered here because Run finds them by name. The reset is needed because
    // a comparison run leaves its multiplier behind for the next one, which would otherwise carry
    // over between tests. A default level of 95 keeps the level dialog from appearing; tests that
    // want it set the default to 0.
    void SetUp() override {
        AnalysisTest::SetUp();
        RegisterRatesRoutines();
        ResetStandardisationState();
        services::Settings().DefaultConfidence = 95;
    }
    // The checker is created before the call so that it is in place while the routine writes its
    // report, and its problems are read only after the routine has returned. Every test that goes
    // through here therefore also checks the report templates. The help number travels in the menu
    // call and ends up on the report.
    void Run(const char* routine, int32_t help) {
        report::TemplateChecker check;
        worksheet::CallMenuRoutine(QString::fromLatin1(routine), worksheet::MenuCall{help, 0});
        EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    }
    // These two hold the scripted answers for one test: typed values for the input boxes, button
    // presses for the options dialogs. Each is a queue of its own, so order matters within a
    // queue, while column selections are queued separately.
    platform::dialogs::ScopedScriptedInput inputs;
    launch::ScopedScriptedOptions options;
};

// Expected events are rate / multiplier * person-time: 50 / 100000 * 10000 = 5, then 10 and 20, in
// total 35. With 42 observed the ratio is 42 / 35 = 1.2, or 120 per cent.
TEST_F(StandardisationWorksheetTest, IndirectStandardisationReport) {
    NewBook({{"Rate", {"50", "200", "1000"}}, {"PT", {"10000", "5000", "2000"}}});
    // The second argument counts rows with the heading included, so three groups need 4.
    Select(Columns({1}, 4));
    inputs->Queue("100000");
    Select(Columns({2}, 4));
    // The input box is used twice in this routine: first for the rate multiplier, after the rates
    // are selected, and then for the observed events, after the person-times. Swapping the two
    // queued values would change both the rates and the count.
    inputs->Queue("42");
    ChooseReport("New Report");
    Run("RunIndirectStandardization", 20940);
    // R 4.x: poisson.test(42, 35)$conf.int 0.864854449499363 1.622051393671161; ppois(41, 35,
    // lower = FALSE) 0.136862766525188, ppois(42, 35) 0.894969882493502.
    ExpectTextHolds(ReportText(),
                    {"5.00000E-04\t10000\t5", "0.01\t2000\t20", "Total expected events = 35",
                     "SMR (ratio) = 1.2, SMR (%) = 120",
                     "0.864854 to 1.622051 (ratio), 86.485445 to 162.205139 (%)",
                     "42 or more events: P = 0.1369", "42 or fewer events: P = 0.895"});
    // The help number given to Run must reach the report's output control.
    EXPECT_EQ(Report()->Out->property("HelpContextID").toInt(), 20940);
}

// Small reference rates keep their digits, and the expected events and per cent figures are
// printed to the report's decimals, not unrounded or cut to whole numbers. R 4.2: E = 7.9e-5 *
// 545000123 + 15.3e-5 * 265000457 = 83600.079638; 100 * 70000 / E 83.731977652545,
// 100 * poisson.test(70000, E)$conf.int 83.1128276128624 84.3545942055641.
TEST_F(StandardisationWorksheetTest, IndirectStandardisationOfSmallRatesKeepsItsDigits) {
    NewBook({{"Rate", {"7.9", "15.3"}}, {"PT", {"545000123", "265000457"}}});
    Select(Columns({1}, 3));
    inputs->Queue("100000");
    Select(Columns({2}, 3));
    // This is the observed count; the expected total in the report is 43055.009717 + 40545.069921
    // = 83600.079638, so the ratio is just below 84 per cent.
    inputs->Queue("70000");
    ChooseReport("New Report");
    Run("RunIndirectStandardization", 20940);
    ExpectTextHolds(ReportText(),
                    {"7.90000E-05\t545000123\t43055.009717", "1.53000E-04\t265000457\t40545.069921",
                     "Total expected events = 83600.079638", "SMR (%) = 83.731978",
                     "(ratio), 83.112828 to 84.354594 (%)"});
}

// The binomial model's stratum lines headed "(Koopman)", and the plot drawn from them, carry
// Koopman's limits of each stratum's counts as they stand, a group with every subject an event
// included; a stratum without non-exposed events has no ratio.
TEST_F(StandardisationWorksheetTest, BinomialStratumLimitsOfEveryKindOfGroup) {
    using korvane::testing::kRatioLimitCases;
    using korvane::testing::Printed;
    // The same cases are built twice, as text columns for the worksheet and as strata for the
    // direct computation, so the printed report and the plot can both be held against one table.
    // The two must stay in the same order, since the checks below go by index.
    std::vector<QString> a, t1, b, t2, n;
    std::vector<RateComparisonStratum> strata;
    // Exposed: the second group of the ratio; non-exposed: the first.
    for (const korvane::testing::RatioLimitCase& c : kRatioLimitCases) {
        a.push_back(QString::number(c.x2));
        t1.push_back(QString::number(c.n2));
        b.push_back(QString::number(c.x1));
        t2.push_back(QString::number(c.n1));
        // Equal reference sizes give each stratum the same weight. The weight does not enter a
        // stratum's own limits, which are what is checked here.
        n.push_back(QStringLiteral("100"));
        strata.push_back({c.x2, c.n2, c.x1, c.n1, 100});
    }
    // One row more than the strata, for the heading.
    const int32_t rows = int32_t(strata.size()) + 1;
    NewBook({{"a", a}, {"t1", t1}, {"b", b}, {"t2", t2}, {"N", n}});
    for (int32_t c = 1; c <= 5; ++c) Select(Columns({c}, rows));
    // The callback fills in the form before Ok is pressed. A multiplier of 1 leaves the rates
    // unscaled, and the second option button picks the binomial model, without which the limits
    // would be the exact Poisson ones.
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok, [](launch::OptForm& f) {
        f.Sel(0)->setEditText(QStringLiteral("1"));
        f.Opt(1)->setChecked(true);  // binomial
    });
    ChooseReport("New Report");
    Run("RunStandardizedRateComparison", 20925);
    const QString text = ReportText();
    ASSERT_TRUE(text.contains("(Koopman)")) << text.toStdString();
    // The plot arguments are built from a fresh computation on the same strata, not read back from
    // the report, so the plot is checked by its numbers and not as a picture.
    const RateComparisonResult r = CompareStandardisedRates(strata, 0.95, RateModel::Binomial);
    const graphics::ForestPlotArgs plot = StandardisedComparisonPlot(r, {});
    for (size_t i = 0; i < strata.size(); ++i) {
        const korvane::testing::RatioLimitCase& c = kRatioLimitCases[i];
        SCOPED_TRACE(c.what);
        // Report lines number the strata from 1, while the case table and the plot limits are
        // indexed from 0.
        const QString line = QString::number(i + 1) + "\t";
        // With no events in the non-exposed group the ratio would divide by 0, so the estimate and
        // both limits are printed as asterisks. The plot checks are skipped for such a stratum.
        if (c.x1 == 0) {
            EXPECT_TRUE(text.contains(line + "*\t*\t*\t")) << text.toStdString();
            continue;
        }
        EXPECT_TRUE(text.contains(line + Printed(c.estimate) + "\t" + Printed(c.lower) + "\t" +
                                  Printed(c.upper) + "\t"))
            << text.toStdString();
        EXPECT_PRED2(korvane::testing::LimitMatches, plot.lowerLimits[i], c.lower);
        EXPECT_PRED2(korvane::testing::LimitMatches, plot.upperLimits[i], c.upper);
    }
}

// Covers two ways to end without a report. Cancelling the level stops the indirect routine before
// it asks for a column; a negative count is refused only after both columns and the multiplier
// have been given.
TEST_F(StandardisationWorksheetTest, CancelledLevelOrNegativeCountWritesNothing) {
    NewBook({{"Rate", {"50", "200", "1000"}}, {"PT", {"10000", "5000", "2000"}}});
    services::Settings().DefaultConfidence = 0;  // asked
    options->Queue(launch::ScriptedOptionsDialogService::Press::Cancel);
    Run("RunIndirectStandardization", 20940);
    EXPECT_TRUE(SelectionPrompts().empty());
    EXPECT_EQ(OpenReports(), 0);

    // Back to 95, so that the second run goes straight to the columns and needs no options answer.
    services::Settings().DefaultConfidence = 95;
    ActivateBook();
    Select(Columns({1}, 4));
    inputs->Queue("100000");
    Select(Columns({2}, 4));
    // The message quotes the box's content, so the text queued here must match the text expected
    // below.
    inputs->Queue("-3");
    Run("RunIndirectStandardization", 20940);
    EXPECT_EQ(OpenReports(), 0);
    ASSERT_FALSE(MessagePrompts().empty());
    EXPECT_EQ(MessagePrompts().back(),
              QStringLiteral("Error: invalid data input.\nThe events observed box holds \"-3\": a "
                             "number of events must be a whole number of 0 or more."));
}

TEST_F(StandardisationWorksheetTest, IndirectRefusalsNameTheCellOrTheSum) {
    // A negative person-time is refused before the observed events are asked.
    NewBook({{"Rate", {"50", "200"}}, {"PT", {"10000", "-5"}}});
    // Group numbers and cell rows differ by one because the heading takes row 1: group 2 of the
    // second column is cell B3.
    Select(Columns({1}, 3));
    inputs->Queue("100000");
    Select(Columns({2}, 3));
    Run("RunIndirectStandardization", 20940);
    EXPECT_EQ(OpenReports(), 0);
    ASSERT_FALSE(MessagePrompts().empty());
    EXPECT_EQ(MessagePrompts().back(),
              QStringLiteral("Error: invalid data input.\nGroup 2: the cell B3 holds \"-5\": a "
                             "person-time must be 0 or more."));

    // Rates of 0 expect no event: 0 / 100000 * 10000 + 0 / 100000 * 5000 = 0.
    NewBook({{"Rate", {"0", "0"}}, {"PT", {"10000", "5000"}}});
    // Zero rates pass the check of single cells, so this refusal depends on the total. Again no
    // observed count is queued, as the total is tested before that box is shown.
    Select(Columns({1}, 3));
    inputs->Queue("100000");
    Select(Columns({2}, 3));
    Run("RunIndirectStandardization", 20940);
    EXPECT_EQ(OpenReports(), 0);
    ASSERT_FALSE(MessagePrompts().empty());
    EXPECT_EQ(MessagePrompts().back(),
              QStringLiteral("Error: invalid data input.\nThe rates times the person-times add up "
                             "to no expected event: at least one group needs a rate and a "
                             "person-time above 0."));
}

// The comparison refuses in two stages. A negative cell is caught as soon as the five columns are
// in, before labels and options; a zero person-time in a stratum with a reference size passes that
// check and is refused only after both have been answered.
TEST_F(StandardisationWorksheetTest, ComparisonRefusalsNameTheCellBeforeTheLabels) {
    NewBook({{"a", {"10", "20"}},
             {"t1", {"1000", "1500"}},
             {"b", {"5", "12"}},
             {"t2", {"1200", "-1800"}},
             {"N", {"5000", "3000"}}});
    for (int32_t c = 1; c <= 5; ++c) Select(Columns({c}, 3));
    Run("RunStandardizedRateComparison", 20925);
    EXPECT_EQ(OpenReports(), 0);
    ASSERT_FALSE(MessagePrompts().empty());
    EXPECT_EQ(MessagePrompts().back(),
              QStringLiteral("Error: invalid data input.\nStratum 2: the cell D3 holds "
                             "\"-1800\": a person-time must be 0 or more."));
    EXPECT_EQ(SelectionPrompts().size(), 5u);  // the labels were not asked

    // A stratum of the reference with no exposed person-time.
    NewBook({{"a", {"10", "0"}},
             {"t1", {"1000", "0"}},
             {"b", {"5", "12"}},
             {"t2", {"1200", "1800"}},
             {"N", {"5000", "3000"}}});
    for (int32_t c = 1; c <= 5; ++c) Select(Columns({c}, 3));
    // Cancelling the label selection only means that there are no labels; the run goes on to the
    // options dialog, which is why an Ok is queued next.
    CancelSelection();  // no labels
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok);
    Run("RunStandardizedRateComparison", 20925);
    EXPECT_EQ(OpenReports(), 0);
    ASSERT_FALSE(MessagePrompts().empty());
    EXPECT_EQ(MessagePrompts().back(),
              QStringLiteral("Error: invalid data input.\nStratum 2 has a reference size of 3000 "
                             "and a person-time of 0 in the exposed population: a stratum of the "
                             "reference population needs person-time in both index "
                             "populations."));
}

// The same cancelled dialog has two outcomes: the direct routine stops before asking for any
// column, while the comparison goes on at 95%.
TEST_F(StandardisationWorksheetTest, CancelledLevelEndsDirectButNotTheComparison) {
    NewBook({{"a", {"10", "20"}},
             {"t1", {"1000", "1500"}},
             {"b", {"5", "12"}},
             {"t2", {"1200", "1800"}},
             {"N", {"5000", "3000"}}});
    services::Settings().DefaultConfidence = 0;  // asked
    options->Queue(launch::ScriptedOptionsDialogService::Press::Cancel);
    Run("RunDirectStandardization", 20930);
    EXPECT_TRUE(SelectionPrompts().empty());
    EXPECT_EQ(OpenReports(), 0);

    ActivateBook();
    // The default level is still 0 from the first half, so the level dialog comes up again. Its
    // answer must be queued ahead of the one for the model dialog, as both are taken from the same
    // queue.
    options->Queue(launch::ScriptedOptionsDialogService::Press::Cancel);  // the level
    for (int32_t c = 1; c <= 5; ++c) Select(Columns({c}, 3));
    CancelSelection();
    // Nothing is changed in the dialog, so the report shows the multiplier it opens with after the
    // reset in SetUp, 1.
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok);  // model and multiplier
    ChooseReport("New Report");
    Run("RunStandardizedRateComparison", 20925);
    ExpectTextHolds(ReportText(), {"Rate ratios with 95% confidence intervals", "per 1 unit"});
}

TEST_F(StandardisationWorksheetTest, DirectStandardisationWithLabels) {
    NewBook({{"Events", {"5", "40"}},
             {"PT", {"1000", "2000"}},
             {"Size", {"6000", "4000"}},
             {"Age", {"young", "o{l}d"}}});
    // Events, person-time and reference size come first, and the labels are a fourth, optional
    // selection. The braces in one label are control characters in RTF, so they show that label
    // text is escaped on its way into the report.
    for (int32_t c = 1; c <= 3; ++c) Select(Columns({c}, 3));
    Select(Columns({4}, 5));  // heading, two labels, two empty cells at the bottom
    // Rates per 1,000 are 5 / 1000 = 5 and 40 / 2000 = 20, with weights 0.6 and 0.4 from the
    // reference sizes. The standardized rate is 0.6 * 5 + 0.4 * 20 = 11, the expected events 11 /
    // 1000 * 3000 = 33 and the crude rate 45 / 3000 = 15 per 1,000.
    inputs->Queue("1000");
    ChooseReport("New Report");
    Run("RunDirectStandardization", 20930);
    // R 4.x, the formulas of the computation test: S 0.011, SE_B 0.00183275748532096 with limits
    // 0.00740786133637473 0.01459213866362527; Dobson 0.00765294773089069 0.01518180229390486;
    // qchisq limits of 5 in 1000: 0.00162348639011842 0.01166833207932267.
    ExpectTextHolds(
        ReportText(),
        {"Rates are per 1,000 units of person-time.", "5\t1000\t5\t6000\t0.6",
         "5\t1.623486 to 11.668332\tyoung", "20\t14.288293 to 27.234323\to{l}d",
         "Total events = 45", "Expected events at the standardized rate = 33", "Crude rate = 15",
         "Directly standardized rate = 11", "Standard error = 1.832757", "= 7.407861 to 14.592139",
         "Standard error = 1.843909", "= 7.386005 to 14.613995", "= 7.652948 to 15.181802"});
}

TEST_F(StandardisationWorksheetTest, DirectStandardisationWithoutLabelsNumbersTheStrata) {
    NewBook({{"Events", {"5", "40"}}, {"PT", {"1000", "2000"}}, {"Size", {"6000", "4000"}}});
    for (int32_t c = 1; c <= 3; ++c) Select(Columns({c}, 3));
    CancelSelection();  // no labels
    inputs->Queue("1000");
    ChooseReport("New Report");
    Run("RunDirectStandardization", 20930);
    // The limits of DirectStandardisationWithLabels; the column headed "Stratum" names each.
    ExpectTextHolds(ReportText(), {"Stratum", "5\t1.623486 to 11.668332\tstratum 1",
                                   "20\t14.288293 to 27.234323\tstratum 2"});
}

TEST_F(StandardisationWorksheetTest, DirectStandardisationRefusals) {
    struct Case {
        const char* name;
        std::vector<analyses::testing::SheetColumn> columns;
        QString message;  // empty: the events warning
    };
    // Person-time must be above 0 here, while the other two routines accept a 0 in the cell check.
    // Events above person-time get a separate warning, of which only one word is checked.
    const Case cases[] = {
        {"events above person-time", {{"E", {"5", "40"}}, {"PT", {"1000", "30"}}}, QString()},
        {"a negative count",
         {{"E", {"-5", "40"}}, {"PT", {"1000", "2000"}}},
         QStringLiteral("Error: invalid data input.\nStratum 1: the cell A2 holds \"-5\": a "
                        "number of events must be 0 or more.")},
        {"a person-time of 0",
         {{"E", {"5", "40"}}, {"PT", {"1000", "0"}}},
         QStringLiteral("Error: invalid data input.\nStratum 2: the cell B3 holds \"0\": a "
                        "person-time must be above 0.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewBook(c.columns);
        Select(Columns({1}, 3));
        // Only two columns are queued, since the refusal must come before the third is asked for.
        // The parity check at the end of the loop relies on this: a third prompt in the first case
        // would make the count 3.
        Select(Columns({2}, 3));
        Run("RunDirectStandardization", 20930);
        EXPECT_EQ(OpenReports(), 0);
        ASSERT_FALSE(MessagePrompts().empty());
        if (c.message.isEmpty())
            EXPECT_TRUE(MessagePrompts().back().contains(QStringLiteral("exceed")));
        else
            EXPECT_EQ(MessagePrompts().back(), c.message);
        // The reference column was never asked for.
        EXPECT_EQ(SelectionPrompts().size() % 2, 0u);
    }
}

// With weights 0.5, 0.3 and 0.2 the exposed rate per 1,000 is 0.5 * 10 + 0.3 * 13.3333 + 0.2 * 16
// = 12.2, and the non-exposed one 4.972222. Their ratio, 2.453631, does not depend on the
// multiplier.
TEST_F(StandardisationWorksheetTest, StandardisedComparisonReportAndPlot) {
    NewBook({{"a", {"10", "20", "8"}},
             {"t1", {"1000", "1500", "500"}},
             {"b", {"5", "12", "4"}},
             {"t2", {"1200", "1800", "900"}},
             {"N", {"5000", "3000", "2000"}}});
    for (int32_t c = 1; c <= 5; ++c) Select(Columns({c}, 4));
    CancelSelection();  // no labels
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok, [](launch::OptForm& f) {
        f.Sel(0)->setEditText(QStringLiteral("1000"));
        f.Opt(0)->setChecked(true);
    });
    ChooseReport("New Report");
    Run("RunStandardizedRateComparison", 20925);
    // R 4.x: poisson.test per stratum (3: 3.6, 0.964448300969292 16.3367344461662) and of the
    // totals (2.35238095238095, 1.34595570106243 4.21912309241955); SR1 0.0122, SR2
    // 0.00497222222222222, SRR 2.4536312849162 with 1.37476709184481 4.37914648818139.
    const QString text = ReportText();
    ExpectTextHolds(
        text, {"1\t10\t1000\t5\t1200\t", "(exact Poisson)", "3\t3.6\t0.964448\t16.336734\t0.2\t",
               "All\t2.352381\t1.345956\t4.219123\t1\t", "Model: Poisson (small rates)",
               "per 1,000 units", "Crude rate, exposed = 12.666667",
               "Standardized rate, exposed = 12.2", "Standardized rate, non-exposed = 4.972222",
               "Standardized rate ratio = 2.453631", "1.374767 to 4.379146"});
    // A picture in RTF starts with this control word, so one occurrence means one embedded plot.
    EXPECT_EQ(ReportRtf().count(QStringLiteral("\\pict")), 1);
    // The next run's multiplier list opens at this run's multiplier.
    ASSERT_EQ(options->Shown().size(), 1u);
    ActivateBook();
    for (int32_t c = 1; c <= 5; ++c) Select(Columns({c}, 4));
    CancelSelection();
    // Cancel is pressed without touching the form, so the list still shows the value it opened
    // with.
    options->Queue(launch::ScriptedOptionsDialogService::Press::Cancel);
    Run("RunStandardizedRateComparison", 20925);
    EXPECT_EQ(launch::TheOptForm().Sel(0)->currentText(), QStringLiteral("1000"));
}

// Each route's whole report text and messages, compared with the stored texts.
TEST_F(StandardisationWorksheetTest, WorksheetRoutesWriteTheirStoredTexts) {
    // Each case carries its own function for queueing answers, because the routines ask for
    // different things in different orders. It takes the fixture as a parameter, and the loop
    // passes in the running test.
    struct Case {
        const char* name;
        const char* routine;
        int32_t help;
        std::vector<analyses::testing::SheetColumn> columns;
        std::function<void(StandardisationWorksheetTest&)> select;
    };
    using T = StandardisationWorksheetTest;
    // The name is also the key under which the stored text is looked up, so renaming a case means
    // renaming its stored text.
    const Case cases[] = {
        {"worksheet_indirect",
         "RunIndirectStandardization",
         20940,
         {{"Rate", {"50", "200", "1000"}}, {"PT", {"10000", "5000", "2000"}}},
         [](T& t) {
             t.Select(t.Columns({1}, 4));
             t.inputs->Queue("100000");
             t.Select(t.Columns({2}, 4));
             t.inputs->Queue("42");
         }},
        {"worksheet_direct",
         "RunDirectStandardization",
         20930,
         {{"Events", {"5", "40"}},
          {"PT", {"1000", "2000"}},
          {"Size", {"6000", "4000"}},
          {"Age", {"young", "o{l}d"}}},
         [](T& t) {
             for (int32_t c = 1; c <= 3; ++c) t.Select(t.Columns({c}, 3));
             t.Select(t.Columns({4}, 3));
             t.inputs->Queue("1000");
         }},
        {"worksheet_comparison",
         "RunStandardizedRateComparison",
         20925,
         {{"a", {"10", "20", "8"}},
          {"t1", {"1000", "1500", "500"}},
          {"b", {"5", "12", "4"}},
          {"t2", {"1200", "1800", "900"}},
          {"N", {"5000", "3000", "2000"}},
          {"Group", {"under 40", "40 to 60", "over 60"}}},
         [](T& t) {
             for (int32_t c = 1; c <= 6; ++c) t.Select(t.Columns({c}, 4));
             t.options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                              [](launch::OptForm& f) {
                                  f.Sel(0)->setEditText(QStringLiteral("1000"));
                                  // The stored comparison uses the binomial model and a label
                                  // column, which complements the Poisson report without labels
                                  // tested above.
                                  f.Opt(1)->setChecked(true);
                              });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewBook(c.columns);
        c.select(*this);
        ChooseReport("New Report");
        // Messages add up over the cases, so the count before the run marks where this case's own
        // messages begin.
        const size_t shown = MessagePrompts().size();
        worksheet::CallMenuRoutine(QString::fromLatin1(c.routine), worksheet::MenuCall{c.help, 0});
        // Reports of earlier cases stay open, and the index counts from 0, so the last one belongs
        // to this case.
        QString text = ReportText(OpenReports() - 1);
        // Messages are added after the report text, so a new, missing or reworded message also
        // makes the comparison fail.
        for (size_t i = shown; i < MessagePrompts().size(); ++i)
            text += QStringLiteral("\n[message] ") + MessagePrompts()[i];
        counts::testing::ExpectStoredReportText(c.name, text);
    }
}

}  // namespace
}  // namespace korvane::analyses::counts
