// design_worksheet_test.cpp: preference allocation from the workbook's Randomization menu
// and the random-number fills writing a workbook, in the started program; the shipped
// templates of the calculator and of preference allocation against the template check.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QVariant>

#include "analyses/design/random_fill_window.h"
#include "platform/grid/workbook.h"
#include "platform/runtime/missing_value.h"
#include "report/template_checker.h"
#include "tests/support/started_program.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::design {
namespace {

namespace dlg = platform::dialogs;
using platform::grid::CellRange;
using platform::runtime::MissingValue;

// Compares files only: no window is opened and no report is written, so this test needs no started
// program and uses plain TEST.
TEST(DesignTemplates, PassTheTemplateCheck) {
    for (const char* name : {"s_t.rtf", "s_incase.rtf", "s_ind.rtf", "s_macase.rtf", "s_maprop.rtf",
                             "s_survey.rtf", "s_survival.rtf", "s_corr.rtf", "r_xy.rtf",
                             "r_pair.rtf", "r_unpair.rtf", "r_block.rtf", "prefer.rtf"}) {
        const QStringList problems = report::TemplateFileProblems(
            QStringLiteral(KORVANE_TEST_SOURCE_DIR "/templates/") + QString::fromLatin1(name));
        // The loop sets no trace, so the message carries the file name; without it a failure would
        // not tell which template has the problems.
        EXPECT_TRUE(problems.isEmpty()) << name << ": " << problems.join('\n').toStdString();
    }
}

// Scripts the answers a menu routine asks for and reads back what it wrote. Seeds, selections and
// report choices are queued before CallMenuRoutine, because the routine takes them while it runs
// and the test cannot step in between.
class DesignWorksheetTest : public korvane::testing::StartedProgramTest {
protected:
    // Texts are given column by column, and the columns may differ in length. The returned
    // reference belongs to the form of the new workbook, so it must not be used after that form is
    // gone.
    platform::grid::Workbook& Book(const std::vector<std::vector<const char*>>& columns) {
        worksheet::WorksheetForm* form = NewWorkbook();
        EXPECT_NE(form, nullptr);
        platform::grid::Workbook& b = form->book();
        // Indices from 0 become cells from 1: columns[1][2] is written to row 3, column 2.
        for (size_t c = 0; c < columns.size(); ++c)
            for (size_t r = 0; r < columns[c].size(); ++r)
                b.setEntry(int32_t(r + 1), int32_t(c + 1), QString::fromLatin1(columns[c][r]));
        return b;
    }
    // Adds one scripted step, a single block from row 1 to lastRow. Select(2, 3, 7) gives
    // CellRange{1, 2, 7, 3}: first row, first column, last row, last column. Call it once per
    // prompt, in the order of the prompts.
    static void Select(int32_t column1, int32_t column2, int32_t lastRow) {
        worksheet::selectionScript().steps.push_back(
            worksheet::ScriptedSelection{{CellRange{1, column1, lastRow, column2}}});
    }
    // Without a current report the text is empty, so the content checks fail with a message
    // instead of reading through a null pointer.
    QString ReportText() {
        report::ReportForm* r = report::reportTable().currentReport();
        return r != nullptr ? r->Out->TextString() : QString();
    }
};

// Capacities 2, 3 and 2 make 7 places for 7 subjects. Subjects 1 to 3 list group 1 first, but it
// has 2 places, so one of them must move: with seed 1 it is subject 2, who gets the second choice,
// group 3.
TEST_F(DesignWorksheetTest, PreferenceAllocationReportsTheSeededAllocation) {
    NewReport();
    Book({{"2", "3", "2"},
          {"1", "1", "1", "2", "2", "2", "3"},
          {"2", "3", "2", "1", "3", "1", "1"}});
    inputs->Queue("1");
    // The capacities are asked for first, then the preferences; the prompts checked below pin that
    // order.
    Select(1, 1, 3);
    Select(2, 3, 7);
    listChooser->answers = {"Report 1"};
    report::TemplateChecker check;
    worksheet::CallMenuRoutine(QStringLiteral("RunPreferenceAllocation"),
                               worksheet::MenuCall{20704, 0});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // ASSERT, since the next lines read element 0, which an empty list does not have.
    ASSERT_FALSE(inputs->Shown().empty());
    EXPECT_EQ(inputs->Shown()[0].prompt, "Seed for random number generator");
    EXPECT_EQ(inputs->Shown()[0].title, "Randomization");
    const std::vector<QString>& prompts = worksheet::selectionScript().prompts;
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_TRUE(prompts[0].startsWith("Select column for group capacities"));
    EXPECT_TRUE(prompts[1].startsWith("Select columns for preferences"));
    const QString text = ReportText();
    // The golden of the computation test: groups 1, 3, 1, 2, 2, 2, 3 with seed 1.
    for (const char* h : {"Groups = 3", "Total capacity = 7", "Subjects = 7", "Seed = 1", "1\t1",
                          "2\t3", "3\t1", "4\t2", "7\t3"})
        EXPECT_TRUE(text.contains(h)) << h << "\n" << text.toStdString();
    EXPECT_EQ(report::reportTable().currentReport()->Out->property("HelpContextID").toInt(), 20704);
    EXPECT_TRUE(messages->Shown().empty());
}

// Each case breaks one rule: a preference for group 3 where two groups exist, a capacity of 1.5,
// and 3 subjects for 1 + 1 = 2 places.
TEST_F(DesignWorksheetTest, PreferenceAllocationRefusals) {
    struct Case {
        std::vector<std::vector<const char*>> columns;
        int32_t capacityRows, preferenceColumns, preferenceRows;
        const char* message;
    };
    const Case cases[] = {
        {{{"1", "1"}, {"1", "3"}}, 2, 1, 2, "Error: invalid preference in group 1at row 2"},
        {{{"1.5", "1.5"}, {"1", "2", "2"}},
         2,
         1,
         3,
         "Error: the capacity of group 1 is not a whole number"},
        {{{"1", "1"}, {"1", "2", "2"}},
         2,
         1,
         3,
         "Error: more subects (3) than total capacity of groups (2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Book(c.columns);
        inputs->Queue("5");
        Select(1, 1, c.capacityRows);
        // The preferences start in column 2, beside the capacities, so one preference column gives
        // the range 2 to 2.
        Select(2, 1 + c.preferenceColumns, c.preferenceRows);
        worksheet::CallMenuRoutine(QStringLiteral("RunPreferenceAllocation"),
                                   worksheet::MenuCall{20704, 0});
        ASSERT_EQ(messages->Shown().size(), 1u);
        EXPECT_EQ(messages->Shown()[0].prompt.toStdString(), c.message);
        EXPECT_EQ(messages->Shown()[0].caption, "Preference Groups");
        EXPECT_EQ(messages->Shown()[0].helpContext, 20704);
        // Cleared so that the next case again finds exactly one message.
        messages->ClearShown();
    }
    // Cancel at the seed asks for no selection.
    const size_t prompts = worksheet::selectionScript().prompts.size();
    inputs->Queue("~~Cancel");
    worksheet::CallMenuRoutine(QStringLiteral("RunPreferenceAllocation"),
                               worksheet::MenuCall{20704, 0});
    // The prompts of the three cases above are still in the list, so the count is compared with
    // the one taken before the call, not with 0.
    EXPECT_EQ(worksheet::selectionScript().prompts.size(), prompts);
}

TEST_F(DesignWorksheetTest, FillsWriteHeadersAndBlocks) {
    platform::grid::Workbook& book = Book({{"x"}});
    int32_t column = -1;
    // The current workbook, columns 2 and 3: column j holds draws jn + 1 to (j + 1)n.
    FillNormalDeviates(column, 2, 4, 2, 0, 1, 7);
    EXPECT_EQ(column, 2);
    EXPECT_TRUE(book.repaint());
    std::vector<double> expected;
    // The expected values are drawn as one column of 8 from the same seed, which shows that the
    // fill runs one series through both columns. Only calls with r of 0 or more are kept as draws.
    DrawFillDeviates(FillDistribution::Normal, 8, 1, {0, 1}, 7, [&](int32_t, int32_t r, double v) {
        if (r >= 0) expected.push_back(v);
    });
    for (int32_t c = 2; c <= 3; ++c) {
        EXPECT_EQ(book.entry(1, c), "Normal (seed 7, mean = 0, sd = 1)");
        // Row 1 holds the header, so the draws are in rows 2 to 5. Row 2 of column 3 is
        // expected[(3 - 2) * 4 + 2 - 2] = expected[4], the fifth draw.
        for (int32_t r = 2; r <= 5; ++r)
            EXPECT_EQ(book.number(r, c), expected[size_t((c - 2) * 4 + r - 2)]) << r << " " << c;
    }
    // The row below the block stays empty: four draws end in row 5.
    EXPECT_EQ(book.cellType(6, 2), 0);
    EXPECT_EQ(book.entry(1, 1), "x");

    // Refused parameters: the message, nothing written.
    platform::grid::Workbook other;
    // A probability of 1.5 and, in the next call, an exponential parameter of 0 are refused. The
    // order of the two calls is the order of the messages read below.
    FillBinomialDeviates(column, 1, 3, 1, 2, 1.5, 7, &other);
    FillExponentialDeviates(column, 1, 3, 1, 0, 7, &other);
    // Neither the header cell nor the first draw's cell may be filled after a refusal.
    EXPECT_EQ(other.cellType(1, 1), 0);
    EXPECT_EQ(other.cellType(2, 1), 0);
    ASSERT_EQ(messages->Shown().size(), 2u);
    EXPECT_EQ(messages->Shown()[0].prompt, "The parameters are not acceptable.");
    EXPECT_EQ(messages->Shown()[0].caption, "Binomial deviates");
    EXPECT_EQ(messages->Shown()[0].style, dlg::kExclamation | dlg::kHelpButton);
    EXPECT_EQ(messages->Shown()[1].caption, "Exponential deviates");

    // The uniform 0 to 1 item passes missing bounds.
    FillUniformDeviates(column, 1, 2, 1, MissingValue, MissingValue, 3, &other);
    EXPECT_EQ(other.entry(1, 1), "Uniform 0 to 1 (seed 3)");
    // Two draws stand in rows 2 and 3; one is held against the lower bound and the other against
    // the upper.
    EXPECT_GT(other.number(2, 1), 0);
    EXPECT_LT(other.number(3, 1), 1);
}

}  // namespace
}  // namespace korvane::analyses::design
