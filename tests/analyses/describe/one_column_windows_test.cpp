// one_column_windows_test.cpp: the reference range, Poisson confidence interval and Shapiro-Wilk
// test run end to end from their menu routines into a report, with their questions and checks.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <algorithm>

#include "analyses/describe/describe_routines.h"
#include "analyses/describe/poisson_interval_window.h"
#include "analyses/describe/reference_range_window.h"
#include "analyses/describe/shapiro_wilk_window.h"
#include "launch/option_form.h"
#include "platform/dialogs/input_box.h"
#include "report/template_checker.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::describe {
namespace {

using analyses::testing::AnalysisTest;
using analyses::testing::SheetColumn;
using Press = launch::ScriptedOptionsDialogService::Press;

constexpr int32_t kRangeHelp = 140209;
constexpr int32_t kPoissonHelp = 140207;
constexpr int32_t kShapiroHelp = 140206;

class RangeRoutinesTest : public AnalysisTest {
public:
    void SetUp() override {
        AnalysisTest::SetUp();
        RegisterRangeRoutines();
        launch::UnloadOptForm();
    }
    void TearDown() override {
        launch::UnloadOptForm();
        AnalysisTest::TearDown();
    }

    void Run(const char* routine, int32_t help) {
        ASSERT_TRUE(worksheet::IsMenuRoutineRegistered(routine)) << routine;
        worksheet::CallMenuRoutine(routine, worksheet::MenuCall{help, 0});
        EXPECT_FALSE(services::CalculationRunning());
    }

    void ExpectLines(const std::vector<QString>& lines) {
        ExpectTextHolds(ReportText(), lines);
        EXPECT_FALSE(ReportRtf().contains(QStringLiteral("/*")))
            << "a field marker reached the report";
        EXPECT_FALSE(ReportRtf().contains(QStringLiteral("/bs/")))
            << "a block marker reached the report";
    }

    launch::ScopedScriptedOptions options;
    platform::dialogs::ScopedScriptedInput input;
};

// Twelve values with two empty cells among them.
const SheetColumn kLevels{
    "Level",
    {"4.1", "5.3", "", "3.8", "6.2", "4.9", "5.5", "7.1", "4.4", "5", "6.8", "3.9", "", "5.7"}};

// The options window of the reference range: coverage and confidence typed, conservative or not.
std::function<void(launch::OptForm&)> RangeOptions(const QString& coverage,
                                                   const QString& confidence, bool conservative) {
    return [=](launch::OptForm& f) {
        f.Sel(0)->setEditText(coverage);
        f.Sel(1)->setEditText(confidence);
        f.Chk(0)->setChecked(conservative);
    };
}

// R 4.2, x the twelve values: mean(x) = 5.225, sd(x) = 1.0930565983848812; with
// zr <- qnorm(0.975), zc <- qnorm(0.95), se <- sqrt(s^2/n + zr^2 s^2/(2n)): limits 3.0826484341,
// 7.3673515659, their intervals 2.1956457257 to 3.9696511426 and 6.4803488574 to 8.2543542743;
// on the logarithms, taken back: 3.4014218138, 7.7118760122, 2.8712191927 to 4.0295322576,
// 6.5097737445 to 9.1359598600; quantile(x, c(0.025, 0.975), type = 6) = 3.8, 7.1, both held
// at the extremes, with order-statistic limits 3.8 to 3.9 and 6.8 to 7.1 reaching 22.70764141 %.
TEST_F(RangeRoutinesTest, ReferenceRangeReportAgreesWithR) {
    NewBook({kLevels});
    Select(Columns({1}, 15));
    options->Queue(Press::Ok, RangeOptions("95", "90", false));
    report::TemplateChecker check;
    Run("RunReferenceRange", kRangeHelp);
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_TRUE(MessagePrompts().empty());
    ASSERT_EQ(options->Shown().size(), 1u);
    const launch::OptFormShown& shown = options->Shown()[0];
    EXPECT_EQ(shown.caption, "Reference Range/Interval");
    ASSERT_EQ(shown.lists.size(), 2u);
    EXPECT_EQ(shown.lists[0].label, "Reference interval (%)");
    EXPECT_EQ(shown.lists[1].label, "Confidence interval (%)");
    EXPECT_EQ(shown.lists[0].text, "95");
    ASSERT_EQ(shown.items.size(), 1u);
    EXPECT_EQ(shown.items[0].caption, "Conservative CI");
    EXPECT_FALSE(shown.items[0].value);
    ExpectLines({"Variable: Level", "Mean = 5.225", "Sample size = 12", "SD = 1.093057",
                 "95% reference interval = 3.082648 to 7.367352",
                 "90% CI for lower reference limit = 2.195646 to 3.969651",
                 "90% CI for upper reference limit = 6.480349 to 8.254354", "Log-normal model",
                 "95% reference interval = 3.401422 to 7.711876",
                 "90% CI for lower reference limit = 2.871219 to 4.029532",
                 "90% CI for upper reference limit = 6.509774 to 9.13596", "Quantile 0.025 = 3.8",
                 "90% CI (non-conservative) = * 3.8 to 3.9\tachieved confidence = 22.707641%  (* "
                 "limit capped at min/max)",
                 "Quantile 0.975 = 7.1", "90% CI (non-conservative) = 6.8 to * 7.1"});
    EXPECT_EQ(Report()->Out->property("HelpContextID").toInt(), kRangeHelp);
}

// Quarters plus a common offset: the SD and the normal limits less the offset are those of
// the quarters (the mean by the corrected two-pass formula rounds to the offset's last digit,
// below the 15 digits printed). R 4.2, x <- c(4, 5.25, 3.75, 6.25, 5, 5.5, 7, 4.5, 5, 6.75, 4,
// 5.75): sd(x) 1.07374839048103, mean(x) + c(-1, 1) * qnorm(0.975) * sd(x) = 3.12465849286599,
// 7.33367484046734.
TEST_F(RangeRoutinesTest, ReferenceRangeOfOffsetValuesIsThatOfTheValues) {
    const double quarters[] = {4, 5.25, 3.75, 6.25, 5, 5.5, 7, 4.5, 5, 6.75, 4, 5.75};
    for (const double offset : {0.0, 1e6, 1e9, 1e12}) {
        SCOPED_TRACE(offset);
        SheetColumn column{"Level", {}};
        for (const double x : quarters)
            column.entries.push_back(QString::number(offset + x, 'f', 2));
        NewBook({column});
        Select(Columns({1}, 13));
        options->Queue(Press::Ok, RangeOptions("95", "90", false));
        ChooseReport("New Report");
        Run("RunReferenceRange", kRangeHelp);
        const QString text = ReportText(OpenReports() - 1);
        ExpectTextHolds(text, {"Sample size = 12", "SD = 1.073748"});
        const QString key = QStringLiteral("95% reference interval = ");
        const qsizetype at = text.indexOf(key);
        ASSERT_GE(at, 0) << text.toStdString();
        const QStringList limits =
            text.mid(at + key.size())
                .section(QRegularExpression(QStringLiteral("[\\r\\n]")), 0, 0)
                .split(QStringLiteral(" to "));
        ASSERT_EQ(limits.size(), 2) << text.toStdString();
        // 12 significant digits printed, the whole part never rounded away: beside 1e12 none
        // of the decimals is left.
        const double tolerance = 1e-6 + std::max(offset * 1e-11, offset > 1e11 ? 0.5 : 0.0);
        EXPECT_NEAR(limits[0].trimmed().toDouble() - offset, 3.12465849286599, tolerance);
        EXPECT_NEAR(limits[1].trimmed().toDouble() - offset, 7.33367484046734, tolerance);
    }
}

TEST_F(RangeRoutinesTest, ReferenceRangeCoverageAsFractionOrPercentAndNoLogModel) {
    // A zero value rules the log-normal section out; the rest is complete.
    SheetColumn col = kLevels;
    col.entries[1] = "0";
    NewBook({col});
    Select(Columns({1}, 15));
    options->Queue(Press::Ok, RangeOptions("90", "95", true));
    report::TemplateChecker check;
    Run("RunReferenceRange", kRangeHelp);
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    const QString first = ReportText();
    EXPECT_FALSE(first.contains("Log-normal")) << first.toStdString();
    ExpectLines({"90% reference interval", "(conservative)", "Quantile 0.05 ="});

    ActivateBook();
    Select(Columns({1}, 15));
    options->Queue(Press::Ok, RangeOptions("0.9", "95", true));
    ChooseReport("New Report");
    Run("RunReferenceRange", kRangeHelp);
    EXPECT_EQ(OpenReports(), 2);
    EXPECT_EQ(ReportText(1), first);
}

TEST_F(RangeRoutinesTest, ReferenceRangeChecksItsCountAndCoverage) {
    struct Case {
        const char* name;
        int32_t column;
        QString coverage;  // empty: no options window is reached
        bool cancel;
        QString message;  // empty: none
    };
    // Column 1 has eight rows but only seven values: too few, counted over the valid values.
    NewBook({{"Few", {"1", "2", "", "3", "4", "5", "6", "7"}}, kLevels});
    const Case cases[] = {
        {"seven values in eight rows", 1, "", false, "Too few data for this method."},
        {"coverage 100", 2, "100", false, "Coverage not possible."},
        {"coverage above 100", 2, "250", false, "Coverage not possible."},
        {"options cancelled", 2, "95", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActivateBook();
        messages->ClearShown();
        Select(Columns({c.column}, 15));
        if (c.cancel)
            options->Queue(Press::Cancel);
        else if (!c.coverage.isEmpty())
            options->Queue(Press::Ok, RangeOptions(c.coverage, "95", false));
        Run("RunReferenceRange", kRangeHelp);
        EXPECT_EQ(options->PendingAnswers(), 0u);
        EXPECT_EQ(OpenReports(), 0);
        EXPECT_EQ(worksheet::analysisData().DataMatrix.size(), 0u);  // released
        if (c.message.isEmpty()) {
            EXPECT_TRUE(MessagePrompts().empty());
            continue;
        }
        ASSERT_EQ(messages->Shown().size(), 1u);
        const platform::dialogs::MessageRequest& m = messages->Shown()[0];
        EXPECT_EQ(m.prompt, c.message);
        EXPECT_EQ(m.style, 16432);
        EXPECT_EQ(m.caption, "Reference Range");
    }
}

// R 4.2: a <- 0.025; qchisq(a, 40) / 12 = 2.0360865975673, qchisq(1 - a, 42) / 12 =
// 5.1480629837791 for 20 counts over 6 rows; one-sided 95 % = two-sided 90 %:
// qchisq(0.05, 40) / 12 = 2.2091085997244, qchisq(0.95, 42) / 12 = 4.843669806739.
TEST_F(RangeRoutinesTest, PoissonIntervalPerColumn) {
    NewBook({{"Visits", {"3", "5", "2", "", "0", "4", "6"}},
             {"Bad", {"2", "-1", "3"}},
             {"Rates", {"0.5", "1.5", "0.5"}},
             {"Empty", {}}});
    Select(Columns({1, 2, 3, 4}, 8));
    report::TemplateChecker check;
    Run("RunPoissonConfidenceInterval", kPoissonHelp);
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    ASSERT_EQ(options->Shown().size(), 1u);
    EXPECT_EQ(options->Shown()[0].caption, "Select the type of confidence interval you want");
    ASSERT_EQ(options->Shown()[0].items.size(), 2u);
    EXPECT_TRUE(options->Shown()[0].items[0].value);  // "Two sided" when neither was chosen
    ExpectLines({"Variable: Visits \r", "Total number of observations = 6",
                 "Mean count per observation = 3.333333",
                 "Exact two sided 95% confidence interval = 2.036087 to 5.148063",
                 "Variable: Bad (error - negative values used)", "Mean count per observation = *",
                 "Variable: Rates (warning - source data not integers)",
                 "Mean count per observation = 0.833333", "Variable: Empty \r",
                 "Total number of observations = 0"});
    const QString text = ReportText();
    EXPECT_LT(text.indexOf("Visits"), text.indexOf("Bad"));
    EXPECT_LT(text.indexOf("Rates"), text.indexOf("Empty"));

    // One sided 95 %, typed as 95: the limits of a two-sided 90 % interval.
    ActivateBook();
    Select(Columns({1}, 8));
    options->Queue(Press::Ok, [](launch::OptForm& f) { f.Opt(1)->setChecked(true); });
    ChooseReport("Report 1");
    Run("RunPoissonConfidenceInterval", kPoissonHelp);
    ExpectLines({"Exact one sided 95% confidence interval = 2.209109 to 4.84367"});
}

TEST_F(RangeRoutinesTest, PoissonIntervalLevelAndGroups) {
    // Groups by identifier; a level typed as 97.26 shows as 97.3 and is used as typed.
    // R 4.2: a <- (100 - 97.26) * 0.005; qchisq(a, 14) / 6 = 0.82742432987348,
    // qchisq(1 - a, 16) / 6 = 5.1564840984341 for 7 counts over 3 rows of group A.
    NewBook({{"Ward", {"A", "B", "A", "B", "A"}}, {"Falls", {"2", "1", "4", "0", "1"}}});
    worksheetHost.SetUseGroupID(true);
    Select(Columns({1}, 6));
    Select(Columns({2}, 6));
    options->Queue(Press::Ok, [](launch::OptForm& f) {
        f.Opt(0)->setChecked(true);
        f.Sel(0)->setEditText("97.26");
    });
    Run("RunPoissonConfidenceInterval", kPoissonHelp);
    ASSERT_GE(SelectionPrompts().size(), 2u);
    EXPECT_TRUE(SelectionPrompts()[0].contains("for POISSON ESTIMATES"))
        << SelectionPrompts()[0].toStdString();
    ExpectLines({"Total number of observations = 3", "Mean count per observation = 2.333333",
                 "Exact two sided 97.3% confidence interval = 0.827424 to 5.156484"});
}

// R 4.2: shapiro.test(c(3.1, 4.7, 2.2, 5.9, 6.0, 4.4, 3.8, 9.7, 5.1, 4.9, 5.5)): W =
// 0.90374327193050, P = 0.20526276150092.
TEST_F(RangeRoutinesTest, ShapiroWilkReportAgreesWithR) {
    NewBook(
        {{"Weight",
          {"3.1", "4.7", "", "2.2", "5.9", "6.0", "4.4", "3.8", "", "9.7", "5.1", "4.9", "5.5"}}});
    Select(Columns({1}, 14));
    report::TemplateChecker check;
    Run("RunShapiroWilkTest", kShapiroHelp);
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_TRUE(input->Shown().empty());  // below 20 values: no question about censoring
    EXPECT_EQ(SelectionPrompts().at(0).left(22), "Select UNCENSORED DATA");
    // R 4.2: mean(x) = 5.02727272727273, sd(x) = 1.93653861778737, sum((x - mean(x))^2)
    // = 37.5018181818182.
    ExpectLines({"Variable: Weight", "Uncensored data = 11", "Censored data = 0", "Mean = 5.027273",
                 "Standard deviation = 1.936539", "Sum of squares about the mean = 37.501818",
                 "W = 0.903743\tP = 0.2053", "No evidence of non-normality"});
    EXPECT_FALSE(ReportText().contains("could not be formed"));
}

// The quarters of ShapiroWilk.CommonOffsetLeavesWAndP plus a common offset: R 4.2 on the values
// without it, shapiro.test W = 0.948156149472853, P = 0.646737827162081, sd 1.54020200695306,
// sum((x - mean(x))^2) = 21.35.
TEST_F(RangeRoutinesTest, ShapiroWilkOfOffsetValuesIsThatOfTheValues) {
    const double quarters[] = {2.5, 3.25, 4, 1.75, 5.5, 3, 2.25, 6.75, 4.5, 3.5};
    for (const double offset : {1e6, 1e9, 1e12}) {
        SCOPED_TRACE(offset);
        SheetColumn column{"Weight", {}};
        for (const double x : quarters)
            column.entries.push_back(QString::number(offset + x, 'f', 2));
        NewBook({column});
        Select(Columns({1}, 11));
        ChooseReport("New Report");
        Run("RunShapiroWilkTest", kShapiroHelp);
        ExpectLines({"Uncensored data = 10", "Standard deviation = 1.540202",
                     "Sum of squares about the mean = 21.35", "W = 0.948156\tP = 0.6467"});
    }
}

TEST_F(RangeRoutinesTest, ShapiroWilkAsksForCensoringFromTwentyValues) {
    // The 20 smallest of sk(25, 0.2) with 5 censored. Reference: AS R94 by hand in R 4.2 (see
    // shapiro_wilk_test.cpp): W = 0.911514822455032, P = 0.0722676953206413.
    const std::vector<QString> values = {
        "-1.125128330984686453", "-0.981830291291678647", "-0.943974440894652544",
        "-0.926803513053145234", "-0.840958127819988133", "-0.671065655767843938",
        "-0.486469482184709590", "-0.373310613267787472", "-0.354494281408562373",
        "-0.351432889160868678", "-0.291953259591153036", "-0.134073363226537845",
        "0.060695253079814583",  "0.201968952226942028",  "0.254058623397990624",
        "0.270935090957199920",  "0.346490809595487281",  "0.527396232916588326",
        "0.771405852429960182",  "0.991096603508672680"};
    // Reversed in the column: the order of the values does not matter.
    NewBook({{"Score", std::vector<QString>(values.rbegin(), values.rend())}});
    Select(Columns({1}, 21));
    // 17 is one too many, text that is no number keeps it, a negative count is refused too.
    for (const char* answer : {"17", "many", "-1", "5"}) input->Queue(answer);
    Run("RunShapiroWilkTest", kShapiroHelp);
    ASSERT_EQ(input->Shown().size(), 4u);
    EXPECT_EQ(input->Shown()[0].prompt, "Enter number of censored data (0 to 16)");
    EXPECT_EQ(input->Shown()[0].proposed, "0");
    EXPECT_EQ(input->Shown()[0].title, "Shapiro-Wilk test");
    ExpectLines({"Uncensored data = 20", "Censored data = 5", "W = 0.911515\tP = 0.0723",
                 "Test not quite significant but do NOT assume normality"});

    // Cancelling the question ends the routine quietly.
    ActivateBook();
    Select(Columns({1}, 21));
    input->Queue(platform::dialogs::kCancelAnswer);
    Run("RunShapiroWilkTest", kShapiroHelp);
    EXPECT_EQ(OpenReports(), 1);
    EXPECT_EQ(ReportText().count("Shapiro-Wilk W Test"), 1);
    EXPECT_TRUE(MessagePrompts().empty());
}

TEST_F(RangeRoutinesTest, ShapiroWilkFaultsShowTheirBlock) {
    // All values equal: W and P stay 1, the explanation is shown, no marker leaks.
    NewBook({{"Flat", {"4", "4", "4", "4", "4"}}, {"Two", {"1", "", "2"}}});
    Select(Columns({1}, 6));
    report::TemplateChecker check;
    Run("RunShapiroWilkTest", kShapiroHelp);
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    ExpectLines({"W = 1\tP > 0.9999", "Error in calculation", "could not be formed properly"});

    // Two values: the size message with the routine's help context; nothing is reported.
    ActivateBook();
    Select(Columns({2}, 4));
    Run("RunShapiroWilkTest", kShapiroHelp);
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, "Sample size must be between 3 and 5000.");
    EXPECT_EQ(messages->Shown()[0].style, 16432);
    EXPECT_EQ(messages->Shown()[0].caption, "Shapiro-Wilk test");
    EXPECT_EQ(messages->Shown()[0].helpContext, kShapiroHelp);
    EXPECT_EQ(ReportText().count("Shapiro-Wilk W Test"), 1);
}

TEST(RangeTemplates, FilesAreWellFormed) {
    for (const char* name : {"refrange.rtf", "poisson.rtf", "shapwilk.rtf"}) {
        const QStringList problems = report::TemplateFileProblems(
            QStringLiteral(KORVANE_TEST_SOURCE_DIR "/templates/") + name);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    }
}

}  // namespace
}  // namespace korvane::analyses::describe
