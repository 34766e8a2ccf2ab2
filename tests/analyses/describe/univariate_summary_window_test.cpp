// univariate_summary_window_test.cpp: the univariate summary, its worksheet paste and the quick
// summary run end to end from their menu routines on an in-memory workbook.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "analyses/describe/describe_routines.h"
#include "analyses/describe/quick_summary_window.h"
#include "analyses/describe/univariate_summary_computation.h"
#include "analyses/describe/univariate_summary_report.h"
#include "launch/option_form.h"
#include "report/report_output.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "worksheet/worksheet_menus.h"

using namespace korvane;
using namespace korvane::analyses::testing;
using korvane::analyses::describe::describeState;
using korvane::launch::OptForm;
using korvane::launch::ScriptedOptionsDialogService;
using korvane::worksheet::MenuCall;

namespace {

constexpr int32_t kHelp = 140100;

// R 4.2: x = c(2.1, 3.4, 1.9, 5.6, 4.2, 3.3, 2.8, 6.1, 4.4, 3.9): mean 3.77, var 1.884556,
// sd 1.372791, mean -/+ qt(0.975, 9) * sd / sqrt(10) = 2.787964, 4.752036.
// y = c(10, 12, 11, 15, 14): mean 12.4, var 4.3, sd 2.073644, limits 9.825231, 14.974769.
const SheetColumn kXColumn{"X",
                           {"2.1", "3.4", "1.9", "5.6", "4.2", "3.3", "2.8", "6.1", "4.4", "3.9"}};
const SheetColumn kYColumn{"Y", {"10", "12", "11", "15", "14"}};
// w = c(1, 2, 1, 3, 1, 2, 1, 1, 2, 1): weighted mean sum(x * w) / sum(w) = 4.
const SheetColumn kW{"W", {"1", "2", "1", "3", "1", "2", "1", "1", "2", "1"}};

class DescriptiveRoutinesTest : public AnalysisTest {
public:
    void SetUp() override {
        AnalysisTest::SetUp();
        launch::UnloadOptForm();
        analyses::describe::ResetDescribeState();
        analyses::describe::RegisterDescriptiveRoutines();
        services::Settings().DefaultConfidence =
            95;  // no confidence prompt unless a test wants one
    }
    void TearDown() override {
        launch::UnloadOptForm();
        AnalysisTest::TearDown();
    }
    void RunSummary(int16_t variant) {
        EXPECT_TRUE(worksheet::IsMenuRoutineRegistered("RunUnivariateDescriptives"));
        worksheet::CallMenuRoutine(QStringLiteral("RunUnivariateDescriptives"),
                                   MenuCall{kHelp, variant});
    }
    // The report's lines (paragraphs), tabs kept.
    QStringList ReportLines() { return ReportText().split(u'\r'); }
    QString LineStarting(const QString& start) {
        for (const QString& l : ReportLines())
            if (l.startsWith(start)) return l;
        return QString();
    }

    launch::ScopedScriptedOptions options;
};

// The dialog edit that leaves only these check boxes ticked.
std::function<void(OptForm&)> TickOnly(std::vector<int> items) {
    return [items](OptForm& f) {
        for (int i = 0; i < 20; ++i) f.Chk(i)->setChecked(false);
        for (int i : items) f.Chk(i)->setChecked(true);
    };
}

}  // namespace

// With no report open the first run makes one without asking.
TEST_F(DescriptiveRoutinesTest, TwoColumnsGiveTheReportTableAndNoPasteOnNo) {
    NewBook({kXColumn, kYColumn});
    Select(Columns({1, 2}, 11));
    AnswerMessage(platform::dialogs::kResultNo);
    RunSummary(1);

    ASSERT_EQ(OpenReports(), 1);
    EXPECT_EQ(SelectionPrompts().front(), "Select data to describe (Min 1: Max 200)");
    const auto& shown = options->Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Select the results to include");
    ASSERT_EQ(shown[0].items.size(), 22u);
    EXPECT_EQ(shown[0].items[8].caption, "Upper 95% CL of mean");
    EXPECT_TRUE(shown[0].items[20].optionButton);
    EXPECT_TRUE(shown[0].items[20].value);  // "Centile type 1" at the first run
    ASSERT_EQ(shown[0].lists.size(), 2u);
    EXPECT_EQ(shown[0].lists[0].label, "User defined centile a");
    EXPECT_EQ(shown[0].lists[0].text, "5");
    EXPECT_EQ(shown[0].lists[1].text, "95");

    EXPECT_EQ(LineStarting("\tX"), "\tX\tY");
    EXPECT_EQ(LineStarting("Valid data"), "Valid data\t10\t5");
    EXPECT_EQ(LineStarting("Mean"), "Mean\t3.77\t12.4");
    EXPECT_EQ(LineStarting("Variance\t"), "Variance\t1.884556\t4.3");
    EXPECT_EQ(LineStarting("Standard deviation"), "Standard deviation\t1.372791\t2.073644");
    EXPECT_EQ(LineStarting("Upper 95% CL"), "Upper 95% CL of mean\t4.752036\t14.974769");
    EXPECT_EQ(LineStarting("Lower 95% CL"), "Lower 95% CL of mean\t2.787964\t9.825231");
    EXPECT_EQ(LineStarting("Median"), "Median\t3.65\t12");
    EXPECT_EQ(LineStarting("Centile 95"), "Centile 95\t6.1\t15");
    EXPECT_EQ(LineStarting("Centile 5"), "Centile 5\t1.9\t10");
    EXPECT_EQ(report::TargetHelpContext(Report()->Out), kHelp);
    EXPECT_EQ(MessagePrompts(), (std::vector<QString>{"Save results to a worksheet?"}));
    EXPECT_FALSE(services::CalculationRunning());
    EXPECT_TRUE(worksheet::analysisData().DataMatrix.empty());

    // The choices are remembered for the next run: the report then holds only the mean.
    ActivateBook();
    Select(Columns({1}, 11));
    options->Queue(ScriptedOptionsDialogService::Press::Ok, TickOnly({3}));
    ChooseReport("Report 1");
    RunSummary(1);
    ActivateBook();
    Select(Columns({1}, 11));
    ChooseReport("Report 1");
    RunSummary(1);
    ASSERT_EQ(options->Shown().size(), 3u);
    EXPECT_FALSE(options->Shown()[2].items[0].value);
    EXPECT_TRUE(options->Shown()[2].items[3].value);
    EXPECT_EQ(ReportLines().filter(QStringLiteral("Mean\t3.77")).size(), 3);
    EXPECT_EQ(ReportLines().filter(QStringLiteral("Valid data")).size(), 1);
    // A single column brings no worksheet offer.
    EXPECT_EQ(MessagePrompts().size(), 1u);
}

// The quarters of Summary.CommonOffsetLeavesTheSpreadAndTheShape in three columns, plus 1e6,
// 1e9 and 1e12 (a row of the report holds three): each prints the spread and the shape of the
// quarters without the offset. R 4.2: var(x)
// 2.66319444444444, sd 1.63192966896384, m3/m2^1.5 0.631394070167489, m4/m2^2 2.31545762371895.
TEST_F(DescriptiveRoutinesTest, OffsetColumnsPrintTheSpreadAndShapeOfTheValuesWithoutIt) {
    const double quarters[] = {2.5, 3.25, 4, 1.75, 5.5, 3, 2.25, 6.75, 4.5};
    std::vector<SheetColumn> columns;
    for (const double offset : {1e6, 1e9, 1e12}) {
        SheetColumn c{QStringLiteral("X%1").arg(columns.size() + 1), {}};
        for (const double q : quarters) c.entries.push_back(QString::number(offset + q, 'f', 2));
        columns.push_back(c);
    }
    NewBook(columns);
    Select(Columns({1, 2, 3}, 10));
    AnswerMessage(platform::dialogs::kResultNo);
    options->Queue(ScriptedOptionsDialogService::Press::Ok, TickOnly({0, 4, 5, 11, 12}));
    RunSummary(1);
    const QString all = ReportText();
    for (const char* line :
         {"Variance\t2.663194\t2.663194\t2.663194", "Standard deviation\t1.63193\t1.63193\t1.63193",
          "Skewness\t0.631394\t0.631394\t0.631394", "Kurtosis\t2.315458\t2.315458\t2.315458"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(line))) << line << "\n" << all.toStdString();
}

// The confidence prompt cancelled counts as 95% in the captions and the limits.
TEST_F(DescriptiveRoutinesTest, CancelledLevelShowsNinetyFive) {
    services::Settings().DefaultConfidence = 0;
    NewBook({kXColumn});
    Select(Columns({1}, 11));
    options->Queue(ScriptedOptionsDialogService::Press::Cancel);  // the confidence prompt
    options->Queue(ScriptedOptionsDialogService::Press::Ok, TickOnly({8, 9}));
    RunSummary(1);
    EXPECT_EQ(LineStarting("Upper"), "Upper 95% CL of mean\t4.752036");
    EXPECT_EQ(LineStarting("Lower"), "Lower 95% CL of mean\t2.787964");
}

TEST_F(DescriptiveRoutinesTest, CancelledStepsWriteNothing) {
    NewBook({kXColumn, kYColumn});
    CancelSelection();
    RunSummary(1);
    EXPECT_TRUE(options->Shown().empty());

    ActivateBook();
    Select(Columns({1, 2}, 11));
    options->Queue(ScriptedOptionsDialogService::Press::Cancel);
    RunSummary(1);
    EXPECT_FALSE(describeState().UnivariateReportChoices.Remembered);

    // The report choice cancelled: nothing in the open report, the worksheet offer still follows.
    ASSERT_TRUE(report::reportHost().NewDocumentWindow(1));
    ActivateBook();
    Select(Columns({1, 2}, 11));
    ChooseReport("");
    AnswerMessage(platform::dialogs::kResultNo);
    RunSummary(1);
    EXPECT_EQ(OpenReports(), 1);
    EXPECT_FALSE(ReportText().contains("Valid data"));
    EXPECT_EQ(MessagePrompts(), (std::vector<QString>{"Save results to a worksheet?"}));
    EXPECT_FALSE(services::CalculationRunning());
}

TEST_F(DescriptiveRoutinesTest, WeightedSummaryOfColumns) {
    NewBook({kXColumn, kW});
    Select(Columns({1}, 11));
    Select(Columns({2}, 11));
    options->Queue(ScriptedOptionsDialogService::Press::Ok, TickOnly({0, 3, 15}));
    RunSummary(2);
    ASSERT_EQ(SelectionPrompts().size(), 2u);
    EXPECT_TRUE(SelectionPrompts()[1].startsWith("Select weights"))
        << SelectionPrompts()[1].toStdString();
    // The weighted dialog offers no centile type.
    ASSERT_EQ(options->Shown().size(), 1u);
    EXPECT_EQ(options->Shown()[0].items.size(), 20u);
    EXPECT_EQ(LineStarting("\tX"), "\tX (weight: W)");
    EXPECT_EQ(LineStarting("Mean"), "Mean\t4");
    EXPECT_EQ(LineStarting("Median"), "Median\t3.9");  // weighted centile, type 1
    EXPECT_EQ(describeState().UnivariateCentileType, 1);
}

// Frequencies given as weights stay relative weights, and the report says so: HorseKicks
// (vcd), deaths 0 to 4 in 109, 65, 22, 3 and 1 corps-years. Exact: the weighted mean is
// (65 + 2 * 22 + 3 * 3 + 4 * 1) / 200 = 0.61 over 5 rows, not over 200 observations.
TEST_F(DescriptiveRoutinesTest, WeightedSummarySaysItsWeightsAreRelative) {
    NewBook({{"Deaths", {"0", "1", "2", "3", "4"}}, {"Freq", {"109", "65", "22", "3", "1"}}});
    Select(Columns({1}, 6));
    Select(Columns({2}, 6));
    options->Queue(ScriptedOptionsDialogService::Press::Ok, TickOnly({0, 3}));
    RunSummary(2);
    EXPECT_EQ(LineStarting("Valid data"), "Valid data\t5");
    EXPECT_EQ(LineStarting("Mean"), "Mean\t0.61");
    EXPECT_EQ(LineStarting("Weights"), analyses::describe::RelativeWeightsNote("Freq"));
    EXPECT_TRUE(LineStarting("Weights").contains("relative weights")) << ReportText().toStdString();

    // The unweighted summary carries no such note.
    options->Queue(ScriptedOptionsDialogService::Press::Ok, TickOnly({0, 3}));
    Select(Columns({1}, 6));
    RunSummary(1);
    EXPECT_EQ(ReportText().count("relative weights"), 1);
}

// Groups of one column by identifier: one report column per group, titled by its label.
TEST_F(DescriptiveRoutinesTest, GroupsByIdentifier) {
    worksheetHost.SetUseGroupID(true);
    NewBook({{"G", {"1", "2", "1", "2", "2"}}, kYColumn});
    Select(Columns({1}, 6));
    Select(Columns({2}, 6));
    options->Queue(ScriptedOptionsDialogService::Press::Ok, TickOnly({0, 3}));
    RunSummary(1);
    ASSERT_EQ(SelectionPrompts().size(), 2u);
    EXPECT_TRUE(SelectionPrompts()[0].startsWith("Select GROUP IDENTIFIERS"))
        << SelectionPrompts()[0].toStdString();
    EXPECT_EQ(LineStarting("Valid data"), "Valid data\t2\t3");
    // y = c(10, 11) and c(12, 15, 14)
    EXPECT_EQ(LineStarting("Mean"), "Mean\t10.5\t13.666667");
    EXPECT_EQ(LineStarting("\t").count(u'\t'), 2);
}

TEST_F(DescriptiveRoutinesTest, NegativeWeightStopsWithItsMessage) {
    SheetColumn w = kW;
    w.entries[6] = "-1";
    NewBook({kXColumn, w});
    Select(Columns({1}, 11));
    Select(Columns({2}, 11));
    RunSummary(2);
    EXPECT_EQ(OpenReports(), 0);
    EXPECT_TRUE(options->Shown().empty());
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, "Weights must not be negative");
    EXPECT_EQ(messages->Shown()[0].style, 16432);
    EXPECT_EQ(messages->Shown()[0].caption, "Descriptive Statistics");
    EXPECT_EQ(messages->Shown()[0].helpContext, kHelp);
    EXPECT_TRUE(worksheet::analysisData().DataMatrix.empty());
}

TEST_F(DescriptiveRoutinesTest, ResultsPastedToANewWorkbook) {
    platform::grid::Workbook& source = NewBook({kXColumn, kYColumn});
    Select(Columns({1, 2}, 11));
    options->Queue(ScriptedOptionsDialogService::Press::Ok);  // every result, centiles 5 and 95
    AnswerMessage(platform::dialogs::kResultYes);
    // The paste: centile a changed from 5 to 10, so the summaries are computed again.
    options->Queue(ScriptedOptionsDialogService::Press::Ok,
                   [](OptForm& f) { f.Sel(0)->setEditText("10"); });
    resultChooser->answers = {"New Book"};
    RunSummary(1);

    const auto& shown = options->Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].caption, "Which results to paste to worksheet");
    EXPECT_EQ(shown[1].lists[0].label, "User Centile A");
    EXPECT_EQ(shown[1].lists[1].label, "User Centile B");
    EXPECT_EQ(shown[1].lists[0].text, "5");  // the report's choices at the first use

    worksheet::WorksheetForm* out = worksheet::workbookTable().currentWorkbook();
    ASSERT_NE(out, nullptr);
    platform::grid::Workbook& book = out->book();
    EXPECT_NE(&book, &source);
    EXPECT_EQ(book.formattedText(1, 1), "Title");
    EXPECT_EQ(book.formattedText(2, 1), "X");
    EXPECT_EQ(book.formattedText(3, 1), "Y");
    EXPECT_EQ(book.formattedText(1, 2), "Valid data");
    EXPECT_EQ(book.number(2, 2), 10);
    EXPECT_EQ(book.number(3, 2), 5);
    EXPECT_EQ(book.formattedText(1, 5), "Mean");
    EXPECT_DOUBLE_EQ(book.number(2, 5), 3.77);
    EXPECT_EQ(book.formattedText(1, 21), "Centile 95");
    EXPECT_EQ(book.formattedText(1, 22), "Centile 10");
    // R 4.2: quantile(x, 0.1, type = 2) = 2.0, the mean of the first two sorted values
    EXPECT_DOUBLE_EQ(book.number(2, 22), 2.0);
    EXPECT_EQ(book.cellType(1, 23), 0);
    EXPECT_TRUE(out->record()->Changed);
    EXPECT_TRUE(describeState().UnivariateSaveChoices.Remembered);
    EXPECT_EQ(describeState().UnivariateSaveChoices.CentileA, 10);

    // A later paste shows this dialog's own last choices.
    ActivateBook();
    worksheet::workbookTable().CurrentWindowIndex = bookSlot;
    Select(Columns({1, 2}, 11));
    options->Queue(ScriptedOptionsDialogService::Press::Ok);
    ChooseReport("Report 1");
    AnswerMessage(platform::dialogs::kResultYes);
    options->Queue(ScriptedOptionsDialogService::Press::Cancel);
    RunSummary(1);
    ASSERT_EQ(options->Shown().size(), 4u);
    EXPECT_EQ(options->Shown()[3].lists[0].text, "10");
}

TEST_F(DescriptiveRoutinesTest, NothingTickedPastesOnlyTheTitles) {
    NewBook({kXColumn, kYColumn});
    Select(Columns({1, 2}, 11));
    AnswerMessage(platform::dialogs::kResultYes);
    options->Queue(ScriptedOptionsDialogService::Press::Ok);
    options->Queue(ScriptedOptionsDialogService::Press::Ok, TickOnly({}));
    resultChooser->answers = {"New Sheet in Book 1"};
    RunSummary(1);
    platform::grid::Workbook& book = worksheet::workbookTable().currentWorkbook()->book();
    EXPECT_EQ(book.sheetCount(), 2);
    EXPECT_EQ(book.formattedText(1, 1), "Title");
    EXPECT_EQ(book.formattedText(3, 1), "Y");
    EXPECT_EQ(book.cellType(1, 2), 0);
}

// The quick summary window, through its menu routine; the window is answered when it is up.
class QuickSummaryTest : public DescriptiveRoutinesTest {
public:
    QString RunQuick(int16_t column, bool pressEscape = false) {
        auto text = std::make_shared<QString>();
        auto closedBy = std::make_shared<bool>(false);
        korvane::testing::WhenModalShown([text, pressEscape, closedBy](QWidget* w) {
            auto* box = w->findChild<QPlainTextEdit*>("Text1");
            if (box) *text = box->toPlainText();
            EXPECT_EQ(w->windowTitle(), "Summary Statistics");
            EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
            if (pressEscape)
                QTest::keyClick(w, Qt::Key_Escape);
            else if (auto* ok = w->findChild<QPushButton*>("Command1"))
                ok->click();
            *closedBy = true;
        });
        worksheet::CallMenuRoutine(QStringLiteral("ShowQuickSummary"), MenuCall{0, column});
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        return *text;
    }
};

TEST_F(QuickSummaryTest, ColumnOfTheCurrentCell) {
    NewBook({kXColumn});
    const QStringList lines = RunQuick(1).split(u'\n');
    ASSERT_GE(lines.size(), 23);
    EXPECT_EQ(lines[0], "Title: X");
    EXPECT_EQ(lines[2], "Valid data              10");
    EXPECT_EQ(lines[5], "Mean                    3.77");
    EXPECT_EQ(lines[10], "95% Upper CL of mean    4.752036");
    EXPECT_EQ(lines[16], "95th percentile         6.1");
    EXPECT_EQ(lines[20], "5th percentile          1.9");
    EXPECT_TRUE(worksheet::selectionScript().prompts.empty());  // the column was read directly
    EXPECT_TRUE(messages->Shown().empty());

    // From the Descriptive menu: a selection is asked for; Esc closes the window.
    ActivateBook();
    Select(Columns({1}, 11));
    const QString asked = RunQuick(-1, true);
    EXPECT_TRUE(asked.startsWith("Title: X"));
    ASSERT_EQ(SelectionPrompts().size(), 1u);
    EXPECT_EQ(SelectionPrompts()[0], "Select data for quick summary (1 column)");
}

TEST_F(QuickSummaryTest, TooLittleDataGivesTheMessage) {
    NewBook({{"", {}}, {"", {}}});
    worksheet::workbookTable().currentWorkbook()->book().setEntry(1, 1, "7");
    worksheet::CallMenuRoutine(QStringLiteral("ShowQuickSummary"), MenuCall{0, 1});
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, "Not enough numeric data in this column to analyse.");
    EXPECT_EQ(messages->Shown()[0].style, 16432);
    EXPECT_EQ(messages->Shown()[0].caption, "Summary Statistics");

    // One valid value among text rows still reads the column: a summary of one value.
    platform::grid::Workbook& book = worksheet::workbookTable().currentWorkbook()->book();
    book.setEntry(2, 1, "text");
    const QStringList lines = RunQuick(1).split(u'\n');
    ASSERT_GE(lines.size(), 23);
    EXPECT_EQ(lines[2], "Valid data              1");
    EXPECT_EQ(lines[5], "Mean                    7");
    EXPECT_EQ(lines[6], "Variance                *");
    EXPECT_EQ(lines[22], "Range                   0");
}
