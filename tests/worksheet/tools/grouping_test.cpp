// grouping_test.cpp: Combine and Split from the Grouping submenu: the titles each writes for
// the other, the rows paired by worksheet row, and Undo.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/test_values.h"
#include "tests/worksheet/tools/data_tools_fixture.h"
#include "worksheet/tools/grouping_computation.h"

namespace korvane::worksheet::tools::testing {
namespace {

using korvane::testing::M;

TEST(StackColumns, SplitTitlesAreReadBack) {
    struct Case {
        std::vector<QString> titles;
        const char *idTitle, *dataTitle;
        std::vector<QString> ids;
    };
    const Case cases[] = {
        {{"Weight~Sex=M", "Weight~Sex=F"}, "Sex", "Weight", {"M", "F"}},
        {{"Weight~Sex=M", "Height~Sex=F"}, "Group ID", "Data", {"Weight~Sex=M", "Height~Sex=F"}},
        {{"a=b~c", "x~y=z"}, "Group ID", "Data", {"a=b~c", "x~y=z"}},
    };
    for (const Case& c : cases) {
        const StackedColumns s = StackColumns(c.titles, {{0, 1}, {0, 2}});
        EXPECT_EQ(s.idTitle, c.idTitle);
        EXPECT_EQ(s.dataTitle, c.dataTitle);
        EXPECT_EQ(s.ids, c.ids);
        EXPECT_EQ(s.values, (std::vector<double>{0, 1, 2}));
    }
}

TEST(SplitByGroup, GroupsInOrderAndTheMissingGroup) {
    const std::vector<SplitColumn> s =
        SplitByGroup(QStringLiteral("Sex"), {"F", "M", "* (missing)"}, {0, 1, 2, 1, M, 1},
                     {QStringLiteral("Height")}, {{0, 160, 180, 165, 170, M}});
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].title, "Height~Sex=F");
    EXPECT_EQ(s[0].values, (std::vector<double>{0, 160, 165, M}));
    EXPECT_EQ(s[1].values, (std::vector<double>{0, 180}));
    EXPECT_EQ(s[2].title, "Height~Sex=* (missing)");
    EXPECT_EQ(s[2].values, (std::vector<double>{0, 170}));
}

TEST_F(DataToolsTest, CombineThenSplitRoundTrip) {
    Book({{"Before", "1", "2", "3"}, {"After", "4", "*", "6", "7"}});
    const QStringList before = Snapshot();
    Select(1, 1, 5, 2);
    outputChooser->answers = {QStringLiteral("Book 1 Sheet1")};
    Trigger("M_Grp_2");
    EXPECT_EQ(ColumnEntries(3, 1, 8), (QStringList{"Group ID", "Before", "Before", "Before",
                                                   "After", "After", "After", "After"}));
    EXPECT_EQ(ColumnEntries(4, 1, 8), (QStringList{"Data", "1", "2", "3", "4", "*", "6", "7"}));
    Undo();
    EXPECT_EQ(Snapshot(), before);

    // Split: identifiers Sex in A, heights in B starting one row lower; paired by row.
    Book({{"Sex", "F", "M", "F", "F"}, {"Height", "", "180", "165", "170"}});
    const QStringList unsplit = Snapshot();
    Select(1, 1, 5, 1);
    Select(1, 2, 5, 2);
    messages->Queue(platform::dialogs::kResultOk);
    outputChooser->answers = {form_->Caption() + QStringLiteral(" Sheet1")};
    Trigger("M_Grp_3");
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, "Number of groups = 2");
    EXPECT_EQ(ColumnEntries(3, 1, 5), (QStringList{"Height~Sex=F", "*", "165", "170", ""}));
    EXPECT_EQ(ColumnEntries(4, 1, 3), (QStringList{"Height~Sex=M", "180", ""}));
    Undo();
    EXPECT_EQ(Snapshot(), unsplit);
}

// More groups than a sheet has columns are refused before the target is asked for: the
// message gives both counts and no sheet is made.
TEST_F(DataToolsTest, SplitOfMoreGroupsThanColumnsMakesNoSheet) {
    Book({{"Group"}, {"Value"}});
    platform::grid::Workbook& b = form_->book();
    for (int32_t r = 2; r <= 301; ++r) {
        b.setEntry(r, 1, QString::number(r - 1));
        b.setEntry(r, 2, QString::number(r));
    }
    const int sheets = b.sheetCount();
    ASSERT_GT(300, platform::grid::kMaxColumns);
    Select(1, 1, 301, 1);
    Select(1, 2, 301, 2);
    outputChooser->answers = {QStringLiteral("New Sheet in ") + form_->Caption()};
    Trigger("M_Grp_3");
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_TRUE(messages->Shown()[0].prompt.startsWith(
        QStringLiteral("Number of groups = 300: the split needs 300 columns, and a sheet has "
                       "256 columns.")))
        << messages->Shown()[0].prompt.toStdString();
    EXPECT_EQ(messages->Shown()[0].caption, QStringLiteral("Group Splitter"));
    EXPECT_EQ(outputChooser->answers.size(), 1u);  // never asked where to write
    EXPECT_EQ(b.sheetCount(), sheets);
    EXPECT_EQ(ColumnEntries(3, 1, 2), (QStringList{"", ""}));
}

// The title row alone, as Split leaves its columns selected, holds no rows to combine: the
// tool says so and writes nothing.
TEST_F(DataToolsTest, CombineRefusesASelectionWithoutDataRows) {
    Book({{"Height~Sex=F", "160", "165"}, {"Height~Sex=M", "180"}});
    const QStringList before = Snapshot();
    Select(1, 1, 1, 2);
    Trigger("M_Grp_2");
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              "Error: no data rows in the selection.\r\n\r\nSelect the columns with the data "
              "under their titles.");
    EXPECT_EQ(messages->Shown()[0].style,
              platform::dialogs::kExclamation | platform::dialogs::kHelpButton);
    EXPECT_TRUE(outputChooser->shown.empty());
    EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace korvane::worksheet::tools::testing
