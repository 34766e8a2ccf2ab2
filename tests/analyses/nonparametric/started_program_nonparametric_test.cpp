// started_program_nonparametric_test.cpp: commands of the workbook window's Nonparametric
// menu in the program as it starts: the Mann-Whitney test and the Gini coefficient with its
// Lorenz curve, into new reports, and the report's hidden help marker on screen.
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include "numeric/generator_seed.h"
#include "platform/grid/workbook.h"
#include "platform/richtext/rich_text_box.h"
#include "report/report_table.h"
#include "reporteditor/rich_text_editor.h"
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

// A two-group test by an identifier of five levels: the message counts the identifier's
// levels, not the columns selected, and the identifier is asked for again.
TEST_F(StartedProgramNonparametric, TwoGroupTestByAnIdentifierOfFiveLevels) {
    worksheet::WorksheetForm* form = NewWorkbook();
    ASSERT_NE(form, nullptr);
    platform::grid::Workbook& book = form->book();
    book.setEntry(1, 1, QStringLiteral("score"));
    book.setEntry(1, 2, QStringLiteral("site"));
    for (int32_t r = 2; r <= 11; ++r) {
        book.setNumber(r, 1, r * 1.5);
        book.setNumber(r, 2, r % 5);
    }
    using Action = worksheet::ScriptedSelection::Action;
    const size_t asked = worksheet::selectionScript().prompts.size();
    worksheet::selectionScript().steps = {
        {{}, Action::SwitchGrouping},
        {{platform::grid::CellRange{1, 2, 11, 2}}, Action::Ok},
        {{}, Action::Cancel},
    };
    QAction* action = korvane::testing::AnalysisMenuItem(
        form, {QStringLiteral("Nonparametric"), QStringLiteral("Mann-Whitney")});
    ASSERT_NE(action, nullptr);
    action->trigger();
    korvane::testing::FlushEvents();
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              "Error: the identifier \"site\" has 5 levels, and the analysis compares 2 "
              "groups: select an identifier with 2 levels.");
    EXPECT_EQ(worksheet::selectionScript().prompts.size() - asked, 3u);
}

// The hidden help marker before the report's heading takes no room: the heading starts where
// the lines below it start, and the caret passes the marker as one place, so no key selects,
// deletes or types into characters nobody can see.
TEST_F(StartedProgramNonparametric, HelpMarkerTakesNoRoomOnScreen) {
    RunItem(QStringLiteral("Mann-Whitney"), {{1.83, 0.50, 1.62, 2.48}, {0.878, 0.647, 0.598}});
    report::ReportForm* report = report::reportTable().currentReport();
    ASSERT_NE(report, nullptr);
    platform::richtext::RichTextBox* box = report->Out->RTFObj();
    const QString marker = QStringLiteral("/h/140301/");
    const int32_t after = int32_t(marker.size());
    ASSERT_TRUE(box->text().startsWith(marker + QStringLiteral("Mann-Whitney U test\r")))
        << box->text().toStdString();
    const auto x = [box](int32_t pos) {
        QTextCursor c(box->document());
        c.setPosition(pos);
        return box->cursorRect(c).x();
    };
    const int32_t below = box->document()->firstBlock().next().position();
    EXPECT_LE(std::abs(x(after) - x(below)), 1) << x(after) << " " << x(below);
    EXPECT_LE(std::abs(x(0) - x(below)), 1);

    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(box->selStart(), after);
    for (int i = 0; i < 3; ++i) QTest::keyClick(box, Qt::Key_Right);
    for (int i = 0; i < 5; ++i) QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(box->selStart(), after + 3);
    EXPECT_EQ(box->selLength(), 5);
    EXPECT_EQ(box->selText(), QStringLiteral("n-Whi"));
    // Three steps left reach the heading's start; the marker before it is the document's
    // start, so a fourth leaves the caret there.
    box->setSelStart(after + 3);
    for (int i = 0; i < 4; ++i) QTest::keyClick(box, Qt::Key_Left);
    EXPECT_EQ(box->selStart(), after);
    // Backspace there has nothing visible before it; Delete takes the heading's first letter;
    // a typed letter is shown, in the heading's format.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, QStringLiteral("m"));
    EXPECT_TRUE(box->text().startsWith(marker + QStringLiteral("mann-Whitney U test")))
        << box->text().toStdString();
    QTextCursor typed(box->document());
    typed.setPosition(after + 1);
    EXPECT_FALSE(platform::richtext::isHidden(typed.charFormat()));
    EXPECT_TRUE(typed.charFormat().font().bold());
    // From the line below, Left reaches the heading's end, and Home there its start.
    box->setSelStart(below);
    QTest::keyClick(box, Qt::Key_Left);
    EXPECT_EQ(box->selStart(), below - 1);
    QTest::keyClick(box, Qt::Key_Home);
    EXPECT_EQ(box->selStart(), after);
}

}  // namespace
}  // namespace korvane::analyses::nonparametric
