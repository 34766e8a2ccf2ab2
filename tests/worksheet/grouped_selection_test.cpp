// Selections by group identifier: one data column split into groups, with weights, and the
// group by sub-group cube; identifier and data rows stay paired by worksheet row.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/grouped_selection.h"

#include "tests/support/test_values.h"
#include "worksheet/analysis_data.h"
#include "worksheet/group_order.h"
#include "worksheet_fixture.h"

using namespace korvane::worksheet;
using namespace korvane::worksheet::testing;
using namespace korvane::platform;
using Action = ScriptedSelection::Action;

namespace {

using korvane::testing::M;
// A column of numbers of another length: no text to speak of.
const QString kLengthError5 = "Error: all columns selected must be 5 rows long.";

// Answers the selection prompts from a script and checks how one data column is split by
// identifier columns. A test queues its picks, calls the selection function, and then compares the
// messages, the recorded prompts and the groups left in the shared analysisData(). A refused pick
// brings a message and, in most such cases, another prompt, so those cases queue an extra pick. A
// Group is one expected column, which expectGroups compares with the stored one. The ordering of
// groups by value is tested apart, on plain vectors without a worksheet.
struct Group {
    QString title;
    std::vector<double> values;  // rows 1..N
};

// Compares the stored groups with the expected ones, padding included. With maxRows 3, a group of
// 55 and 50 must be stored as {M, 55, 50, M}: row 0 is unused and the rows past N are missing. A
// failed ASSERT leaves this helper only, and the calling test goes on.
void expectGroups(const std::vector<Group>& groups, int32_t maxRows, int32_t minRows) {
    const AnalysisData& d = analysisData();
    ASSERT_EQ(d.ColumnRecords.size(), groups.size());
    EXPECT_EQ(d.Bounds.DataLastColumn, int32_t(groups.size()) - 1);
    EXPECT_EQ(d.Bounds.DataMaxRows, maxRows);
    EXPECT_EQ(d.Bounds.DataMinRows, minRows);
    for (size_t g = 0; g < groups.size(); ++g) {
        const ColumnRecord& rec = d.ColumnRecords[g];
        EXPECT_EQ(rec.Title, groups[g].title);
        ASSERT_EQ(rec.N, int32_t(groups[g].values.size())) << g;
        // Each column is as long as the largest group needs, plus the unused row 0, whatever its
        // own N is.
        ASSERT_EQ(d.DataMatrix[g].size(), size_t(maxRows) + 1);
        double sum = 0;
        for (int32_t i = 0; i <= maxRows; ++i) {
            const double want = i >= 1 && i <= rec.N ? groups[g].values[size_t(i - 1)] : M;
            EXPECT_EQ(d.DataMatrix[g][size_t(i)], want) << g << " row " << i;
            // M is an ordinary number that can be compared with ==, so it has to be kept out of
            // the sum explicitly; N still counts its row.
            if (i >= 1 && i <= rec.N && want != M) sum += want;
        }
        EXPECT_DOUBLE_EQ(rec.Sum, sum);
    }
}

// Supplies a sheet with titles in row 1 and data from row 2. The columns have five data rows,
// except column 8, which has four, so that a selection of another length can be offered.
class GroupedSelectionTest : public WorksheetTest {
protected:
    void SetUp() override {
        // GoogleTest calls only this override, so the base class is set up from here.
        WorksheetTest::SetUp();
        grid::Workbook& book = newBook()->book();
        putColumn(book, 1, 1, {"Sex", "M", "F", "M", "F", "M"});
        putColumn(book, 2, 1, {"Weight", "60", "55", "70", "50", "65"});
        putColumn(book, 3, 1, {"Age group", "young", "young", "old", "old", "young"});
        // The same weights with row 4 blank. That row belongs to group M of column 1, so the gap
        // falls in the middle of {60, 70, 65}.
        putColumn(book, 4, 1, {"Weight", "60", "55", "", "50", "65"});
        putColumn(book, 5, 1, {"Kind", "x", "x", "x", "x", "x"});
        putColumn(book, 6, 1, {"Three", "a", "b", "c", "a", "b"});
        // Five rows split 3 to 2 here, while the four rows of the next column split 2 to 2, which
        // is what the equal size case needs.
        putColumn(book, 7, 1, {"Pair", "p", "q", "p", "q", "p"});
        putColumn(book, 8, 1, {"Even", "p", "q", "p", "q"});
        // Rows 3 and 6 have no usable identifier, so just rows 2, 4 and 5 reach a group.
        putColumn(book, 9, 1, {"Gap", "M", "", "F", "M", "*"});
        putColumn(book, 10, 1, {"Tail", "60", "55", "70", "50", ""});
        // The order met is 10, 2, 1 and sorting as text would give 1, 10, 2, so the expected 1, 2,
        // 10 can come only from comparing values.
        putColumn(book, 16, 1, {"Dose", "10", "2", "1", "2", "10"});
        book.setActiveCell(20, 20);
    }
};

}  // namespace

TEST_F(GroupedSelectionTest, SelectGroupedData) {
    struct Case {
        const char* name;
        // The answers to the prompts in turn. A wrong number of levels or unequal sizes bring back
        // the identifier prompt, while data of the wrong length bring back the data prompt and
        // keep the identifier.
        std::vector<ScriptedSelection> steps;
        // Mode 2 keeps a missing value on its row as M and mode 1 leaves it out. An equalSizes of
        // 0 accepts groups of different sizes, and -1 refuses them.
        int32_t mode, minGroups, maxGroups, equalSizes;
        QString purpose;
        bool result;
        std::vector<QString> messages;
        std::vector<QString> prompts;  // empty: not checked
        // A title joins the data title, the identifier title and the group's text, as in
        // "Weight_Sex_M". Two identifier columns have both their titles and their texts joined by
        // commas. A single group keeps the plain data title.
        std::vector<Group> groups;
        // These count a group's rows before mode 1 leaves any out: group M then stores just 60 and
        // 65, yet maxRows stays 3.
        int32_t maxRows, minRows;
    };
    const Case cases[] = {
        {"two groups, rows in place",
         {pick({cells(1, 1, 6)}), pick({cells(2, 1, 6)})},
         2,
         1,
         20,
         0,
         "",
         true,
         {},
         {"Select GROUP IDENTIFIERS (Min 1: Max 20)", "Select DATA (1 column)"},
         {{"Weight_Sex_M", {60, 70, 65}}, {"Weight_Sex_F", {55, 50}}},
         3,
         2},
        {"missing value kept in place",
         {pick({cells(1, 1, 6)}), pick({cells(4, 1, 6)})},
         2,
         1,
         20,
         0,
         "",
         true,
         {},
         {},
         {{"Weight_Sex_M", {60, M, 65}}, {"Weight_Sex_F", {55, 50}}},
         3,
         2},
        {"missing value left out",
         {pick({cells(1, 1, 6)}), pick({cells(4, 1, 6)})},
         1,
         1,
         20,
         0,
         "",
         true,
         {},
         {},
         {{"Weight_Sex_M", {60, 65}}, {"Weight_Sex_F", {55, 50}}},
         3,
         2},
        {"two identifier columns",
         {pick({cells(1, 1, 6), cells(3, 1, 6)}), pick({cells(2, 1, 6)})},
         2,
         1,
         20,
         0,
         "",
         true,
         {},
         {},
         {{"Weight_Sex, Age group_M, young", {60, 65}},
          {"Weight_Sex, Age group_F, young", {55}},
          {"Weight_Sex, Age group_M, old", {70}},
          {"Weight_Sex, Age group_F, old", {50}}},
         2,
         1},
        {"one group",
         {pick({cells(5, 1, 6)}), pick({cells(2, 1, 6)})},
         2,
         1,
         20,
         0,
         "",
         true,
         {},
         {},
         {{"Weight", {60, 55, 70, 50, 65}}},
         5,
         5},
        // A trend or a control group depends on the order: numbers go by value, so "2" comes
        // before "10", while the text groups above keep the order they are met in.
        {"numeric groups in the order of their values",
         {pick({cells(16, 1, 6)}), pick({cells(2, 1, 6)})},
         2,
         1,
         20,
         0,
         "",
         true,
         {},
         {},
         {{"Weight_Dose_1", {70}}, {"Weight_Dose_2", {55, 50}}, {"Weight_Dose_10", {60, 65}}},
         2,
         1},
        {"three groups where two are needed",
         {pick({cells(6, 1, 6)}), pick({cells(1, 1, 6)}), pick({cells(2, 1, 6)})},
         2,
         2,
         2,
         0,
         "",
         true,
         {"Error: the identifier \"Three\" has 3 levels, and the analysis compares 2 groups: "
          "select an identifier with 2 levels."},
         {},
         {{"Weight_Sex_M", {60, 70, 65}}, {"Weight_Sex_F", {55, 50}}},
         3,
         2},
        {"unequal sizes, then equal ones",
         {pick({cells(7, 1, 6)}), pick({cells(8, 1, 5)}), pick({cells(2, 1, 5)})},
         2,
         1,
         20,
         -1,
         "",
         true,
         {"Error: all groups must be the same size."},
         {},
         {{"Weight_Even_p", {60, 70}}, {"Weight_Even_q", {55, 50}}},
         2,
         2},
        {"purpose in the prompts",
         {pick({cells(1, 1, 6)}), pick({cells(2, 1, 6)})},
         2,
         1,
         20,
         0,
         "FREQUENCY ANALYSIS",
         true,
         {},
         {"Select GROUP IDENTIFIERS for FREQUENCY ANALYSIS (Min 1: Max 20)",
          "Select DATA for FREQUENCY ANALYSIS (1 column)"},
         {{"Weight_Sex_M", {60, 70, 65}}, {"Weight_Sex_F", {55, 50}}},
         3,
         2},
        {"cancel at the data prompt",
         {pick({cells(1, 1, 6)}), pick({}, Action::Cancel)},
         2,
         1,
         20,
         0,
         "",
         false,
         {},
         {"Select GROUP IDENTIFIERS (Min 1: Max 20)", "Select DATA (1 column)"},
         {},
         0,
         0},
        {"grouping switched at the identifier prompt",
         {pick({}, Action::SwitchGrouping)},
         2,
         1,
         20,
         0,
         "",
         false,
         {},
         {"Select GROUP IDENTIFIERS (Min 1: Max 20)"},
         {},
         0,
         0},
        // A blank or "*" identifier is a missing code for its own row: later rows keep their data.
        {"blank identifiers keep the pairing",
         {pick({cells(9, 1, 6)}), pick({cells(2, 1, 6)})},
         2,
         1,
         20,
         0,
         "",
         true,
         {},
         {},
         {{"Weight_Gap_M", {60, 50}}, {"Weight_Gap_F", {70}}},
         2,
         1},
        // The data must cover the identifier rows; a trailing empty cell is a missing value.
        {"data rows must match",
         {pick({cells(1, 1, 6)}), pick({cells(2, 1, 5)}), pick({cells(10, 1, 6)})},
         2,
         1,
         20,
         0,
         "",
         true,
         {kLengthError5},
         {},
         {{"Tail_Sex_M", {60, 70, M}}, {"Tail_Sex_F", {55, 50}}},
         3,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages and prompts add up over calls, so both lists are emptied before each case.
        messages->ClearShown();
        selectionScript().prompts.clear();
        selectionScript().steps.assign(c.steps.begin(), c.steps.end());
        // These settings live outside the case. They are put back each time, so that the case
        // which switches the grouping cannot affect the ones after it.
        worksheetState().GroupingModeSwitched = false;
        host.SetUseGroupID(true);
        EXPECT_EQ(SelectGroupedData(c.mode, c.minGroups, c.maxGroups, c.equalSizes, c.purpose),
                  c.result);
        // A step left over would mean that a prompt the case expects never came, for example the
        // second one after a refused pick.
        EXPECT_TRUE(selectionScript().steps.empty());
        ASSERT_EQ(messages->Shown().size(), c.messages.size());
        for (size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(messages->Shown()[i].prompt, c.messages[i]);
            // The length message is left out of the caption check; its text alone is compared.
            if (i == 0 && c.messages[i] != kLengthError5) {
                EXPECT_EQ(messages->Shown()[i].caption, "Korvane Data Selection");
            }
        }
        if (!c.prompts.empty()) {
            EXPECT_EQ(selectionScript().prompts, c.prompts);
        }
        // A cancelled or switched selection has no groups to compare.
        if (c.result) expectGroups(c.groups, c.maxRows, c.minRows);
    }
}

TEST(GroupOrder, NumbersByValueAndTextAsGiven) {
    struct Case {
        const char* name;
        std::vector<QString> labels;  // from 1
        // Index 0 stays in place because labels start at 1. For the labels 10, 2, 1 the order {0,
        // 3, 2, 1} puts the third label first.
        std::vector<int32_t> order;
    };
    const Case cases[] = {
        {"by value, not as text", {"", "10", "2", "1"}, {0, 3, 2, 1}},
        {"signs, decimals, exponents and blanks", {"", " 1.5", "-3", "1E1"}, {0, 2, 1, 3}},
        {"equal values keep their order", {"", "2", "0", "2.0"}, {0, 2, 1, 3}},
        {"text as given", {"", "b", "a", "c"}, {0, 1, 2, 3}},
        {"one text label keeps the order given", {"", "2", "2+", "1"}, {0, 1, 2, 3}},
        {"no groups", {""}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One label that is not a number, such as "2+", leaves the whole list as given, since
        // numbers and text have no common order. Blanks around a number and exponents are read, so
        // "1E1" sorts as 10.
        EXPECT_EQ(GroupOrderByValue(c.labels), c.order);
    }
    // The categories of a fetch follow: labels and counts move, the row codes are renumbered.
    std::vector<QString> labels{"", "0", "2", "1"};
    std::vector<int32_t> counts{0, 2, 1, 3};
    // The label "1" moves from place 3 to place 2 and "2" from 2 to 3, so codes 3 and 2 change
    // places. Index 0 and the missing code M are not categories and must stay as they are.
    std::vector<double> codes{0, 1, 2, 3, M, 3, 1, 3};
    OrderCategoriesByValue(labels, counts, codes);
    EXPECT_EQ(labels, (std::vector<QString>{"", "0", "1", "2"}));
    EXPECT_EQ(counts, (std::vector<int32_t>{0, 2, 3, 1}));
    EXPECT_EQ(codes, (std::vector<double>{0, 1, 3, 2, M, 2, 1, 2}));
}

TEST_F(GroupedSelectionTest, SelectWeightedGroupedData) {
    grid::Workbook& book = workbookTable().currentWorkbook()->book();
    // Columns 11 to 15 lie beside those of the fixture. The last three are alternative weights for
    // the same data, and a case picks one of them.
    putColumn(book, 11, 1, {"Id", "A", "B", "A", "B"});
    putColumn(book, 12, 1, {"Data", "10", "20", "30", "40"});
    putColumn(book, 13, 1, {"W", "1", "2", "3", "2"});
    putColumn(book, 14, 1, {"W", "1", "2", "", "2"});
    putColumn(book, 15, 1, {"W", "0", "0", "0", "0"});
    struct Case {
        const char* name;
        int32_t mode;
        int32_t weightsColumn;
        std::vector<Group> groups;
        std::vector<std::vector<double>> weights;
        // The number of weighted rows over the sum of their weights: four rows with 1 + 2 + 3 + 2
        // = 8 give 0.5. A sum of 0 gives a scale of 0 instead of a division by it.
        double scale;
    };
    const Case cases[] = {
        {"weights kept with their values",
         2,
         13,
         {{"Data_Id_A", {10, 30}}, {"Data_Id_B", {20, 40}}},
         {{1, 3}, {2, 2}},
         4.0 / 8.0},
        // The scale counts the rows stored with a weight: 3 rows over a total of 5.
        {"missing weight stored",
         2,
         14,
         {{"Data_Id_A", {10, 30}}, {"Data_Id_B", {20, 40}}},
         {{1, M}, {2, 2}},
         3.0 / 5.0},
        {"missing weight leaves the row out",
         1,
         14,
         {{"Data_Id_A", {10}}, {"Data_Id_B", {20, 40}}},
         {{1}, {2, 2}},
         3.0 / 5.0},
        {"weights adding to 0",
         2,
         15,
         {{"Data_Id_A", {10, 30}}, {"Data_Id_B", {20, 40}}},
         {{0, 0}, {0, 0}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectionScript().prompts.clear();
        selectionScript().steps = {pick({cells(11, 1, 5)}), pick({cells(12, 1, 5)}),
                                   pick({cells(c.weightsColumn, 1, 5)})};
        std::vector<std::vector<double>> weights;
        QString weightsTitle;
        // Starts at a value no case expects, so that the 0 for weights adding to 0 must have been
        // set by the call.
        double scale = -1;
        ASSERT_TRUE(SelectWeightedGroupedData(c.mode, 1, 200, 0, "", weights, weightsTitle, scale));
        // The call passes 200 as its third argument, yet the identifier prompt offers at most 10
        // columns.
        EXPECT_EQ(selectionScript().prompts,
                  (std::vector<QString>{"Select GROUP IDENTIFIERS (Min 1: Max 10)",
                                        "Select DATA (1 column)", "Select WEIGHTS (1 column)"}));
        // The bounds are 2 and 2 even where a missing weight drops a row and leaves group A with
        // one value.
        expectGroups(c.groups, 2, 2);
        EXPECT_EQ(weightsTitle, "W");
        EXPECT_DOUBLE_EQ(scale, c.scale);
        ASSERT_EQ(weights.size(), 2u);
        for (size_t g = 0; g < 2; ++g) {
            ASSERT_EQ(weights[g].size(), 3u);
            // Weights are laid out like the data: row 0 is unused and a shorter group is filled up
            // with M, so one row index serves both.
            EXPECT_EQ(weights[g][0], M);
            for (size_t i = 1; i <= 2; ++i)
                EXPECT_EQ(weights[g][i], i <= c.weights[g].size() ? c.weights[g][i - 1] : M)
                    << g << " " << i;
        }
    }

    // Eleven identifier columns: the selection step's message, and the prompt waits again.
    messages->ClearShown();
    // Columns 1 to 11 are refused and the prompt stays open; the false result comes from the
    // Cancel step that follows.
    selectionScript().steps = {pick({cells(1, 1, 6, 11)}), pick({}, Action::Cancel)};
    std::vector<std::vector<double>> weights;
    QString title;
    double scale = 0;
    EXPECT_FALSE(SelectWeightedGroupedData(2, 1, 200, 0, "", weights, title, scale));
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              "Error: you must select 10 columns or fewer but you selected 11.");
}

TEST_F(GroupedSelectionTest, SelectNestedGroupData) {
    grid::Workbook& book = workbookTable().currentWorkbook()->book();
    // The fixture's columns use the same column numbers, so they are removed first.
    book.clearAll();
    // Groups A and B, sub-groups 1 and 2 in each, two values per cell.
    putColumn(book, 1, 1, {"Treatment", "A", "A", "A", "A", "B", "B", "B", "B"});
    putColumn(book, 2, 1, {"Batch", "1", "1", "2", "2", "1", "1", "2", "2"});
    // The blank is in row 5, the second value of group A in batch 2.
    putColumn(book, 3, 1, {"Value", "1", "2", "3", "", "5", "6", "7", "8"});
    // Group B has batch 1 only here, which leaves its second cell of the cube without any rows.
    putColumn(book, 4, 1, {"Batch", "1", "1", "2", "2", "1", "1", "1", "1"});
    putColumn(book, 5, 1, {"Three", "a", "b", "c", "a", "b", "c", "a", "b"});
    // Three treatments by two repeats, four subjects each.
    std::vector<QString> trt{"Trt"}, rep{"Rep"}, y{"Y"};
    for (int t = 1; t <= 3; ++t)
        for (int r = 1; r <= 2; ++r)
            for (int s = 1; s <= 4; ++s) {
                trt.push_back(QString("T%1").arg(t));
                rep.push_back(QString("R%1").arg(r));
                // The value spells out its own place: 213 is treatment 2, repeat 1, subject 3, so
                // a value stored in the wrong cell shows at once.
                y.push_back(QString::number(t * 100 + r * 10 + s));
            }
    putColumn(book, 6, 1, trt);
    putColumn(book, 7, 1, rep);
    putColumn(book, 8, 1, y);
    book.setActiveCell(30, 30);

    struct Case {
        const char* name;
        std::vector<ScriptedSelection> steps;
        // Layout 1 stores the cube as group, sub-group, row, and layout 2 as row, group,
        // sub-group.
        int32_t maxGroups, layout;
        bool result;
        std::vector<QString> messages;
    };
    // A reference to the shared data, so the checks after each run see what that run has stored.
    const AnalysisData& d = analysisData();
    // Makes one scripted selection and checks its messages and prompts. What it leaves in the cube
    // is checked after each call, because the layouts differ.
    auto run = [&](const Case& c) {
        SCOPED_TRACE(c.name);
        messages->ClearShown();
        selectionScript().prompts.clear();
        selectionScript().steps.assign(c.steps.begin(), c.steps.end());
        int32_t equal = 0;
        // Passed in empty, it comes back with the default prompt; a text given by the caller is
        // kept, as the last test shows.
        QString subPrompt;
        EXPECT_EQ(SelectNestedGroupData(2, c.maxGroups, equal, subPrompt, c.layout), c.result);
        EXPECT_TRUE(selectionScript().steps.empty());
        ASSERT_EQ(messages->Shown().size(), c.messages.size());
        for (size_t i = 0; i < c.messages.size(); ++i)
            EXPECT_EQ(messages->Shown()[i].prompt, c.messages[i]);
        if (c.result) {
            EXPECT_EQ(subPrompt, "Select SUB-GROUP IDENTIFIER");
            // A refused pick adds a prompt, so there may be more than three, and the data prompt
            // is looked up from the end.
            ASSERT_GE(selectionScript().prompts.size(), 3u);
            EXPECT_EQ(selectionScript().prompts[0], "Select GROUP IDENTIFIER (1 column)");
            EXPECT_EQ(selectionScript().prompts[1], "Select SUB-GROUP IDENTIFIER (1 column)");
            EXPECT_EQ(selectionScript().prompts.back(), "Select DATA column (1 column)");
        }
    };

    run({"nested",
         {pick({cells(1, 1, 9)}), pick({cells(2, 1, 9)}), pick({cells(3, 1, 9)})},
         10,
         1,
         true,
         {}});
    EXPECT_EQ(d.GroupedDataCube.size0, 2);
    EXPECT_EQ(d.GroupedDataCube.size1, 2);
    EXPECT_EQ(d.GroupedDataCube.size2, 5);  // rows 0..M, M = 4
    EXPECT_EQ(d.GroupedDataCube.at(0, 1, 1), 3);
    EXPECT_EQ(d.GroupedDataCube.at(0, 1, 2), M);  // a missing value keeps its place
    EXPECT_EQ(d.GroupedDataCube.at(1, 0, 2), 6);
    EXPECT_EQ(d.GroupedDataCube.at(0, 0, 0), M);
    EXPECT_EQ(d.GroupedColumnRecords[0][1].N, 2);
    // N counts both rows of the cell, but the sum leaves the missing one out and is just the 3.
    EXPECT_EQ(d.GroupedColumnRecords[0][1].Sum, 3);
    EXPECT_EQ(d.GroupedColumnRecords[0][1].Title, "Treatment_A (Batch_2)");
    // The last sub-group in use within each group, counted from 0.
    EXPECT_EQ(d.GroupDataBounds[0].DataLastColumn, 1);
    EXPECT_EQ(d.GroupDataBounds[1].DataLastColumn, 1);
    // A group's rows over its sub-groups: 4 / 2 = 2.
    EXPECT_EQ(d.Bounds.CellRowCount, 2);
    EXPECT_EQ(d.Bounds.DataLastColumn, 1);
    EXPECT_EQ(d.Bounds.DataMaxRows, 4);
    EXPECT_EQ(d.Bounds.DataMinRows, 4);
    EXPECT_EQ(d.ColumnRecords.size(), 2u);

    run({"a group without a sub-group",
         {pick({cells(1, 1, 9)}), pick({cells(4, 1, 9)}), pick({cells(3, 1, 9)})},
         10,
         1,
         true,
         {}});
    // The empty cell still exists in the cube, with N = 0 and M on every row, while group B's own
    // last sub-group drops to 0.
    EXPECT_EQ(d.GroupedColumnRecords[1][1].N, 0);
    for (int32_t i = 0; i <= 4; ++i) EXPECT_EQ(d.GroupedDataCube.at(1, 1, i), M);
    EXPECT_EQ(d.GroupDataBounds[1].DataLastColumn, 0);

    run({"replicate layout",
         {pick({cells(6, 1, 25)}), pick({cells(7, 1, 25)}), pick({cells(8, 1, 25)})},
         10,
         2,
         true,
         {}});
    // The rows allow for the 8 of a whole treatment, although a cell holds four subjects.
    EXPECT_EQ(d.GroupedDataCube.size0, 9);  // rows 0..8
    EXPECT_EQ(d.GroupedDataCube.size1, 3);
    EXPECT_EQ(d.GroupedDataCube.size2, 3);  // sub-groups 0..2
    for (int t = 1; t <= 3; ++t)
        for (int r = 1; r <= 2; ++r)
            for (int s = 1; s <= 4; ++s)
                EXPECT_EQ(d.GroupedDataCube.at(s, t - 1, r), t * 100 + r * 10 + s);
    EXPECT_EQ(d.GroupedColumnRecords[0][0].N, 2);
    // The leading blank is part of the title.
    EXPECT_EQ(d.GroupedColumnRecords[0][0].Title, " Y (data), Trt (group), Rep (sub-group)");
    EXPECT_EQ(d.Bounds.CellRowCount, 4);
    EXPECT_EQ(d.Bounds.DataMaxRows, 8);

    // The pick is refused for its three levels and the call returns false; no further pick is
    // queued, unlike in the matching case of SelectGroupedData.
    run({"too many groups",
         {pick({cells(5, 1, 9)})},
         2,
         1,
         false,
         {"Error: the identifier \"Three\" has 3 levels, and the analysis compares 2 groups: "
          "select an identifier with 2 levels."}});
    // A sub-group column over other rows: the length message and the sub-group prompt again.
    run({"sub-group rows must match",
         {pick({cells(1, 1, 9)}), pick({cells(2, 1, 8)}), pick({cells(2, 1, 9)}),
          pick({cells(3, 1, 9)})},
         10,
         1,
         true,
         {"Error: all columns selected must be 8 rows long."}});
}

TEST_F(GroupedSelectionTest, CellRowCountRoundsHalfToEven) {
    grid::Workbook& book = workbookTable().currentWorkbook()->book();
    book.clearAll();
    // Both groups have five rows, so they pass as equal in size although their cells hold 3 and 2
    // rows, or 2 and 3.
    putColumn(book, 1, 1, {"Grp", "A", "A", "A", "A", "A", "B", "B", "B", "B", "B"});
    putColumn(book, 2, 1, {"Sub", "1", "1", "1", "2", "2", "1", "1", "2", "2", "2"});
    putColumn(book, 3, 1, {"Y", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    book.setActiveCell(30, 30);
    selectionScript().steps = {pick({cells(1, 1, 11)}), pick({cells(2, 1, 11)}),
                               pick({cells(3, 1, 11)})};
    // A value of -1 asks for groups of equal size.
    int32_t equal = -1;
    QString prompt = "Select REPEATS";
    ASSERT_TRUE(SelectNestedGroupData(2, 10, equal, prompt, 2));
    EXPECT_EQ(equal, 5);  // the caller's variable receives the size
    EXPECT_EQ(prompt, "Select REPEATS");
    // Rounding half up would give 3 here.
    EXPECT_EQ(analysisData().Bounds.CellRowCount, 2);  // 5 / 2 = 2.5 rounds to 2
}
