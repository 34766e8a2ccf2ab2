// meta_input_test.cpp: the study labels of a label column, the checks of the stratum table,
// and the row-paired count columns with their refusals.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/meta_input_computation.h"
#include "analyses/meta/meta_input_window.h"
#include "launch/standard_messages.h"
#include "tests/analyses/frame/analysis_test_support.h"

namespace korvane::analyses::meta {
namespace {

using analyses::testing::AnalysisTest;

// The label column is matched to k = 3 by its length once trailing blanks are dropped: 4 cells
// mean a title row to skip, 3 are used as they stand, and the other lengths tried here give
// defaults throughout, since a label could not be tied to its study.
TEST(StratumLabels, FromTheCellsOfALabelColumn) {
    const QString sixty(60, u'x');
    struct Case {
        const char* name;
        std::vector<QString> cells;
        std::vector<QString> labels;  // for k = 3
    };
    const Case cases[] = {
        {"title row skipped", {"Trial", "A", "B", "C"}, {"A", "B", "C"}},
        {"every row a label", {"A", "B", "C"}, {"A", "B", "C"}},
        {"empty cell gets the default", {"A", "", "C"}, {"A", "stratum 2", "C"}},
        {"trailing blanks ignored", {"A", " B ", "C", "", ""}, {"A", "B", "C"}},
        {"other length: defaults", {"A", "B"}, {"stratum 1", "stratum 2", "stratum 3"}},
        {"nothing selected", {}, {"stratum 1", "stratum 2", "stratum 3"}},
        {"long label cut to 50", {"A", sixty, "C"}, {"A", QString(50, u'x'), "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StratumLabelsFromCells(c.cells, 3), c.labels);
    }
}

// The inputs are group totals and events; the table holds the events in a and b and the remainders
// in c and d. 10 of 50 treated and 4 of 40 controls become a = 10, b = 4, c = 40, d = 36.
TEST(StratumTable, CellsAndRefusals) {
    struct Case {
        const char* name;
        double nT, eT, nC, eC;
        bool valid;
    };
    // Events equal to the total are allowed and leave an empty cell, 12 - 12 = 0. In the last row
    // -12 is not more than -10 and the remainder is -10 + 12 = 2, so comparing events with totals
    // would let it through; the sign has to be checked as well.
    const Case cases[] = {
        {"ordinary", 50, 10, 40, 4, true},
        {"all treated had the outcome", 12, 12, 10, 3, true},
        {"fractional counts", 10.5, 2.5, 9, 1, true},
        {"more events than treated", 5, 6, 10, 2, false},
        {"more events than controls", 5, 1, 2, 3, false},
        {"negative treated events", 5, -1, 10, 2, false},
        {"negative control total", 5, 1, -10, -12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        numeric::MetaStratumTable t;
        ASSERT_EQ(BuildStratumTable({c.nT}, {c.eT}, {c.nC}, {c.eC}, t), c.valid);
        if (!c.valid) continue;
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].a, c.eT);
        EXPECT_EQ(t[0].b, c.eC);
        EXPECT_EQ(t[0].c, c.nT - c.eT);
        EXPECT_EQ(t[0].d, c.nC - c.eC);
    }
}

class StratumSelectionRun : public AnalysisTest {};

TEST_F(StratumSelectionRun, ColumnsPairByRowAndBlanksAreRefused) {
    services::Settings().DefaultConfidence = 90;
    NewBook({{"nT", {"50", "100", "30"}},
             {"eT", {"10", "20", "4"}},
             {"nC", {"50", "98", "32"}},
             {"eC", {"15", "30", "9"}},
             {"Trial", {"A", "B", "C"}}});
    for (int32_t c = 1; c <= 5; ++c) Select(Columns({c}, 4));
    StratumSelection s;
    ASSERT_TRUE(SelectMetaStratumData(s));
    EXPECT_EQ(s.k, 3);
    EXPECT_DOUBLE_EQ(s.conf, 0.9);
    // A two-sided 90% interval leaves 5% in each tail, hence the 0.95 quantile.
    EXPECT_NEAR(s.z, 1.644853626951472, 1e-12);  // R: qnorm(0.95)
    EXPECT_TRUE(s.labelsSelected);
    EXPECT_EQ(s.labels, std::vector<QString>({"A", "B", "C"}));
    // Subjects without the outcome: 100 - 20 in the second study's treated group, then 32 - 9 in
    // the third study's controls.
    EXPECT_EQ(s.table[1].c, 80);
    EXPECT_EQ(s.table[2].d, 23);
    EXPECT_TRUE(MessagePrompts().empty());
    // The order of these prompts is the order in which a test must queue its columns.
    EXPECT_EQ(
        SelectionPrompts(),
        std::vector<QString>(
            {"Select TOTAL numbers of subjects in EXPERIMENTAL/TREATED groups (1 column)",
             "Select numbers of EXPERIMENTAL/TREATED subjects with DISEASE/OUTCOME (1 column)",
             "Select TOTAL numbers of subjects in CONTROL groups (1 column)",
             "Select numbers of CONTROL subjects with DISEASE/OUTCOME (1 column)",
             "Select stratum LABELS [cancel for default] (1 column)"}));

    // Cancelled labels: defaults, not selected.
    ActivateBook();
    for (int32_t c = 1; c <= 4; ++c) Select(Columns({c}, 4));
    CancelSelection();
    // s still holds the labels of the run above, so this also shows that a cancel replaces labels
    // and clears labelsSelected.
    ASSERT_TRUE(SelectMetaStratumData(s));
    EXPECT_FALSE(s.labelsSelected);
    EXPECT_EQ(s.labels[2], "stratum 3");

    // A blank inside a count column would shift the studies: refused, naming the study and its
    // cell (row 1 holds the title, so study 2 lies in row 3).
    NewBook({{"nT", {"50", "", "30"}}, {"eT", {"10", "20", "4"}}});
    // Only the first column is queued, so the refusal must come without the other columns being
    // supplied.
    Select(Columns({1}, 4));
    EXPECT_FALSE(SelectMetaStratumData(s));
    ASSERT_FALSE(MessagePrompts().empty());
    EXPECT_EQ(MessagePrompts().back(),
              "Error: invalid data input.\nStudy 2: the cell A3 is empty: each study needs a "
              "number in every selected column; type it, or select the studies without this "
              "one.");

    // An impossible count: refused before the labels are asked.
    NewBook({{"nT", {"5", "6"}}, {"eT", {"7", "1"}}, {"nC", {"5", "6"}}, {"eC", {"1", "1"}}});
    for (int32_t c = 1; c <= 4; ++c) Select(Columns({c}, 3));
    // Both lists grow through the whole test, so the checks below compare with their sizes at this
    // point.
    size_t before = MessagePrompts().size();
    size_t asked = SelectionPrompts().size();
    EXPECT_FALSE(SelectMetaStratumData(s));
    ASSERT_EQ(MessagePrompts().size(), before + 1);
    EXPECT_EQ(MessagePrompts().back(),
              "Error: invalid data input.\nStudy 1: the cell B2 holds \"7\" where the cell A2 "
              "holds \"5\": the treated subjects with the outcome can be no more than the "
              "treated subjects.");
    // The four new prompts are the count columns; a fifth would be the labels, pointless for data
    // already refused.
    EXPECT_EQ(SelectionPrompts().size(), asked + 4);

    // A study with no subjects in either group has nothing to pool.
    NewBook({{"nT", {"5", "0"}}, {"eT", {"2", "0"}}, {"nC", {"5", "0"}}, {"eC", {"1", "0"}}});
    // 0 events of 0 subjects passes the check of events against totals, so this study is caught by
    // its two group totals, A3 and C3, both being 0.
    for (int32_t c = 1; c <= 4; ++c) Select(Columns({c}, 3));
    before = MessagePrompts().size();
    asked = SelectionPrompts().size();
    EXPECT_FALSE(SelectMetaStratumData(s));
    ASSERT_EQ(MessagePrompts().size(), before + 1);
    EXPECT_EQ(MessagePrompts().back(),
              "Error: invalid data input.\nStudy 2: the cell A3 holds \"0\" and the cell C3 "
              "holds \"0\": a study needs subjects in the treated or the control group.");
    EXPECT_EQ(SelectionPrompts().size(), asked + 4);
}

}  // namespace
}  // namespace korvane::analyses::meta
