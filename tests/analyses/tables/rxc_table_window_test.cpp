// rxc_table_window_test.cpp: the r by c report of the program as it starts, through the
// Chi-Square Tests menu, on a published table.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/workbook.h"
#include "services/settings.h"
#include "tests/support/analysis_menu.h"
#include "tests/support/started_program.h"

namespace korvane::analyses::tables {
namespace {

class StartedProgramRxC : public korvane::testing::StartedProgramTest {};

TEST_F(StartedProgramRxC, OrdinalIntervalsComeFromTheAsymptoticStandardErrorAlone) {
    worksheet::WorksheetForm* form = NewWorkbook();
    ASSERT_NE(form, nullptr);
    services::Settings().DefaultConfidence = 95;
    platform::grid::Workbook& book = form->book();
    // vcd::Punishment, attitude "no" and memory "yes": education (rows) by age (columns).
    const int counts[3][3] = {{1, 3, 20}, {2, 8, 4}, {2, 6, 1}};
    const char* ages[] = {"15-24", "25-39", "40-"};
    for (int32_t c = 0; c < 3; ++c) {
        book.setEntry(1, c + 1, QString::fromLatin1(ages[c]));
        for (int32_t r = 0; r < 3; ++r) book.setNumber(r + 2, c + 1, counts[r][c]);
    }
    worksheet::selectionScript().steps.push_back(
        {{platform::grid::CellRange{1, 1, 4, 3}}, worksheet::ScriptedSelection::Action::Ok});
    listChooser->answers.push_back(QStringLiteral("New Report"));
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok);
    QAction* item = korvane::testing::AnalysisMenuItem(
        form, {QStringLiteral("Chi-Square Tests"), QStringLiteral("r by c"),
               QStringLiteral("Worksheet Data")});
    ASSERT_NE(item, nullptr);
    item->trigger();
    korvane::testing::FlushEvents();
    report::ReportForm* report = report::reportTable().currentReport();
    ASSERT_NE(report, nullptr);
    const QString text = report->Out->TextString();
    // R 4.2: gamma and tau b with ASE1 and ASE0 coded from the published formulas (Goodman and
    // Kruskal 1963; Brown and Benedetti 1977; Agresti 2002 s. 3.4): gamma -0.764705882352941,
    // ASE1 0.107971423087494 (interval -0.976325982963966 to -0.553085781741916), ASE0
    // 0.143038452060863, P 8.98e-08; tau b -0.55475301861911, ASE1 0.1036370281095
    // (-0.757877861178495 to -0.351628176059726), ASE0 0.103766709385328. The test on ASE0 gives no
    // interval.
    const QString expected[] = {
        QStringLiteral("Gamma = -0.764706\r"
                       "Asymptotic standard error (ASE1) = 0.107971, P < 0.0001\r"
                       "95% confidence interval = -0.976326 to -0.553086\r"
                       "Standard error under the null (ASE0) = 0.143038, P < 0.0001\r"
                       "95% confidence interval = * to *\r"),
        QStringLiteral("Kendall tau b = -0.554753\r"
                       "Asymptotic standard error (ASE1) = 0.103637, P < 0.0001\r"
                       "95% confidence interval = -0.757878 to -0.351628\r"
                       "Standard error under the null (ASE0) = 0.103767, P < 0.0001\r"
                       "95% confidence interval = * to *"),
    };
    for (const QString& block : expected)
        EXPECT_TRUE(text.contains(block)) << block.toStdString() << "\r" << text.toStdString();
}

}  // namespace
}  // namespace korvane::analyses::tables
