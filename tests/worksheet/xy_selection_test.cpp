// X-Y selections by identifier: series with replicate Y columns, and one Y and X per group,
// with the data limits left for the plot.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/xy_selection.h"

#include "tests/support/test_values.h"
#include "worksheet/analysis_data.h"
#include "worksheet_fixture.h"

using namespace korvane::worksheet;
using namespace korvane::worksheet::testing;
using namespace korvane::platform;
using Action = ScriptedSelection::Action;

namespace {

using korvane::testing::M;

// Runs SelectSeriesXYData and SelectGroupedXYData on one small workbook and checks the arrays,
// summaries, axis limits and messages that come back. SetUp fills the columns, and script() queues
// the answers that the prompts take in order: identifier, Y, X. Both results number data rows from
// 1, but the series form also numbers its series from 1 and pads short ones with 0, while the
// grouped form numbers groups from 0 and pads with M. The axis limits sit in the shared
// analysisData(), so they are checked straight after the selection that set them.
class XYSelectionTest : public WorksheetTest {
protected:
    void SetUp() override {
        WorksheetTest::SetUp();
        grid::Workbook& book = newBook()->book();
        // Row 1 holds the title, so cells(1, 1, 6) covers the title and five values.
        putColumn(book, 1, 1, {"Series", "s1", "s1", "s2", "s2", "s2"});
        // The blank is the fourth value, which is the second row of s2; the tests expect M there.
        putColumn(book, 2, 1, {"Y1", "1", "2", "3", "", "5"});
        putColumn(book, 3, 1, {"Y2", "10", "20", "30", "40", "50"});
        putColumn(book, 4, 1, {"X", "0.5", "1", "1.5", "2", "2.5"});
        putColumn(book, 5, 1, {"One", "a", "a", "a", "a", "a"});
        putColumn(book, 7, 1, {"Code", "*", "s1", "s2", "s1", "s2"});
        putColumn(book, 8, 1, {"None", "*", "*", "*", "*", "*"});
        // 10 comes first both by appearance and as text, so only an order by value puts 9 in
        // front.
        putColumn(book, 9, 1, {"Lot", "10", "10", "9", "9", "9"});
        std::vector<QString> many{"Many"};
        // 201 distinct levels are one more than the series limit of 200 and well over the 10
        // groups allowed in the grouped tests.
        for (int i = 1; i <= 201; ++i) many.push_back(QString("v%1").arg(i));
        putColumn(book, 6, 1, many);
        // Keeps the active cell clear of the data, which ends at row 202 and column 9.
        book.setActiveCell(300, 20);
    }
    // Drops the messages, prompts and unused steps of the previous selection, so the counts
    // checked afterwards belong to the new one alone.
    void script(std::vector<ScriptedSelection> steps) {
        messages->ClearShown();
        selectionScript().prompts.clear();
        selectionScript().steps.assign(steps.begin(), steps.end());
    }
    std::vector<QString> shown() {
        std::vector<QString> out;
        for (const auto& m : messages->Shown()) out.push_back(m.prompt);
        return out;
    }
};

}  // namespace

TEST_F(XYSelectionTest, SeriesWithReplicates) {
    // A reference, not a copy: it is bound before the selection runs and still shows the limits
    // written by it.
    const AxisScale& axis = analysisData().Bounds.Axis;
    SeriesXYData out;
    // The Y answer spans columns 2 to 3, which gives the two replicates.
    script({pick({cells(1, 1, 6)}), pick({cells(2, 1, 6, 3)}), pick({cells(4, 1, 6)})});
    ASSERT_TRUE(SelectSeriesXYData(out));
    EXPECT_EQ(selectionScript().prompts,
              (std::vector<QString>{"Select GROUP/SERIES IDENTIFIERS (Min 1: Max 10)",
                                    "Select DATA for Y (VERTICAL AXIS) REPLICATES (Min 1: Max 200)",
                                    "Select DATA for X (HORIZONTAL AXIS) (1 column)"}));
    EXPECT_EQ(out.seriesCount, 2);
    EXPECT_EQ(out.largestSeriesSize, 3);
    EXPECT_EQ(out.replicateCount, 2);
    // Each dimension is one larger than its count because index 0 is unused: 2 series, 3 rows and
    // 2 replicates give sizes 3, 4 and 3. The order of the indices is series, row, replicate.
    ASSERT_EQ(out.y.size(), 3u);
    ASSERT_EQ(out.y[1].size(), 4u);
    ASSERT_EQ(out.y[1][1].size(), 3u);
    EXPECT_EQ(out.y[1][1][1], 1);
    EXPECT_EQ(out.y[1][2][1], 2);
    EXPECT_EQ(out.y[1][3][1], 0);  // beyond the series: 0, not missing
    EXPECT_EQ(out.y[2][1][1], 3);
    EXPECT_EQ(out.y[2][2][1], M);  // a missing Y keeps its row
    EXPECT_EQ(out.y[2][3][2], 50);
    EXPECT_EQ(out.x[1][3], 0);
    EXPECT_EQ(out.x[2][1], 1.5);
    ASSERT_EQ(out.series.size(), 3u);
    EXPECT_EQ(out.series[1].Title, "Series_s1");
    EXPECT_EQ(out.series[2].Title, "Series_s2");
    EXPECT_EQ(out.series[1].N, 2);
    EXPECT_EQ(out.series[2].N, 3);
    // The series summary is taken over X: 0.5 + 1 = 1.5 for s1, and 1.5 + 2 + 2.5 = 6 for s2.
    EXPECT_DOUBLE_EQ(out.series[1].Sum, 1.5);
    EXPECT_DOUBLE_EQ(out.series[2].Sum, 6);
    EXPECT_EQ(out.xTitle, "X");
    // The Y limits span both replicate columns: the 1 comes from Y1 and the 50 from Y2.
    EXPECT_EQ(axis.YDataMin, 1);
    EXPECT_EQ(axis.YDataMax, 50);
    EXPECT_EQ(axis.XDataMin, 0.5);
    EXPECT_EQ(axis.XDataMax, 2.5);

    // A missing code in row 1: the rows still count in n; each series row is counted once.
    script({pick({cells(7, 1, 6)}), pick({cells(3, 1, 6)}), pick({cells(4, 1, 6)})});
    ASSERT_TRUE(SelectSeriesXYData(out));
    EXPECT_EQ(out.seriesCount, 2);
    EXPECT_EQ(out.largestSeriesSize, 2);
    // With the first row left out, s1 takes the second and fourth values of Y2, 20 and 40, and s2
    // takes the third and fifth.
    EXPECT_EQ(out.y[1][1][1], 20);
    EXPECT_EQ(out.y[1][2][1], 40);
    EXPECT_EQ(out.x[2][2], 2.5);

    // Series counts outside 2..200: the message, then the identifier prompt again.
    struct Case {
        int32_t column, rows;
        QString message;
    };
    const Case cases[] = {
        {5, 6, "Error: you must select 2 columns or more but you selected 1."},
        {6, 202, "Error: you must select 200 columns or fewer but you selected 201."}};
    for (const Case& c : cases) {
        // The Cancel answers the repeated identifier prompt. Without it the selection would have
        // no scripted way out; with it the call returns false after exactly two prompts.
        script({pick({cells(c.column, 1, c.rows)}), pick({}, Action::Cancel)});
        EXPECT_FALSE(SelectSeriesXYData(out));
        EXPECT_EQ(shown(), std::vector<QString>{c.message});
        EXPECT_EQ(messages->Shown()[0].caption, "Korvane Data Selection");
        EXPECT_EQ(selectionScript().prompts.size(), 2u);
    }
}

TEST_F(XYSelectionTest, GroupedXY) {
    const AxisScale& axis = analysisData().Bounds.Axis;
    GroupedXYData out;
    script({pick({cells(1, 1, 6)}), pick({cells(3, 1, 6)}), pick({cells(4, 1, 6)})});
    ASSERT_TRUE(SelectGroupedXYData(10, "", "", out));
    EXPECT_EQ(selectionScript().prompts,
              (std::vector<QString>{"Select GROUP/SERIES IDENTIFIERS (Min 1: Max 10)",
                                    "Select DATA for Y (VERTICAL AXIS) (1 column)",
                                    "Select DATA for X (HORIZONTAL AXIS) (1 column)"}));
    EXPECT_EQ(out.groupCount, 2);
    ASSERT_EQ(out.y.size(), 2u);
    // Element 0 is M, and s1 with two rows is filled up with M to the three rows of s2.
    EXPECT_EQ(out.y[0], (std::vector<double>{M, 10, 20, M}));
    EXPECT_EQ(out.y[1], (std::vector<double>{M, 30, 40, 50}));
    EXPECT_EQ(out.x[0], (std::vector<double>{M, 0.5, 1, M}));
    EXPECT_EQ(out.groups[0].Title, "Series_s1");
    EXPECT_EQ(out.groups[1].N, 3);
    // Here the summary is taken over Y, 30 + 40 + 50 = 120, unlike the series form, which sums X.
    EXPECT_DOUBLE_EQ(out.groups[1].Sum, 120);
    EXPECT_EQ(out.yTitle, "Y2");
    EXPECT_EQ(out.xTitle, "X");
    EXPECT_EQ(axis.YDataMin, 10);
    EXPECT_EQ(axis.YDataMax, 50);
    EXPECT_EQ(axis.XDataMin, 0.5);
    EXPECT_EQ(axis.XDataMax, 2.5);

    // One group: its title is the identifier title alone; the caller's prompt texts are used.
    script({pick({cells(5, 1, 6)}), pick({cells(2, 1, 6)}), pick({cells(4, 1, 6)})});
    ASSERT_TRUE(SelectGroupedXYData(10, "for RESPONSE", "for DOSE", out));
    EXPECT_EQ(selectionScript().prompts[1], "Select DATA for RESPONSE (1 column)");
    EXPECT_EQ(selectionScript().prompts[2], "Select DATA for DOSE (1 column)");
    EXPECT_EQ(out.groups[0].Title, "One");
    EXPECT_EQ(out.y[0], (std::vector<double>{M, 1, 2, 3, M, 5}));
    // N counts the rows of the group, so the row with the missing Y is included.
    EXPECT_EQ(out.groups[0].N, 5);

    struct Case {
        int32_t column, rows;
        QString message;
    };
    // One case above the limit of 10 and one below the minimum of 1: column 8 holds only missing
    // codes, which make no level.
    const Case cases[] = {
        {6, 202,
         "Error: the identifier \"Many\" has 201 levels, and the analysis takes 10 groups or "
         "fewer: select an identifier with 10 levels or fewer."},
        {8, 6,
         "Error: the identifier \"None\" has 0 levels, and the analysis needs 1 group or more: "
         "select an identifier with 1 level or more."}};
    for (const Case& c : cases) {
        script({pick({cells(c.column, 1, c.rows)}), pick({}, Action::Cancel)});
        EXPECT_FALSE(SelectGroupedXYData(10, "", "", out));
        EXPECT_EQ(shown(), std::vector<QString>{c.message});
        EXPECT_EQ(selectionScript().prompts.size(), 2u);
    }
}

// Numeric identifiers take their groups and series in the order of their values (9 before 10),
// as every selection by identifier does.
TEST_F(XYSelectionTest, NumericIdentifiersInTheOrderOfTheirValues) {
    GroupedXYData grouped;
    script({pick({cells(9, 1, 6)}), pick({cells(3, 1, 6)}), pick({cells(4, 1, 6)})});
    ASSERT_TRUE(SelectGroupedXYData(10, "", "", grouped));
    ASSERT_EQ(grouped.groupCount, 2);
    EXPECT_EQ(grouped.groups[0].Title, "Lot_9");
    EXPECT_EQ(grouped.groups[1].Title, "Lot_10");
    // Lot 9 owns the last three rows, so its Y values are 30, 40 and 50 although lot 10 stands
    // first in the sheet.
    EXPECT_EQ(grouped.y[0], (std::vector<double>{M, 30, 40, 50}));
    EXPECT_EQ(grouped.x[1], (std::vector<double>{M, 0.5, 1, M}));

    SeriesXYData series;
    script({pick({cells(9, 1, 6)}), pick({cells(3, 1, 6)}), pick({cells(4, 1, 6)})});
    ASSERT_TRUE(SelectSeriesXYData(series));
    ASSERT_EQ(series.seriesCount, 2);
    EXPECT_EQ(series.series[1].Title, "Lot_9");
    EXPECT_EQ(series.series[2].Title, "Lot_10");
    EXPECT_EQ(series.y[1][1][1], 30);
    // Lot 10 is now series 2, and its second row has X = 1.
    EXPECT_EQ(series.x[2][2], 1);
}
