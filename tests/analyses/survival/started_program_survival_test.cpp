// started_program_survival_test.cpp: the Kaplan-Meier command from the workbook window's
// Survival menu of the program as it starts, into a new report and a new sheet.
// SPDX-License-Identifier: GPL-3.0-or-later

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
    ASSERT_EQ(book.sheetCount(), 2);
    book.setCurrentSheet(1);
    EXPECT_EQ(book.current().textAt(1, 3), "Survival Proportion (S) (group 1)");
}

}  // namespace
}  // namespace korvane::analyses::survival
