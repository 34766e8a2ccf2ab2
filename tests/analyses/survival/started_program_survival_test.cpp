// started_program_survival_test.cpp: the Kaplan-Meier command from the workbook window's
// Survival menu of the program as it starts, into a new report and a new sheet, and with
// every event censored, its plots that have nothing to draw left out.
// SPDX-License-Identifier: GPL-3.0-or-later

#include "launch/option_form.h"
#include "platform/grid/workbook.h"
#include "tests/analyses/survival/survival_test_support.h"
#include "tests/support/analysis_menu.h"
#include "tests/support/started_program.h"

namespace korvane::analyses::survival {
namespace {

using StartedProgramSurvival = korvane::testing::StartedProgramTest;

TEST_F(StartedProgramSurvival, KaplanMeierFromTheSurvivalMenu) {
    worksheet::WorksheetForm* form = NewWorkbook();
    ASSERT_NE(form, nullptr);
    platform::grid::Workbook& book = form->book();
    book.setEntry(1, 1, QStringLiteral("time"));
    book.setEntry(1, 2, QStringLiteral("status"));
    book.setEntry(1, 3, QStringLiteral("Arm"));
    int32_t row = 2;
    for (const auto& r : testing::AmlData()) {
        book.setEntry(row, 1, QString::number(r.time));
        book.setEntry(row, 2, QString::number(r.status));
        book.setEntry(row, 3,
                      r.maintained == 1 ? QStringLiteral("Maintained") : QStringLiteral("Other"));
        ++row;
    }
    for (int32_t c = 1; c <= 3; ++c)
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, c, 24, c}}, worksheet::ScriptedSelection::Action::Ok});
    messages->Queue(platform::dialogs::kResultYes);
    listChooser->answers.push_back(QStringLiteral("New Report"));
    outputChooser->answers = {"New Sheet in Book 1"};
    QAction* item = korvane::testing::AnalysisMenuItem(
        form, {QStringLiteral("Survival"), QStringLiteral("Kaplan-Meier")});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    korvane::testing::FlushEvents();
    report::ReportForm* report = report::reportTable().currentReport();
    ASSERT_NE(report, nullptr);
    const QString text = report->Out->TextString();
    // R 4.2, survfit(Surv(time, status) ~ x, data = aml): S = 0.909091 at 9, the restricted
    // mean 52.645455 of the maintained group.
    EXPECT_TRUE(text.contains(QStringLiteral("9\t11\t1\t0\t0.909091"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[limit: 161 on 48] = 52.645455")))
        << text.toStdString();
    EXPECT_EQ(report->Out->property("HelpContextID").toInt(), 140601);
    // Events coded 0 and 1 need no word.
    EXPECT_FALSE(text.contains(QStringLiteral("values above 1"))) << text.toStdString();
    ASSERT_EQ(book.sheetCount(), 2);
    book.setCurrentSheet(1);
    EXPECT_EQ(book.current().textAt(1, 3), "Survival Proportion (S) (group 1)");
}

// The first subject's event cell is blank: a missing value, the subject left out, where the
// length check refused the column ("all columns selected must be 23 rows long").
TEST_F(StartedProgramSurvival, KaplanMeierTakesABlankFirstEventCellAsMissing) {
    worksheet::WorksheetForm* form = NewWorkbook();
    ASSERT_NE(form, nullptr);
    platform::grid::Workbook& book = form->book();
    book.setEntry(1, 1, QStringLiteral("time"));
    book.setEntry(1, 2, QStringLiteral("status"));
    book.setEntry(1, 3, QStringLiteral("Arm"));
    int32_t row = 2;
    for (const auto& r : testing::AmlData()) {
        book.setEntry(row, 1, QString::number(r.time));
        if (row > 2) book.setEntry(row, 2, QString::number(r.status));
        book.setEntry(row, 3,
                      r.maintained == 1 ? QStringLiteral("Maintained") : QStringLiteral("Other"));
        ++row;
    }
    for (int32_t c = 1; c <= 3; ++c)
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, c, 24, c}}, worksheet::ScriptedSelection::Action::Ok});
    messages->Queue(platform::dialogs::kResultYes);
    listChooser->answers.push_back(QStringLiteral("New Report"));
    outputChooser->answers = {"New Sheet in Book 1"};
    QAction* item = korvane::testing::AnalysisMenuItem(
        form, {QStringLiteral("Survival"), QStringLiteral("Kaplan-Meier")});
    ASSERT_NE(item, nullptr);
    item->trigger();
    korvane::testing::FlushEvents();
    for (const auto& m : messages->Shown())
        EXPECT_FALSE(m.prompt.contains(QStringLiteral("rows long"))) << m.prompt.toStdString();
    report::ReportForm* report = report::reportTable().currentReport();
    ASSERT_NE(report, nullptr);
    const QString text = report->Out->TextString();
    // R 4.2, survfit(Surv(time, status) ~ x, data = aml[-1, ]): 10 maintained subjects at risk
    // at 13, S = 0.9, the restricted mean 57.01 up to 161.
    EXPECT_TRUE(text.contains(QStringLiteral("13\t10\t1\t1\t0.9"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("= 57.01"))) << text.toStdString();
}

TEST_F(StartedProgramSurvival, KaplanMeierWithEveryEventCensored) {
    worksheet::WorksheetForm* form = NewWorkbook();
    ASSERT_NE(form, nullptr);
    platform::grid::Workbook& book = form->book();
    book.setEntry(1, 1, QStringLiteral("time"));
    book.setEntry(1, 2, QStringLiteral("status"));
    book.setEntry(1, 3, QStringLiteral("grp"));
    for (int32_t i = 1; i <= 10; ++i) {
        book.setNumber(i + 1, 1, i);
        book.setNumber(i + 1, 2, 0);
        book.setNumber(i + 1, 3, i % 2);
    }
    for (int32_t c = 1; c <= 3; ++c)
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, c, 11, c}}, worksheet::ScriptedSelection::Action::Ok});
    messages->Queue(platform::dialogs::kResultNo);
    listChooser->answers.push_back(QStringLiteral("New Report"));
    launch::ScopedScriptedOptions options;
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok);  // the plot options
    QAction* item = korvane::testing::AnalysisMenuItem(
        form, {QStringLiteral("Survival"), QStringLiteral("Kaplan-Meier")});
    ASSERT_NE(item, nullptr);
    item->trigger();
    korvane::testing::FlushEvents();
    report::ReportForm* report = report::reportTable().currentReport();
    ASSERT_NE(report, nullptr);
    const QString text = report->Out->TextString();
    // R 4.2, survfit(Surv(time, status) ~ grp): S = 1 throughout, no median, restricted means
    // 9 and 10.
    for (const char* line :
         {"Median survival time = can not estimate", "95% CI = 9 (* to *)", "95% CI = 10 (* to *)",
          "Log Hazard Plot not drawn: there are no events.",
          "Lognormal Survival Plot not drawn: there are no events."})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line << "\n" << text.toStdString();
    // The survival, hazard and hazard rate plots (H = 0) are drawn.
    EXPECT_EQ(report->Out->RTFString().count(QStringLiteral("\\pict")), 3);
}

// Twenty deaths 1e-8 apart after time 1: the restricted mean and median print apart from
// their limits, which differ only past the decimals setting (all printed 1). R 4.2, survival:
//   t <- 1 + (1:20) * 1e-8; f <- survfit(Surv(t, rep(1, 20)) ~ 1, timefix = FALSE)
//   summary(f, rmean = "individual")$table: rmean 1.000000105, se(rmean) 1.28937969558538e-08,
//   so 95% limits 1.00000007972862 to 1.00000013027138.
TEST_F(StartedProgramSurvival, KaplanMeierMeanOfCloseTimesPrintsApartFromItsLimits) {
    worksheet::WorksheetForm* form = NewWorkbook();
    ASSERT_NE(form, nullptr);
    platform::grid::Workbook& book = form->book();
    book.setEntry(1, 1, QStringLiteral("time"));
    book.setEntry(1, 2, QStringLiteral("status"));
    book.setEntry(1, 3, QStringLiteral("grp"));
    for (int32_t i = 1; i <= 20; ++i) {
        book.setEntry(i + 1, 1, QString::number(1 + i * 1e-8, 'g', 12));
        book.setNumber(i + 1, 2, 1);
        book.setNumber(i + 1, 3, 1);
    }
    for (int32_t c = 1; c <= 3; ++c)
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, c, 21, c}}, worksheet::ScriptedSelection::Action::Ok});
    messages->Queue(platform::dialogs::kResultNo);
    listChooser->answers.push_back(QStringLiteral("New Report"));
    launch::ScopedScriptedOptions options;
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok);  // the plot options
    QAction* item = korvane::testing::AnalysisMenuItem(
        form, {QStringLiteral("Survival"), QStringLiteral("Kaplan-Meier")});
    ASSERT_NE(item, nullptr);
    item->trigger();
    korvane::testing::FlushEvents();
    report::ReportForm* report = report::reportTable().currentReport();
    ASSERT_NE(report, nullptr);
    const QString text = report->Out->TextString();
    // 1.000000105 is a little above it as a double: 1.00000011.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "Restricted mean survival time with 95% CI = 1.00000011 (1.00000008 to 1.00000013)")))
        << text.toStdString();
    // The median's two intervals print their limits apart (they printed 1 to 1).
    EXPECT_FALSE(text.contains(QStringLiteral("1.0000001 to 1.0000001"))) << text.toStdString();
}

// Events coded 1 and 2 (censored and dead, say): the 2s are read as two events each, as counts
// are, and the report says so under the results.
TEST_F(StartedProgramSurvival, KaplanMeierSaysWhenEventsAreReadAsCounts) {
    worksheet::WorksheetForm* form = NewWorkbook();
    ASSERT_NE(form, nullptr);
    platform::grid::Workbook& book = form->book();
    book.setEntry(1, 1, QStringLiteral("time"));
    book.setEntry(1, 2, QStringLiteral("dead"));
    const int32_t codes[4] = {2, 1, 2, 1};
    for (int32_t i = 1; i <= 4; ++i) {
        book.setNumber(i + 1, 1, i);
        book.setNumber(i + 1, 2, codes[i - 1]);
    }
    for (int32_t c = 1; c <= 2; ++c)
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, c, 5, c}}, worksheet::ScriptedSelection::Action::Ok});
    worksheet::selectionScript().steps.push_back(
        {{}, worksheet::ScriptedSelection::Action::Cancel});  // not grouped
    messages->Queue(platform::dialogs::kResultNo);
    listChooser->answers.push_back(QStringLiteral("New Report"));
    QAction* item = korvane::testing::AnalysisMenuItem(
        form, {QStringLiteral("Survival"), QStringLiteral("Kaplan-Meier")});
    ASSERT_NE(item, nullptr);
    item->trigger();
    korvane::testing::FlushEvents();
    report::ReportForm* report = report::reportTable().currentReport();
    ASSERT_NE(report, nullptr);
    const QString text = report->Out->TextString();
    // By hand: 2 + 1 + 2 + 1 = 6 at risk at time 1, 2 of them dead, S = 4/6.
    EXPECT_TRUE(text.contains(QStringLiteral("1\t6\t2\t0\t0.666667"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(
        "Note: the event column \"dead\" holds values other than 0 and 1 (2 rows): values "
        "above 1 are read as numbers of events.")))
        << text.toStdString();
}

// An event value is 0 (censored), 1 (an event) or a count of events: a negative or fractional
// one has no reading. Each window that reads an event column refuses it, naming its cell,
// where Kaplan-Meier read -1 and 0.5 as censored without a word (R's Surv drops them as
// "Invalid status value"), and the life table rounded a count of 2.5 to 2.
TEST_F(StartedProgramSurvival, EventValuesThatAreNoCountAreRefusedByEverySurvivalWindow) {
    const std::vector<QString> issue = {"1", "0", "1", "-1", "1", "0.5", "1", "0", "1"};
    const std::vector<QString> half = {"1", "0", "1", "1", "1", "0.5", "1", "0", "1"};
    const std::vector<QString> counts = {"3", "2.5", "1", "0", "2", "1", "0", "4", "1"};
    struct Case {
        QStringList menu;
        std::vector<int32_t> columns;  // selected in turn; the event column (2) ends them
        std::vector<QString> events;
        QString message, caption;
    };
    const QString kEvent =
        QStringLiteral(": each event value must be a whole number of 0 or more.");
    const Case cases[] = {
        {{"Survival", "Kaplan-Meier"},
         {1, 2},
         issue,
         "Error: the cell B5 holds -1" + kEvent,
         "Kaplan-Meier"},
        {{"Survival", "Kaplan-Meier"},
         {1, 2},
         half,
         "Error: the cell B7 holds 0.5" + kEvent,
         "Kaplan-Meier"},
        {{"Survival", "Kaplan-Meier"},
         {1, 2},
         counts,
         "Error: the cell B3 holds 2.5" + kEvent,
         "Kaplan-Meier"},
        {{"Survival", "Log-Rank  Wilcoxon"},
         {3, 1, 2},
         issue,
         "Error: the cell B5 holds -1" + kEvent,
         "Log-rank and Wilcoxon"},
        {{"Survival", "Cox Regression"},
         {1, 2},
         half,
         "Error: the cell B7 holds 0.5" + kEvent,
         "Cox Regression"},
        {{"Survival", "Follow-Up Life Table"},
         {1, 2},
         counts,
         "Error: the cell B3 holds 2.5: each number of deaths must be a whole number of 0 or "
         "more.",
         "Life Table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu.join(u'>').toStdString() + " " + c.message.toStdString());
        worksheet::WorksheetForm* form = NewWorkbook();
        ASSERT_NE(form, nullptr);
        platform::grid::Workbook& book = form->book();
        book.setEntry(1, 1, QStringLiteral("time"));
        book.setEntry(1, 2, QStringLiteral("status"));
        book.setEntry(1, 3, QStringLiteral("arm"));
        const int32_t times[] = {5, 8, 12, 15, 20, 22, 30, 35, 40};
        for (int32_t i = 0; i < 9; ++i) {
            book.setNumber(i + 2, 1, times[i]);
            book.setEntry(i + 2, 2, c.events[size_t(i)]);
            book.setEntry(i + 2, 3, i % 2 == 0 ? QStringLiteral("a") : QStringLiteral("b"));
        }
        worksheet::selectionScript().steps.clear();
        for (int32_t col : c.columns)
            worksheet::selectionScript().steps.push_back(
                {{platform::grid::CellRange{1, col, 10, col}},
                 worksheet::ScriptedSelection::Action::Ok});
        const size_t shownBefore = messages->Shown().size();
        const int32_t reportsBefore = report::reportTable().OpenReportCount;
        QAction* item = korvane::testing::AnalysisMenuItem(form, c.menu);
        ASSERT_NE(item, nullptr);
        item->trigger();
        korvane::testing::FlushEvents();
        const auto& shown = messages->Shown();
        ASSERT_GT(shown.size(), shownBefore);
        EXPECT_EQ(shown.back().prompt, c.message);
        EXPECT_EQ(shown.back().caption, c.caption);
        EXPECT_EQ(report::reportTable().OpenReportCount, reportsBefore);
        EXPECT_TRUE(worksheet::selectionScript().steps.empty());
    }
}

// The typed-scores case of log_rank_test.cpp (R 4.2: sum(w * (sd$obs - sd$exp))^2 / (t(w) %*%
// sd$var %*% w) = 11.683147205994 with w = c(0, 1, 5)) with the scores plus a common offset,
// as calendar years and far beyond: a shift of the scores leaves the trend as it is.
TEST_F(StartedProgramSurvival, LogRankTrendOfOffsetScores) {
    const int g[] = {10, 2, 1, 10, 2, 1, 10, 2, 1, 10, 2, 1};
    const int t[] = {5, 3, 9, 2, 8, 12, 4, 6, 11, 1, 7, 10};
    const int e[] = {1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 0};
    for (const double offset : {1990.0, 1e9, 1e12}) {
        SCOPED_TRACE(offset);
        worksheet::WorksheetForm* form = NewWorkbook();
        ASSERT_NE(form, nullptr);
        platform::grid::Workbook& book = form->book();
        book.setEntry(1, 1, QStringLiteral("Dose"));
        book.setEntry(1, 2, QStringLiteral("time"));
        book.setEntry(1, 3, QStringLiteral("status"));
        for (int32_t i = 0; i < 12; ++i) {
            book.setNumber(i + 2, 1, g[i]);
            book.setNumber(i + 2, 2, t[i]);
            book.setNumber(i + 2, 3, e[i]);
        }
        worksheet::selectionScript().steps.clear();
        for (int32_t col : {1, 2, 3})
            worksheet::selectionScript().steps.push_back(
                {{platform::grid::CellRange{1, col, 13, col}},
                 worksheet::ScriptedSelection::Action::Ok});
        worksheet::selectionScript().steps.push_back(
            {{}, worksheet::ScriptedSelection::Action::Cancel});  // no strata
        messages->Queue(platform::dialogs::kResultNo);            // scores typed
        for (const double w : {0.0, 1.0, 5.0}) inputs->Queue(QString::number(offset + w, 'f', 0));
        listChooser->answers.push_back(QStringLiteral("New Report"));
        QAction* item = korvane::testing::AnalysisMenuItem(
            form, {QStringLiteral("Survival"), QStringLiteral("Log-Rank  Wilcoxon")});
        ASSERT_NE(item, nullptr);
        item->trigger();
        korvane::testing::FlushEvents();
        report::ReportForm* report = report::reportTable().currentReport();
        ASSERT_NE(report, nullptr);
        const QString text = report->Out->TextString();
        EXPECT_TRUE(text.contains(QStringLiteral("Chi-square for trend = 11.683147")))
            << text.toStdString();
    }
}

}  // namespace
}  // namespace korvane::analyses::survival
