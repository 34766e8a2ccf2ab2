// started_program_tables_test.cpp: Crosstabs and the r by c worksheet command from the
// workbook window's Analysis menu of the program as it starts.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>

#include "platform/grid/workbook.h"
#include "shell/services/settings.h"
#include "tests/support/analysis_menu.h"
#include "tests/support/started_program.h"

namespace korvane::analyses::tables {
namespace {

class StartedProgramTables : public korvane::testing::StartedProgramTest {
protected:
    // Triggers the Analysis menu item at path; report is the one it leaves current.
    static void RunItem(worksheet::WorksheetForm* form, const QStringList& path,
                        report::ReportForm*& report) {
        QAction* item = korvane::testing::AnalysisMenuItem(form, path);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        korvane::testing::FlushEvents();
        report = report::reportTable().currentReport();
        ASSERT_NE(report, nullptr);
    }
    void Select(int32_t column, int32_t lastRow) {
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, column, lastRow, column}},
             worksheet::ScriptedSelection::Action::Ok});
    }
};

TEST_F(StartedProgramTables, CrosstabsFromTheAnalysisMenu) {
    worksheet::WorksheetForm* form = NewWorkbook();
    ASSERT_NE(form, nullptr);
    shell::Settings().DefaultConfidence = 95;
    platform::grid::Workbook& book = form->book();
    book.setEntry(1, 1, QStringLiteral("Level"));
    book.setEntry(1, 2, QStringLiteral("Answer"));
    // hi/lo by no/yes: 10 20 / 30 40.
    const struct {
        const char *row, *column;
        int count;
    } groups[] = {{"hi", "no", 10}, {"hi", "yes", 20}, {"lo", "no", 30}, {"lo", "yes", 40}};
    int32_t row = 2;
    for (const auto& g : groups)
        for (int n = 0; n < g.count; ++n, ++row) {
            book.setEntry(row, 1, QString::fromLatin1(g.row));
            book.setEntry(row, 2, QString::fromLatin1(g.column));
        }
    Select(1, 101);
    Select(2, 101);
    messages->Queue(platform::dialogs::kResultNo);  // not made symmetrical
    worksheet::selectionScript().steps.push_back(
        {{}, worksheet::ScriptedSelection::Action::Cancel});
    listChooser->answers.push_back(QStringLiteral("New Report"));
    report::ReportForm* report = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        RunItem(form, {QStringLiteral("Descriptive"), QStringLiteral("Crosstabs")}, report));
    const QString text = report->Out->TextString();
    // R 4.2: chisq.test(matrix(c(10, 20, 30, 40), 2, byrow = TRUE), correct = FALSE) gives
    // X-squared = 0.793650793650794, p = 0.372998483613487.
    for (const char* line : {"hi\t10\t20", "lo\t30\t40", "Chi-square = 0.793651 DF = 1 P = 0.373"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line << "\n" << text.toStdString();
    EXPECT_EQ(report->Out->property("HelpContextID").toInt(), 140650);
}

TEST_F(StartedProgramTables, RxCWorksheetDataFromTheChiSquareMenu) {
    worksheet::WorksheetForm* form = NewWorkbook();
    ASSERT_NE(form, nullptr);
    shell::Settings().DefaultConfidence = 95;
    platform::grid::Workbook& book = form->book();
    const int counts[2][2] = {{10, 30}, {20, 40}};  // columns of the table 10 20 / 30 40
    for (int32_t c = 0; c < 2; ++c) {
        book.setEntry(1, c + 1, QStringLiteral("col%1").arg(c + 1));
        for (int32_t r = 0; r < 2; ++r) book.setNumber(r + 2, c + 1, counts[c][r]);
    }
    worksheet::selectionScript().steps.push_back(
        {{platform::grid::CellRange{1, 1, 3, 2}}, worksheet::ScriptedSelection::Action::Ok});
    listChooser->answers.push_back(QStringLiteral("New Report"));
    // Every count is 10 or more, so "Try exact test" starts cleared; ticked, it still runs.
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                   [](launch::OptForm& f) { f.Chk(0)->setChecked(true); });
    report::ReportForm* report = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunItem(form,
                                    {QStringLiteral("Chi-Square Tests"), QStringLiteral("r by c"),
                                     QStringLiteral("Worksheet Data")},
                                    report));
    const QString text = report->Out->TextString();
    // R 4.2, as above; fisher.test of the same table: p = 0.504475769851628.
    for (const char* line :
         {"Chi-square = 0.793651 DF = 1 P = 0.373", "Fisher-Freeman-Halton exact P = 0.5045",
          "Cramer's V = -0.089087  (signed)"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line << "\n" << text.toStdString();
    EXPECT_EQ(report->Out->property("HelpContextID").toInt(), 1305);
}

}  // namespace
}  // namespace korvane::analyses::tables
