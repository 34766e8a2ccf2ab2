// started_program_nonparametric_test.cpp: commands of the workbook window's Nonparametric
// menu in the program as it starts: the Mann-Whitney test and the Gini coefficient with its
// Lorenz curve, into new reports.
// SPDX-License-Identifier: GPL-3.0-or-later

#include "numeric/generator_seed.h"
#include "platform/grid/workbook.h"
#include "report/report_table.h"
#include "tests/support/analysis_menu.h"
#include "tests/support/started_program.h"

namespace korvane::analyses::nonparametric {
namespace {

class StartedProgramNonparametric : public korvane::testing::StartedProgramTest {
public:
    // Types the columns into a new workbook and triggers Analysis > Nonparametric > item.
    QString RunItem(const QString& item, const std::vector<std::vector<double>>& columns) {
        worksheet::WorksheetForm* form = NewWorkbook();
        if (form == nullptr) return {};
        platform::grid::Workbook& book = form->book();
        int32_t rows = 0;
        for (size_t c = 0; c < columns.size(); ++c) {
            book.setEntry(1, int32_t(c) + 1, QStringLiteral("c%1").arg(c + 1));
            for (size_t r = 0; r < columns[c].size(); ++r)
                book.setEntry(int32_t(r) + 2, int32_t(c) + 1, QString::number(columns[c][r]));
            rows = std::max(rows, int32_t(columns[c].size()) + 1);
        }
        std::vector<platform::grid::CellRange> ranges;
        for (size_t c = 0; c < columns.size(); ++c)
            ranges.push_back({1, int32_t(c) + 1, rows, int32_t(c) + 1});
        worksheet::selectionScript().steps.push_back(
            {ranges, worksheet::ScriptedSelection::Action::Ok});
        listChooser->answers.push_back(QStringLiteral("New Report"));
        QAction* action =
            korvane::testing::AnalysisMenuItem(form, {QStringLiteral("Nonparametric"), item});
        EXPECT_NE(action, nullptr) << item.toStdString();
        if (action == nullptr || !action->isEnabled()) return {};
        action->trigger();
        korvane::testing::FlushEvents();
        report::ReportForm* report = report::reportTable().currentReport();
        return report ? report->Out->TextString() : QString();
    }
};

TEST_F(StartedProgramNonparametric, MannWhitneyFromTheMenu) {
    const QString text = RunItem(QStringLiteral("Mann-Whitney"),
                                 {{1.83, 0.50, 1.62, 2.48, 1.68, 1.88, 1.55, 3.06, 1.30},
                                  {0.878, 0.647, 0.598, 2.05, 1.06, 1.29, 1.07, 3.14, 1.28}});
    // R 4.2, wilcox.test(x, y, conf.int = TRUE): W = 58, p = 0.1359, estimate 0.56.
    EXPECT_TRUE(text.contains(QStringLiteral("U = 58"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Two sided P = 0.1359"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("estimate = 0.56"))) << text.toStdString();
    EXPECT_EQ(report::reportTable().currentReport()->Out->property("HelpContextID").toInt(),
              140301);
}

TEST_F(StartedProgramNonparametric, GiniWithTheLorenzCurve) {
    numeric::SetSeedProvider([] { return numeric::GeneratorSeed(17); });
    inputs->Queue(QStringLiteral("300"));
    const QString text = RunItem(QStringLiteral("Gini Coefficient of Inequality"),
                                 {{12, 3.5, 7, 1.2, 25, 9.5, 4.4, 15, 2.2, 6.1}});
    numeric::SetSeedProvider({});
    // R 4.2: the Gini coefficient of the column is 0.422002.
    EXPECT_TRUE(text.contains(QStringLiteral("Gini coefficient = 0.422002"))) << text.toStdString();
    EXPECT_TRUE(
        report::reportTable().currentReport()->Out->RTFString().contains(QStringLiteral("\\pict")));
}

}  // namespace
}  // namespace korvane::analyses::nonparametric
