// rxc_table_caller_test.cpp: the r x c analysis as the counts calculator calls it: its own
// template load and close, the options remembered between calls, and typed trend scores.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QTableView>

#include "analyses/tables/rxc_table_window.h"
#include "launch/option_form.h"
#include "platform/grid/grid_widget.h"
#include "platform/grid/workbook.h"
#include "report/report_template.h"
#include "report/template_checker.h"
#include "services/settings.h"
#include "tests/analyses/tables/tables_test_support.h"

namespace korvane::analyses::tables {
namespace {

using Press = launch::ScriptedOptionsDialogService::Press;

class RxCCallerTest : public analyses::testing::AnalysisTest {
public:
    void SetUp() override {
        AnalysisTest::SetUp();
        services::Settings().DefaultConfidence = 95;
    }
    // One call as the calculator makes it; the fragment's text, empty when cancelled.
    QString Call(const ContingencyTable& t, int16_t showDialog, int16_t& cancelled) {
        EXPECT_TRUE(report::LoadReportTemplate(QStringLiteral("chirxc.rtf")));
        AnalyseRxCTable(t, t.rows, t.columns, cancelled, nullptr, showDialog);
        report::CloseReportText();
        return cancelled == 0 ? report::reportBuffers().ReportOutputBuffer : QString();
    }
    launch::ScopedScriptedOptions options;
};

ContingencyTable TwoByThree() {
    ContingencyTable t(2, 3);
    const double cells[2][3] = {{12, 15, 9}, {20, 11, 14}};
    for (int32_t i = 1; i <= 2; ++i)
        for (int32_t j = 1; j <= 3; ++j) t.at(i, j) = cells[i - 1][j - 1];
    return t;
}

TEST_F(RxCCallerTest, CancelThenRememberedOptions) {
    int16_t cancelled = 0;
    options->Queue(Press::Cancel);
    EXPECT_TRUE(Call(TwoByThree(), -1, cancelled).isEmpty());
    EXPECT_EQ(cancelled, -1);
    // The cancelled call filled nothing; the calls after it fill every marker in order.
    report::TemplateChecker check;
    // The first dialog was prepared before it was cancelled: the next opens with "Show
    // percentages" cleared.
    options->Queue(Press::Ok, [](launch::OptForm& f) { f.Chk(2)->setChecked(true); });
    const QString shown = Call(TwoByThree(), -1, cancelled);
    EXPECT_EQ(cancelled, 0);
    ASSERT_EQ(options->Shown().size(), 2u);
    EXPECT_FALSE(options->Shown()[1].items[1].value);
    // Expected counts on, percentages off; E(1,1) = 36 x 32 / 81 (hand computation).
    EXPECT_TRUE(shown.contains(QStringLiteral("14.222222"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("% of row")));
    // Without the dialog the remembered options hold, and no count below 10 -> no exact test.
    ContingencyTable big = TwoByThree();
    big.at(1, 3) = 19;
    const QString again = Call(big, 0, cancelled);
    EXPECT_EQ(options->Shown().size(), 2u);
    EXPECT_TRUE(again.contains(QStringLiteral("Expected")));
    EXPECT_TRUE(again.contains(QStringLiteral("exact not calculated")));
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
}

TEST_F(RxCCallerTest, TypedTrendScores) {
    int16_t cancelled = 0;
    options->Queue(Press::Ok, [](launch::OptForm& f) { f.Chk(5)->setChecked(true); });
    // Column scores 0, 1, 5 typed into the Scores window.
    testing::PressInNextModal("OK", [](QWidget* w) {
        if (auto* grid = w->findChild<platform::grid::GridWidget*>())
            for (int32_t j = 1; j <= 3; ++j) grid->workbook()->setNumber(j, 2, j == 3 ? 5 : j - 1);
    });
    const QString text = Call(TwoByThree(), -1, cancelled);
    // R 4.2: x <- rep(rep(1:2, 3), c(12, 20, 15, 11, 9, 14)); y <- rep(rep(c(0, 1, 5), each = 2),
    // c(12, 20, 15, 11, 9, 14)); cor(x, y) = 0.0316227766016838.
    EXPECT_TRUE(text.contains(QStringLiteral("Sample correlation (r) = 0.0316228")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Column scores\\tab 0\\tab 1\\tab 5")))
        << text.toStdString();
}

}  // namespace
}  // namespace korvane::analyses::tables
