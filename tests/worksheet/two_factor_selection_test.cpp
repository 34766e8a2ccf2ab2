// The two-factor selection: a treatments by blocks table, one row per block, refusing more
// than one observation per treatment and block.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/two_factor_selection.h"

#include "tests/support/test_values.h"
#include "worksheet/analysis_data.h"
#include "worksheet_fixture.h"

using namespace korvane::worksheet;
using namespace korvane::worksheet::testing;
using namespace korvane::platform;
using Action = ScriptedSelection::Action;

namespace {
using korvane::testing::M;
// Drives the two-factor selection with scripted cell picks and checks the treatments by blocks
// table it leaves in the shared analysis data. The picks are taken in the order treatment, block,
// data. A refusal shows a message and starts again at the treatment pick, so the cases with a bad
// pair append picks that are accepted, or a Cancel. As each call works on the same analysis data,
// the results are checked before the next case runs. The helper here builds the refusal text
// around the number of observations it reports.
QString oneObservation(const char* entered) {
    return QString(
               "Error: Two way ANOVA requires only one observation per block - you entered "
               "%1.\r\n\r\n"
               "Please use a repeated/replicate measures method or a regression model instead.")
        .arg(entered);
}
}  // namespace

TEST_F(WorksheetTest, SelectTwoFactorData) {
    // Row 1 of each column is its title, so a pick of rows 1 to 10 covers nine entries.
    grid::Workbook& book = newBook()->book();
    putColumn(book, 1, 1, {"Trt", "a", "b", "c", "a", "b", "c", "a", "b", "c"});
    putColumn(book, 2, 1, {"Block", "1", "1", "1", "2", "2", "2", "3", "3", "3"});
    putColumn(book, 3, 1, {"Y", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
    putColumn(book, 4, 1, {"Block", "1", "1", "1", "1", "1", "1", "2", "2", "2"});
    putColumn(book, 5, 1, {"Block", "1", "1", "1", "1", "2", "2", "2", "3", "3"});
    putColumn(book, 6, 1, {"Trt", "a", "b", "c", "a", "b", "a", "b", "c"});  // block 2 lacks c
    putColumn(book, 7, 1, {"Block", "1", "1", "1", "2", "2", "3", "3", "3"});
    // Read with the next column, a has blocks 1 to 3 and b has blocks 2 to 4, so neither treatment
    // fills all four blocks.
    putColumn(book, 8, 1, {"Trt", "a", "a", "a", "b", "b", "b"});
    putColumn(book, 9, 1, {"Block", "1", "2", "3", "2", "3", "4"});
    putColumn(book, 10, 1, {"Trt", "a", "b", "a", "b"});
    putColumn(book, 11, 1, {"Block", "1", "2", "1", "2"});  // a twice in block 1
    putColumn(book, 12, 1, {"Trt", "a", "a", "a", "a", "a", "a", "a", "a", "a"});
    putColumn(book, 13, 1, {"Trt", "a", "b", "c", "a", "b", "c", "a", "b", "a"});  // sizes 4, 3, 2
    // Sorted as text, "10" would come before "2"; by value the treatments are 1, 2, 10. Dose 1 has
    // the Y values 3, 6, 9 in blocks 3, 1, 2, which gives the row 6, 9, 3 once the blocks are in
    // order too.
    putColumn(book, 14, 1, {"Dose", "10", "2", "1", "10", "2", "1", "10", "2", "1"});
    putColumn(book, 15, 1, {"Block", "3", "3", "3", "1", "1", "1", "2", "2", "2"});
    book.setActiveCell(30, 30);

    struct Case {
        const char* name;
        std::vector<ScriptedSelection> steps;
        // -1 demands groups of equal size, 0 lets them differ: the same picks pass with 0 and are
        // refused with -1.
        int32_t equalSizes;
        QString analysisName;
        bool result;
        std::vector<QString> messages;
        std::vector<std::vector<double>> table;  // [treatment][block], rows 1..B
        std::vector<int32_t> n;
    };
    const std::vector<std::vector<double>> full{{1, 4, 7}, {2, 5, 8}, {3, 6, 9}};
    // Pairs the nine treatments with a block column of choice. With columns 4 and 5 the pair is
    // refused before any data pick is asked for.
    const auto good = [](int32_t col) {
        return std::vector<ScriptedSelection>{pick({cells(1, 1, 10)}), pick({cells(col, 1, 10)})};
    };
    // Both lists are taken by value, so the accepted picks can be appended to several cases
    // without being changed.
    auto then = [](std::vector<ScriptedSelection> a, std::vector<ScriptedSelection> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<ScriptedSelection> accepted = then(good(2), {pick({cells(3, 1, 10)})});
    // Six rows in a block over three treatments are reported as 6 / 3 = 2, and four rows as 4 / 3
    // = 1.33333333333333. The duplicate case has two rows per block and two treatments, a ratio of
    // 1, so it has to be caught by the repeated a in block 1. With the single treatment, both
    // messages belong to one pair of picks: three rows per block over one treatment give 3.
    const Case cases[] = {
        {"one observation per block", accepted, -1, "", true, {}, full, {3, 3, 3}},
        {"a block of six rows",
         then(good(4), accepted),
         -1,
         "",
         true,
         {oneObservation("2")},
         full,
         {3, 3, 3}},
        {"a block of four rows",
         then(good(5), accepted),
         0,
         "",
         true,
         {oneObservation("1.33333333333333")},
         full,
         {3, 3, 3}},
        {"a block lacking a treatment",
         {pick({cells(6, 1, 9)}), pick({cells(7, 1, 9)}), pick({cells(3, 1, 9)})},
         0,
         "",
         true,
         {},
         {{1, 4, 6}, {2, 5, 7}, {3, M, 8}},
         {3, 3, 2}},
        {"the same data with equal sizes",
         {pick({cells(6, 1, 9)}), pick({cells(7, 1, 9)}), pick({}, Action::Cancel)},
         -1,
         "",
         false,
         {"Error: all groups must be the same size."},
         {},
         {}},
        // Blocks 1..3 and 2..4: one row per block keeps the incomplete blocks.
        {"incomplete blocks kept",
         {pick({cells(8, 1, 7)}), pick({cells(9, 1, 7)}), pick({cells(3, 1, 7)})},
         0,
         "",
         true,
         {},
         {{1, 2, 3, M}, {M, 4, 5, 6}},
         {3, 3}},
        // A treatment twice in one block would lose a value.
        {"duplicate treatment and block",
         then({pick({cells(10, 1, 5)}), pick({cells(11, 1, 5)})}, accepted),
         0,
         "",
         true,
         {oneObservation("2")},
         full,
         {3, 3, 3}},
        {"one treatment where two are needed",
         then({pick({cells(12, 1, 10)}), pick({cells(2, 1, 10)})}, accepted),
         0,
         "",
         true,
         {"Error: the identifier \"Trt\" has 1 level, and the analysis needs 2 groups or more: "
          "select an identifier with 2 levels or more.",
          oneObservation("3")},
         full,
         {3, 3, 3}},
        // Numeric identifiers go by value (Dunnett's control is the first treatment).
        {"numeric treatments and blocks by value",
         {pick({cells(14, 1, 10)}), pick({cells(15, 1, 10)}), pick({cells(3, 1, 10)})},
         0,
         "",
         true,
         {},
         {{6, 9, 3}, {5, 8, 2}, {4, 7, 1}},
         {3, 3, 3}},
        {"unequal sizes, then equal ones",
         then({pick({cells(13, 1, 10)}), pick({cells(2, 1, 10)})}, accepted),
         -1,
         "",
         true,
         {"Error: all groups must be the same size."},
         full,
         {3, 3, 3}},
    };
    const AnalysisData& d = analysisData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages->ClearShown();
        selectionScript().prompts.clear();
        selectionScript().steps.assign(c.steps.begin(), c.steps.end());
        EXPECT_EQ(SelectTwoFactorData(2, 200, c.equalSizes, c.analysisName), c.result);
        // All picks must be used up, which shows that each refusal asked again from the right
        // point.
        EXPECT_TRUE(selectionScript().steps.empty());
        std::vector<QString> shown;
        for (const auto& m : messages->Shown()) shown.push_back(m.prompt);
        EXPECT_EQ(shown, c.messages);
        for (const auto& m : messages->Shown()) EXPECT_EQ(m.caption, "Korvane Data Selection");
        // A cancelled case has an empty expected table, so reading its first row below would be
        // out of range.
        if (!c.result) continue;
        const int32_t B = int32_t(c.table[0].size());
        ASSERT_EQ(d.DataMatrix.size(), c.table.size());
        EXPECT_EQ(d.Bounds.DataLastColumn, int32_t(c.table.size()) - 1);
        EXPECT_EQ(d.Bounds.DataMaxRows, B);
        // The smallest row count is also B, even where a treatment lacks a block, because the gap
        // is kept as a missing value in its row.
        EXPECT_EQ(d.Bounds.DataMinRows, B);
        for (size_t t = 0; t < c.table.size(); ++t) {
            ASSERT_EQ(d.DataMatrix[t].size(), size_t(B) + 1);
            // Observations start at index 1, and slot 0 holds the missing value.
            EXPECT_EQ(d.DataMatrix[t][0], M);
            for (int32_t b = 1; b <= B; ++b)
                EXPECT_EQ(d.DataMatrix[t][size_t(b)], c.table[t][size_t(b - 1)]) << t << " " << b;
            // N counts only the values present: the treatment with 3, M, 8 has three rows but an N
            // of 2.
            EXPECT_EQ(d.ColumnRecords[t].N, c.n[t]);
        }
    }
    // These read what the last case left, the accepted picks: the title joins data title,
    // treatment title and level, and the third treatment sums to 3 + 6 + 9 = 18.
    EXPECT_EQ(d.ColumnRecords[0].Title, "Y_Trt_a");
    EXPECT_DOUBLE_EQ(d.ColumnRecords[2].Sum, 18);

    // An analysis name is appended to the three prompts.
    selectionScript().prompts.clear();
    selectionScript().steps.assign(accepted.begin(), accepted.end());
    ASSERT_TRUE(SelectTwoFactorData(2, 200, 0, "FRIEDMAN"));
    EXPECT_EQ(selectionScript().prompts,
              (std::vector<QString>{"Select FACTOR (TREATMENT) IDENTIFIER for FRIEDMAN (1 column)",
                                    "Select FACTOR (BLOCK) IDENTIFIER for FRIEDMAN (1 column)",
                                    "Select DATA for FRIEDMAN (1 column)"}));
}
