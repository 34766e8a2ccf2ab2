// crossover_test.cpp: the crossover trial analysis against R 4.2.2 t tests (t.test of the
// pooled differences, of d1 against d2 and -d2, and of the subject totals, var.equal = TRUE),
// and the analysis run from the menu into a report.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "analyses/anova/crossover_computation.h"
#include "launch/option_form.h"
#include "numeric/p_value_text.h"
#include "platform/grid/workbook.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"
#include "report/template_checker.h"
#include "services/settings.h"
#include "tests/support/started_program.h"
#include "tests/support/test_values.h"

namespace korvane::analyses::anova {
namespace {

using korvane::testing::M;

// Group 1's fourth subject has drug and placebo but no baseline: left out, not adjusted.
const CrossoverGroup kGroup1{{12, 15, 11, 14, 16}, {10, 13, 11, 12, 13}, {9, 11, 10, M, 12}};
const CrossoverGroup kGroup2{{14, 13, 17, 12}, {11, 12, 13, 12}, {10, 10, 12, 11}};

TEST(Crossover, AgreesWithTTests) {
    // R: d1 <- dr1 - pl1, d2 <- pl2 - dr2 after the baselines, w the subject totals.
    const CrossoverResult r = ComputeCrossover(kGroup1, kGroup2, 0.95);
    EXPECT_EQ(r.k1, 4);
    EXPECT_EQ(r.k2, 4);
    EXPECT_DOUBLE_EQ(r.group1Period1, 3);
    EXPECT_DOUBLE_EQ(r.group1Period2, 1.25);
    EXPECT_DOUBLE_EQ(r.group1Difference, 1.75);
    EXPECT_DOUBLE_EQ(r.group2Period1, 1.25);
    EXPECT_DOUBLE_EQ(r.group2Period2, 3.25);
    EXPECT_DOUBLE_EQ(r.group2Difference, -2);
    struct Case {
        const char* name;
        const CrossoverTest* test;
        double difference, t, P;
        int32_t df;
    };
    const Case cases[] = {
        // t.test(c(d1, -d2))
        {"paired", &r.paired, 1.875, 3.63803437554499, 0.00830873860229699, 7},
        // t.test(d1, d2, var.equal = TRUE)
        {"treatment", &r.treatment, 3.75, 3.38240712601273, 0.0148137227594433, 6},
        // t.test(d1, -d2, var.equal = TRUE)
        {"period", &r.period, -0.25, -0.225493808400849, 0.82907952287067, 6},
        // t.test(w1, w2, var.equal = TRUE)
        {"totals", &r.totals, -0.25, -0.205556612948259, 0.843934070375541, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.test->difference, c.difference, 1e-12);
        EXPECT_NEAR(c.test->t, c.t, 1e-11);
        EXPECT_NEAR(c.test->P, c.P, 1e-12);
        EXPECT_EQ(c.test->df, c.df);
    }
    // R: t.test(d1, d2, var.equal = TRUE)$conf.int / 2.
    EXPECT_DOUBLE_EQ(r.effect, 1.875);
    EXPECT_NEAR(r.lower, 0.518581464332703, 1e-10);
    EXPECT_NEAR(r.upper, 3.2314185356673, 1e-10);
    // One pair in each group: no df for the two-group tests.
    const CrossoverResult one = ComputeCrossover({{3}, {1}, {}}, {{2}, {4}, {}}, 0.95);
    EXPECT_EQ(one.treatment.df, 0);
    EXPECT_EQ(one.treatment.t, M);
    EXPECT_EQ(one.treatment.P, M);
    EXPECT_EQ(one.lower, M);
}

class CrossoverRunTest : public korvane::testing::StartedProgramTest {
protected:
    worksheet::WorksheetForm* Book() {
        report::SetDecimalPlaces(6);
        numeric::SetDecimalPlacesP(4);
        NewReport();
        worksheet::WorksheetForm* form = NewWorkbook();
        const std::vector<std::vector<QString>> columns = {
            {"Drug1", "12", "15", "11", "14", "16"}, {"Placebo1", "10", "13", "11", "12", "13"},
            {"Base1", "9", "11", "10", "*", "12"},   {"Drug2", "14", "13", "17", "12"},
            {"Placebo2", "11", "12", "13", "12"},    {"Base2", "10", "10", "12", "11"}};
        for (size_t c = 0; c < columns.size(); ++c)
            for (size_t r = 0; r < columns[c].size(); ++r)
                form->book().setEntry(int32_t(r) + 1, int32_t(c) + 1, columns[c][r]);
        form->book().setActiveCell(100, 30);
        return form;
    }
    static void Pick(int32_t column, int32_t lastRow) {
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, column, lastRow, column}},
             worksheet::ScriptedSelection::Action::Ok});
    }
};

TEST_F(CrossoverRunTest, MenuItemReportsEveryTest) {
    worksheet::WorksheetForm* form = Book();
    services::Settings().DefaultConfidence = 95;
    for (int32_t c = 1; c <= 3; ++c) Pick(c, 6);
    for (int32_t c = 4; c <= 6; ++c) Pick(c, 5);
    listChooser->answers = {"Report 1"};
    report::TemplateChecker check;
    form->menuAction(QStringLiteral("M_ANOVA_6"))->trigger();
    korvane::testing::FlushEvents();
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_TRUE(messages->Shown().empty());
    const std::vector<QString>& prompts = worksheet::selectionScript().prompts;
    ASSERT_EQ(prompts.size(), 6u);
    EXPECT_TRUE(prompts[5].startsWith("Select data for Group 2 BASELINE (cancel if none)"));
    report::ReportForm* r = report::reportTable().form(0);
    ASSERT_NE(r, nullptr);
    const QString text = r->Out->TextString();
    // R: the t tests of crossover_test.cpp's first test.
    for (const char* line :
         {"Group 1 (drug, placebo)\t3\t1.25\t1.75", "Group 2 (placebo, drug)\t1.25\t3.25\t-2",
          "difference = 1.875, SE = 0.515388, t = 3.638034, df = 7, P = 0.0083",
          "Effect magnitude = 1.875, 95% confidence interval = 0.518581 to 3.231419",
          "t = 3.382407, df = 6, P = 0.0148", "t = -0.225494, df = 6, P = 0.8291",
          "difference = -0.25, SE = 1.21621, t = -0.205557, df = 6, P = 0.8439"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line << "\n" << text.toStdString();
    EXPECT_EQ(r->Out->property("HelpContextID").toInt(), 140405);
}

TEST_F(CrossoverRunTest, CancelledBaselineAndConfidence) {
    worksheet::WorksheetForm* form = Book();
    // A cancelled confidence prompt ends the run before any selection.
    services::Settings().DefaultConfidence = 0;
    options->Queue(launch::ScriptedOptionsDialogService::Press::Cancel);
    form->menuAction(QStringLiteral("M_ANOVA_6"))->trigger();
    korvane::testing::FlushEvents();
    EXPECT_TRUE(worksheet::selectionScript().prompts.empty());
    // Without a group 1 baseline group 2 is not asked for one.
    services::Settings().DefaultConfidence = 95;
    Pick(1, 6);
    Pick(2, 6);
    worksheet::selectionScript().steps.push_back(
        {{}, worksheet::ScriptedSelection::Action::Cancel});
    Pick(4, 5);
    Pick(5, 5);
    listChooser->answers = {"Report 1"};
    form->menuAction(QStringLiteral("M_ANOVA_6"))->trigger();
    korvane::testing::FlushEvents();
    EXPECT_EQ(worksheet::selectionScript().prompts.size(), 5u);
    // Unadjusted, all five subjects of group 1: R mean(c(12, 15, 11, 14, 16)) = 13.6.
    EXPECT_TRUE(report::reportTable().form(0)->Out->TextString().contains(
        "Group 1 (drug, placebo)\t13.6\t11.8\t1.8"));
}

}  // namespace
}  // namespace korvane::analyses::anova
