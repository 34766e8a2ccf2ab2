// started_program_tables_test.cpp: Crosstabs and the r by c worksheet command from the
// workbook window's Analysis menu of the program as it starts.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QCryptographicHash>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "platform/grid/workbook.h"
#include "services/busy_state.h"
#include "services/settings.h"
#include "tests/analyses/counts/stored_report_text.h"
#include "tests/analyses/tables/tables_test_support.h"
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
    services::Settings().DefaultConfidence = 95;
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
    services::Settings().DefaultConfidence = 95;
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
          "Cramer's V = -0.0890871  (signed)"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line << "\n" << text.toStdString();
    EXPECT_EQ(report->Out->property("HelpContextID").toInt(), 1305);
}

// A large table (188 rows by 3 columns, 32,208 subjects, some counts below 10) left selected
// by an earlier command: r by c > Worksheet Data still asks for the area, showing the old
// selection for the user to confirm. The exact test, ticked by default, shows its progress
// while the window stays live; Cancel stops it and the report gives the asymptotic tests,
// saying so.
TEST_F(StartedProgramTables, RxCWorksheetDataAsksForTheAreaAndItsExactTestCanBeCancelled) {
    worksheet::WorksheetForm* form = NewWorkbook();
    ASSERT_NE(form, nullptr);
    services::Settings().DefaultConfidence = 95;
    platform::grid::Workbook& book = form->book();
    int total = 0;
    for (int32_t i = 0; i < 188; ++i) {
        const int row[3] = {40 + (i * 7) % 50, 60 + (i * 13) % 70, 3 + (i * 3) % 20};
        for (int32_t j = 0; j < 3; ++j) {
            book.setNumber(i + 1, j + 1, row[j]);
            total += row[j];
        }
    }
    ASSERT_EQ(total, 32208);
    book.setSelection(1, 1, 188, 3);
    // The panel shows; OK confirms the selection as it stands.
    worksheet::selectionScript().steps.push_back({{}, worksheet::ScriptedSelection::Action::Ok});
    listChooser->answers.push_back(QStringLiteral("New Report"));
    bool exactOffered = false;
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                   [&](launch::OptForm& f) { exactOffered = f.Chk(0)->isChecked(); });
    // The user presses the progress window's Cancel once it is up.
    bool progressSeen = false;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        services::ProgressWindow* p = services::CurrentProgressWindow();
        if (p == nullptr || !p->isVisible()) return;
        progressSeen = true;
        p->CancelButton()->click();
    });
    cancel.start(20);
    report::ReportForm* report = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunItem(form,
                                    {QStringLiteral("Chi-Square Tests"), QStringLiteral("r by c"),
                                     QStringLiteral("Worksheet Data")},
                                    report));
    cancel.stop();
    EXPECT_EQ(worksheet::selectionScript().prompts,
              std::vector<QString>{QStringLiteral(
                  "Select an area of data for chi-square analysis (Min 2: Max 200)")});
    EXPECT_TRUE(exactOffered);
    EXPECT_TRUE(progressSeen);
    EXPECT_FALSE(services::ProgressShown());
    const QString text = report->Out->TextString();
    // DF = (188 - 1) x (3 - 1) = 374.
    for (const char* line : {"DF = 374",
                             "Fisher-Freeman-Halton exact not calculated (cancelled: "
                             "the chi-square and G-square P values above are "
                             "asymptotic)"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line << "\n" << text.toStdString();
}

TEST_F(StartedProgramTables, StratifiedCrosstabsReportsAsStored) {
    // Five strata a b / c d (rows case/control, columns exposed/unexposed), the last with an
    // empty cell: continuity corrections, the funnel plot and both forest plots.
    const int cells[5][4] = {
        {12, 8, 5, 15}, {7, 10, 3, 14}, {9, 6, 4, 11}, {20, 11, 9, 16}, {6, 0, 2, 5}};
    std::vector<testing::RecordGroup> groups;
    for (int s = 0; s < 5; ++s) {
        const QString st = QStringLiteral("s%1 & co").arg(s + 1);
        groups.push_back({{"case", "exposed", st}, cells[s][0]});
        groups.push_back({{"case", "unexposed", st}, cells[s][1]});
        groups.push_back({{"control", "exposed", st}, cells[s][2]});
        groups.push_back({{"control", "unexposed", st}, cells[s][3]});
    }
    const auto columns = testing::RecordColumns({"Status", "Exposure", "Centre"}, groups);
    const struct {
        const char* name;
        int study;  // case-control 0, cohort 1
        bool exact;
    } cases[] = {{"stratified_odds_ratios", 0, false},
                 {"stratified_odds_ratios_exact", 0, true},
                 {"stratified_relative_risks", 1, false},
                 {"stratified_relative_risks_exact", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        worksheet::WorksheetForm* form = NewWorkbook();
        ASSERT_NE(form, nullptr);
        services::Settings().DefaultConfidence = 95;
        services::Settings().Meta = {0.5, false, c.exact, 1, true};
        platform::grid::Workbook& book = form->book();
        int32_t lastRow = 1;
        for (size_t k = 0; k < columns.size(); ++k) {
            const int32_t column = int32_t(k) + 1;
            book.setEntry(1, column, columns[k].title);
            for (size_t i = 0; i < columns[k].entries.size(); ++i)
                book.setEntry(int32_t(i) + 2, column, columns[k].entries[i]);
            lastRow = std::max(lastRow, int32_t(columns[k].entries.size()) + 1);
        }
        messages->ClearShown();
        Select(1, lastRow);
        Select(2, lastRow);
        messages->Queue(platform::dialogs::kResultNo);  // not made symmetrical
        Select(3, lastRow);
        listChooser->answers.push_back(QStringLiteral("New Report"));
        const int study = c.study;
        options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                       [study](launch::OptForm& f) { f.Opt(study)->setChecked(true); });
        report::ReportForm* report = nullptr;
        ASSERT_NO_FATAL_FAILURE(
            RunItem(form, {QStringLiteral("Descriptive"), QStringLiteral("Crosstabs")}, report));
        QString text = report->Out->TextString();
        text += QStringLiteral("\n[rich text] ") +
                QString::fromLatin1(QCryptographicHash::hash(report->Out->RTFString().toUtf8(),
                                                             QCryptographicHash::Sha1)
                                        .toHex());
        for (const auto& m : messages->Shown()) text += QStringLiteral("\n[message] ") + m.prompt;
        counts::testing::ExpectStoredReportText(c.name, text, "tables");
    }
}

}  // namespace
}  // namespace korvane::analyses::tables
