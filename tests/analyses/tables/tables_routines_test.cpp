// tables_routines_test.cpp: the r by c worksheet command and Crosstabs end to end, from a
// workbook in memory to the report's text, against R.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/tables_routines.h"

#include <QCheckBox>
#include <QRadioButton>
#include <array>

#include "analyses/tables/rxc_table_window.h"
#include "launch/option_form.h"
#include "platform/grid/workbook.h"
#include "report/template_checker.h"
#include "tests/analyses/tables/tables_test_support.h"
#include "tests/support/ratio_limit_cases.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::tables {
namespace {

using analyses::testing::AnalysisTest;
using testing::PressInNextModal;
using testing::RecordColumns;
using Press = launch::ScriptedOptionsDialogService::Press;
namespace dialogs = platform::dialogs;

class TablesTest : public AnalysisTest {
public:
    void SetUp() override {
        AnalysisTest::SetUp();
        RegisterTablesRoutines();
        services::Settings().DefaultConfidence = 95;  // the level is not asked
    }
    void Run(const char* routine, int32_t help) {
        worksheet::CallMenuRoutine(routine, worksheet::MenuCall{help, 0});
    }
    // Three strata a b / c d: 12 8 / 5 15, 7 10 / 3 14, 9 6 / 4 11 (rows case/control, columns
    // exposed/unexposed), selected for Crosstabs by status, exposure and centre into a new report.
    void ThreeStrataToCrosstabs() {
        StrataToCrosstabs({{12, 8, 5, 15}, {7, 10, 3, 14}, {9, 6, 4, 11}});
    }
    // Strata a b / c d (rows case/control, columns exposed/unexposed) as records of status,
    // exposure and centre s1, s2, ...
    void StrataToCrosstabs(const std::vector<std::array<int, 4>>& cells) {
        std::vector<testing::RecordGroup> groups;
        int records = 0;
        for (size_t s = 0; s < cells.size(); ++s) {
            const QString st = QStringLiteral("s%1").arg(s + 1);
            groups.push_back({{"case", "exposed", st}, cells[s][0]});
            groups.push_back({{"case", "unexposed", st}, cells[s][1]});
            groups.push_back({{"control", "exposed", st}, cells[s][2]});
            groups.push_back({{"control", "unexposed", st}, cells[s][3]});
            for (int n : cells[s]) records += n;
        }
        NewBook(RecordColumns({"Status", "Exposure", "Centre"}, groups));
        Select(Columns({1}, records + 1));
        Select(Columns({2}, records + 1));
        AnswerMessage(dialogs::kResultNo);
        Select(Columns({3}, records + 1));
        ChooseReport("New Report");
    }
    launch::ScopedScriptedOptions options;
};

TEST_F(TablesTest, WorksheetAreaAgreesWithR) {
    // The 3 x 4 table 12 5 7 3 / 4 9 6 10 / 2 3 8 11, one worksheet column per table column.
    NewBook({{"first", {"12", "4", "2"}},
             {"second", {"5", "9", "3"}},
             {"third", {"7", "6", "8"}},
             {"fourth", {"3", "10", "11"}}});
    Select(Columns({1, 2, 3, 4}, 4));
    report::TemplateChecker check;
    Run("RunRxCTableFromWorksheet", 1305);
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    ASSERT_EQ(options->Shown().size(), 1u);
    const launch::OptFormShown& shown = options->Shown()[0];
    EXPECT_EQ(shown.caption, "Select options for contingency table analysis");
    ASSERT_EQ(shown.items.size(), 6u);
    EXPECT_TRUE(shown.items[0].value);  // a count below 10: the exact test is offered
    EXPECT_TRUE(shown.items[1].value);  // percentages, the first time
    EXPECT_FALSE(shown.items[2].value);
    const QString text = ReportText();
    // R 4.2: chisq.test(n, correct = FALSE), fisher.test(n)$p.value; the likelihood ratio, the
    // score tests, gamma, tau b and their ASE1 from the published formulas coded in R (see
    // rxc_statistics_test.cpp).
    ExpectTextHolds(
        text, {"Chi-square = 17.374866 DF = 6 P = 0.008", "G-square = 17.648956 DF = 6 P = 0.0072",
               "Fisher-Freeman-Halton exact P = 0.0098",
               "Chi-square for equality of mean column scores = 13.029097",
               "Sample correlation (r) = 0.400354",
               QString::fromUtf8("Chi-square for linear trend (M\u00b2) = 12.66241"),
               "Cramer's V = 0.329534", "Gamma = 0.475929", "Kendall tau b = 0.346755",
               "= 0.260862 to 0.690996", "Cells in non-empty rows and columns = 12"});
    EXPECT_FALSE(text.contains("Warning"));  // the smallest expectation is 24 x 17 / 80 = 5.1
    // Row percentages of the first row: 12 / 27; its share of the total 27 / 80.
    ExpectTextHolds(text, {"44.44%", "33.75%"});
    EXPECT_EQ(Report()->Out->property("HelpContextID").toInt(), 1305);
}

TEST_F(TablesTest, WorksheetAreaRefusesCellsThatAreNoCounts) {
    struct Case {
        const char* name;
        std::vector<analyses::testing::SheetColumn> columns;
        bool unequal;
        const char* reason;  // below the invalid-input message
    };
    const Case cases[] = {
        {"empty cell",
         {{"first", {"3", "", "4"}}, {"second", {"5", "6", "7"}}},
         false,
         "The cell A3 is empty: every cell of the table must be a count of 0 or more."},
        {"text cell",
         {{"first", {"3", "x", "4"}}, {"second", {"5", "6", "7"}}},
         false,
         "The cell A3 holds \"x\": every cell of the table must be a count of 0 or more."},
        {"negative cell",
         {{"first", {"3", "-1", "4"}}, {"second", {"5", "6", "7"}}},
         false,
         "The cell A3 holds \"-1\": every cell of the table must be a count of 0 or more."},
        {"unequal columns",
         {{"first", {"3", "2"}}, {"second", {"5", "6", "7"}}},
         true,
         "The cell A4 is empty: every cell of the table must be a count of 0 or more."},
        {"all zero",
         {{"first", {"0", "0"}}, {"second", {"0", "0"}}},
         false,
         "The counts of the table add up to 0: it needs a count above 0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages->ClearShown();
        NewBook(c.columns);
        Select(Columns({1, 2}, 4));
        if (c.unequal) AnswerMessage(dialogs::kResultOk);
        Run("RunRxCTableFromWorksheet", 1305);
        const std::vector<QString> prompts = MessagePrompts();
        ASSERT_FALSE(prompts.empty());
        EXPECT_EQ(prompts.back(),
                  QStringLiteral("Error: invalid data input.\n") + QString::fromUtf8(c.reason));
        EXPECT_EQ(OpenReports(), 0);
        EXPECT_FALSE(services::CalculationRunning());
    }
}

TEST_F(TablesTest, CrosstabsTwoWayWithMissingAndSymmetryQuestion) {
    // Rows hi/lo by columns no/yes: 10 20 / 30 40 after sorting, plus records with a missing
    // cell in one classifier, which count nowhere.
    NewBook(RecordColumns({"Level", "Answer"}, {{{"lo", "yes"}, 40},
                                                {{"", "yes"}, 3},
                                                {{"hi", "*"}, 2},
                                                {{"hi", "no"}, 10},
                                                {{"lo", "no"}, 30},
                                                {{"hi", "yes"}, 20}}));
    Select(Columns({1}, 106));
    Select(Columns({2}, 106));
    AnswerMessage(dialogs::kResultNo);  // "This table is asymmetrical." ... No
    CancelSelection();                  // no strata
    ChooseReport("New Report");
    report::TemplateChecker check;
    Run("RunCrosstabs", 140650);
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_EQ(check.LoadedTemplates(), QStringList({"xtab.rtf", "chirxc.rtf"}));
    ASSERT_FALSE(MessagePrompts().empty());
    EXPECT_TRUE(MessagePrompts()[0].startsWith("This table is asymmetrical."));
    const QString text = ReportText();
    // R 4.2: chisq.test(matrix(c(10, 20, 30, 40), 2, byrow = TRUE), correct = FALSE): X-squared
    // = 0.793650793650794; Cramer's V signed: (400 - 600) / sqrt(30 * 70 * 40 * 60).
    ExpectTextHolds(
        text, {"Rows: Level", "Columns: Answer", "\tno\tyes", "hi\t10\t20", "lo\t30\t40",
               "Chi-square = 0.793651 DF = 1 P = 0.373", "Cramer's V = -0.0890871  (signed)"});
    EXPECT_FALSE(text.contains("missing"));
    EXPECT_FALSE(services::CalculationRunning());
}

TEST_F(TablesTest, CrosstabsSymmetryMergeAndLaterColumnsReuseOptions) {
    // Rows a/b; two second classifiers with labels x/y: Yes to the merge gives 4 x 4 tables
    // whose inserted rows stay for the second column, which is analysed without the dialog.
    NewBook(RecordColumns({"Row", "First", "Second"},
                          {{{"a", "x", "x"}, 3}, {{"b", "y", "x"}, 2}, {{"a", "y", "y"}, 4}}));
    Select(Columns({1}, 10));
    Select(Columns({2, 3}, 10));
    AnswerMessage(dialogs::kResultYes);
    ChooseReport("New Report");
    Run("RunCrosstabs", 140650);
    EXPECT_EQ(options->Shown().size(), 1u);
    const QString text = ReportText();
    ExpectTextHolds(text, {"\ta\tb\tx\ty", "a\t0\t0\t3\t4", "x\t0\t0\t0\t0"});
    EXPECT_EQ(text.count("Contingency table analysis"), 2);
    EXPECT_EQ(text.count("Crosstabs"), 2);
}

TEST_F(TablesTest, CrosstabsStratifiedCaseControlAgreesWithR) {
    ThreeStrataToCrosstabs();
    options->Queue(Press::Ok, [](launch::OptForm& f) { f.Opt(0)->setChecked(true); });
    report::TemplateChecker check;
    Run("RunCrosstabs", 140650);
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_EQ(check.LoadedTemplates(), QStringList({"xtabz.rtf", "mantel.rtf"}));
    ASSERT_EQ(options->Shown().size(), 1u);
    EXPECT_EQ(options->Shown()[0].caption, "Which type of study produced your data?");
    const QString text = ReportText();
    // R 4.2: mantelhaen.test(arr, correct = TRUE): estimate 3.98245614035088, conf.int
    // 1.69537774150601 9.35482195002154, X-squared 9.0292337864253, p 0.00265695826133798; the
    // conditional maximum likelihood estimate and exact limits from the convolved
    // hypergeometric distributions solved by uniroot(tol = 1e-13): 3.83044470306, 1.54892678686,
    // 9.97387247557 (mantelhaen.test(exact = TRUE) solves them only to its default tolerance,
    // 3.83039, 1.54892, 9.97416); metafor 4.x rma.mh(measure = "OR"): Breslow-Day
    // 0.0941435507735997, Cochran Q 0.0940398239832683.
    ExpectTextHolds(
        text, {"Stratum: s1", "case\t12\t8", "control\t5\t15",
               "Mantel-Haenszel pooled odds ratio (Robins-Breslow-Greenland) = 3.982456",
               "= 1.695378 to 9.354822", "Chi-square (M-H) = 9.029234 (DF = 1) P = 0.0027",
               "Conditional maximum likelihood odds ratio = 3.830445",
               "Exact 95% confidence interval = 1.548927 to 9.973872",
               "Breslow-Day chi-square = 0.0941436 (DF = 2)", "Cochran Q = 0.0940398 (DF = 2)"});
    EXPECT_EQ(Report()->Out->property("HelpContextID").toInt(), 1307);
    // Three strata: no funnel plot; the L'Abbe plot and the two forest plots.
    EXPECT_EQ(ReportRtf().count(QStringLiteral("\\pict")), 3);
}

TEST_F(TablesTest, CrosstabsStratifiedCohortAgreesWithR) {
    ThreeStrataToCrosstabs();
    options->Queue(Press::Ok, [](launch::OptForm& f) { f.Opt(1)->setChecked(true); });
    report::TemplateChecker check;
    Run("RunCrosstabs", 140650);
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    const QString text = ReportText();
    // R 4.2, metafor 4.x: rma.mh(ai = a, bi = c, ci = b, di = d, measure = "RR"): 1.89473684210526,
    // CI 1.28941486433557 to 2.78423011873757. The stratum table shows the labels.
    ExpectTextHolds(text, {"Mantel-Haenszel pooled relative risk = 1.894737",
                           "= 1.289415 to 2.78423", "1\t12\t8\t5\t15\ts1"});
    EXPECT_EQ(Report()->Out->property("HelpContextID").toInt(), 140902);
    EXPECT_EQ(ReportRtf().count(QStringLiteral("\\pict")), 3);
}

// A stratum whose records all miss a classifier is empty: it is named, before the level.
TEST_F(TablesTest, CrosstabsStratifiedEmptyStratumIsNamed) {
    std::vector<testing::RecordGroup> groups = {
        {{"case", "exposed", "s1"}, 3},     {{"case", "unexposed", "s1"}, 2},
        {{"control", "exposed", "s1"}, 1},  {{"control", "unexposed", "s1"}, 4},
        {{"", "exposed", "s2"}, 2},         {{"case", "exposed", "s3"}, 2},
        {{"case", "unexposed", "s3"}, 1},   {{"control", "exposed", "s3"}, 3},
        {{"control", "unexposed", "s3"}, 2}};
    const int records = 3 + 2 + 1 + 4 + 2 + 2 + 1 + 3 + 2;
    NewBook(RecordColumns({"Status", "Exposure", "Centre"}, groups));
    Select(Columns({1}, records + 1));
    Select(Columns({2}, records + 1));
    AnswerMessage(dialogs::kResultNo);
    Select(Columns({3}, records + 1));
    ChooseReport("New Report");
    services::Settings().DefaultConfidence = 0;  // the level would be asked
    options->Queue(Press::Ok, [](launch::OptForm& f) { f.Opt(0)->setChecked(true); });
    Run("RunCrosstabs", 140650);
    const std::vector<QString> prompts = MessagePrompts();
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts.back(),
              QStringLiteral("Error: invalid data input.\nStratum 2 (\"s2\") holds no counts: "
                             "each stratum needs a count of 1 or more."));
    // Only the study type was asked: no level.
    EXPECT_EQ(options->Shown().size(), 1u);
}

// No stratum with a d > 0: the observed pooled odds ratio is 0 with Sato's upper limit, and
// Breslow-Day is not computed about it.
TEST_F(TablesTest, CrosstabsStratifiedCaseControlWithoutAD) {
    services::Settings().Meta = {0.5, false, false, 1, true};
    StrataToCrosstabs({{0, 6, 4, 8}, {2, 3, 5, 0}});
    options->Queue(Press::Ok, [](launch::OptForm& f) { f.Opt(0)->setChecked(true); });
    Run("RunCrosstabs", 140650);
    // R 4.2: mantelhaen.test(array(c(0,4,6,8, 2,5,3,0), c(2, 2, 2)))$statistic 4.13913; Sato's
    // limit the root of (R - psi S)^2 = z^2 psi W, R = 0, summed in R.
    ExpectTextHolds(
        ReportText(),
        {"(Sato) = 0", "= 0 to 0.534348", "Chi-square (M-H) = 4.13913 (DF = 1)",
         "Breslow-Day chi-square = not computable (DF = 1) (the pooled odds ratio is 0)"});
}

// A stratum with a zero cell is corrected on its own line only: the pooled relative risk, its
// limits and the test take the observed counts (1.883233 (1.269833 to 2.792938) and 9.909854
// when the corrected cells entered the sums).
TEST_F(TablesTest, CrosstabsStratifiedCohortPoolsObservedCounts) {
    services::Settings().Meta = {0.5, false, false, 1, true};
    StrataToCrosstabs({{10, 10, 0, 20}, {36, 4, 24, 6}, {25, 5, 21, 9}});
    options->Queue(Press::Ok, [](launch::OptForm& f) { f.Opt(1)->setChecked(true); });
    Run("RunCrosstabs", 140650);
    // R 4.2: sum(a (b + d) / n) / sum(b (a + c) / n) with the Greenland-Robins variance
    // sum(((a + b)(a + c)(b + d) - a b n) / n^2) / (R S); mantelhaen.test for the chi-square.
    ExpectTextHolds(
        ReportText(),
        {"1\t2.818182\t", "s1 [CC = 0.5]", "Mantel-Haenszel pooled relative risk = 1.892683",
         "= 1.273399 to 2.81314", "Chi-square (M-H) = 9.949879 (DF = 1)"});
}

// With exact limits each stratum's Koopman limits are those of the cells its relative risk
// comes from, the corrected ones on a "[CC]" line.
TEST_F(TablesTest, CrosstabsStratifiedCohortKoopmanLimitsOfEveryKindOfGroup) {
    services::Settings().Meta = {0.5, false, true, 1, true};
    using korvane::testing::kRatioLimitCases;
    using korvane::testing::Printed;
    std::vector<std::array<int, 4>> strata;
    // The exposed column is the second group of the ratio, the unexposed the first.
    for (const korvane::testing::RatioLimitCase& c : kRatioLimitCases)
        strata.push_back({int(c.x2), int(c.x1), int(c.n2 - c.x2), int(c.n1 - c.x1)});
    StrataToCrosstabs(strata);
    options->Queue(Press::Ok, [](launch::OptForm& f) { f.Opt(1)->setChecked(true); });
    Run("RunCrosstabs", 140650);
    const QString text = ReportText();
    EXPECT_TRUE(text.contains("(Koopman)"));
    for (size_t i = 0; i < std::size(kRatioLimitCases); ++i) {
        const korvane::testing::RatioLimitCase& c = kRatioLimitCases[i];
        SCOPED_TRACE(c.what);
        const bool cc = c.AnyZeroCell();
        const QString line = QString::number(i + 1) + "\t" +
                             Printed(cc ? c.correctedEstimate : c.estimate) + "\t" +
                             Printed(cc ? c.correctedLower : c.lower) + "\t" +
                             Printed(cc ? c.correctedUpper : c.upper) + "\t";
        const int at = text.indexOf(line);
        ASSERT_GE(at, 0) << line.toStdString() << "\n" << text.toStdString();
        const QString rest = text.mid(at, text.indexOf(u'\n', at) - at);
        EXPECT_EQ(rest.contains("[CC = 0.5]"), cc) << rest.toStdString();
    }
}

TEST_F(TablesTest, CrosstabsStratifiedLargerTablesGiveGeneralisedCmh) {
    // Two strata of 2 x 3: 5 4 2 / 3 6 7 and 6 3 1 / 2 5 8.
    std::vector<testing::RecordGroup> groups;
    const int cells[2][6] = {{5, 4, 2, 3, 6, 7}, {6, 3, 1, 2, 5, 8}};
    const char* cols[3] = {"x", "y", "z"};
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 6; ++k)
            groups.push_back(
                {{k < 3 ? "a" : "b", cols[k % 3], QStringLiteral("s%1").arg(s + 1)}, cells[s][k]});
    NewBook(RecordColumns({"Group", "Grade", "Site"}, groups));
    Select(Columns({1}, 60));
    Select(Columns({2}, 60));
    AnswerMessage(dialogs::kResultNo);
    Select(Columns({3}, 60));
    ChooseReport("New Report");
    PressInNextModal("OK");
    report::TemplateChecker check;
    Run("RunCrosstabs", 140650);
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    const QString text = ReportText();
    // R 4.2: mantelhaen.test(array(c(5,3, 4,6, 2,7, 6,2, 3,5, 1,8), c(2, 3, 2))): general
    // association 9.20366464654408 on 2 df, p 0.0100334343958302.
    ExpectTextHolds(text,
                    {"Scores of Group: 1, 2", "Scores of Grade: 1, 2, 3",
                     "General association\t9.203665\t2\tP = 0.01", "Total observations = 52"});
}

TEST(TablesTemplates, FilesAreWellFormed) {
    for (const char* name :
         {"chirxc.rtf", "xtab.rtf", "xtabz.rtf", "gencmh.rtf", "mantel.rtf", "rrmeta.rtf"}) {
        SCOPED_TRACE(name);
        const QStringList problems = report::TemplateFileProblems(
            QStringLiteral(KORVANE_TEST_SOURCE_DIR "/templates/") + QString::fromLatin1(name));
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    }
}

}  // namespace
}  // namespace korvane::analyses::tables
