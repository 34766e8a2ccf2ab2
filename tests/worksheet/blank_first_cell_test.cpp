// A blank first data cell is a missing value in every kind of data selection, as a blank
// further down is: columns of one length, the padding of unequal ones, single columns, the
// selections by identifier, paired columns, the two-factor table and categorical columns.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/test_values.h"
#include "worksheet/analysis_data.h"
#include "worksheet/grouped_selection.h"
#include "worksheet/selection_checks.h"
#include "worksheet/two_factor_selection.h"
#include "worksheet/worksheet_fetch.h"
#include "worksheet_fixture.h"

using namespace korvane::worksheet;
using namespace korvane::worksheet::testing;
using namespace korvane::platform;

namespace {

using korvane::testing::M;

class BlankFirstCell : public WorksheetTest {
protected:
    void SetUp() override {
        WorksheetTest::SetUp();
        book_ = &newBook()->book();
        // Rows 2 to 6 hold the data; column B's first data cell is blank, column D's last.
        putColumn(*book_, 1, 1, {"r", "0", "1", "0", "1", "1"});
        putColumn(*book_, 2, 1, {"cond", "", "2.5", "3", "4", "6"});
        putColumn(*book_, 3, 1, {"Group", "", "a", "b", "a", "b"});
        putColumn(*book_, 4, 1, {"Block", "1", "1", "2", "2", "3"});
        putColumn(*book_, 5, 1, {"Trt", "a", "b", "a", "b", "a"});
        putColumn(*book_, 6, 1, {"", "", "x", "y", "x", "y"});  // no title, blank top cell
        book_->setActiveCell(20, 20);
    }
    static std::vector<double> Column(size_t k) {
        const AnalysisData& d = analysisData();
        const ColumnRecord& rec = d.ColumnRecords[k];
        return {d.DataMatrix[k].begin() + 1, d.DataMatrix[k].begin() + 1 + rec.N};
    }
    grid::Workbook* book_ = nullptr;
};

}  // namespace

TEST_F(BlankFirstCell, NumericSelectionsKeepItsRow) {
    struct Case {
        const char* name;
        std::function<bool()> select;
        std::vector<ScriptedSelection> steps;
        std::vector<std::vector<double>> columns;  // rows 1..N of each column
        std::vector<int32_t> firstRows;
    };
    const std::vector<double> r{0, 1, 0, 1, 1}, cond{M, 2.5, 3, 4, 6};
    const Case cases[] = {
        // The length check that refused it: "all columns selected must be 5 rows long".
        {"columns of a required length",
         [] { return CheckEqualColumns(5, 2, 2, 2, "Select DATA", false); },
         {pick({cells(1, 1, 6, 2)})},
         {r, cond},
         {2, 2}},
        {"columns of one length, no padding asked",
         [] { return CheckEqualColumns(0, 2, 2, 2, "Select DATA", false); },
         {pick({cells(1, 1, 6), cells(2, 1, 6)})},
         {r, cond},
         {2, 2}},
        {"a single column in place",
         [] { return FetchWorksheetData(2, 1, 1, "Select DATA", false); },
         {pick({cells(2, 1, 6)})},
         {cond},
         {2}},
        {"a single column selected below its title",
         [] { return FetchWorksheetData(2, 1, 1, "Select DATA", false); },
         {pick({cells(2, 2, 6)})},
         {cond},
         {2}},
        {"a packed column leaves every blank out",
         [] { return FetchWorksheetData(1, 1, 1, "Select DATA", false); },
         {pick({cells(2, 1, 6)})},
         {{2.5, 3, 4, 6}},
         {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages->ClearShown();
        CollapseSelectionToActiveCell();
        selectionScript().steps.assign(c.steps.begin(), c.steps.end());
        ASSERT_TRUE(c.select());
        EXPECT_TRUE(messages->Shown().empty()) << messages->Shown()[0].prompt.toStdString();
        const AnalysisData& d = analysisData();
        ASSERT_EQ(d.ColumnRecords.size(), c.columns.size());
        for (size_t k = 0; k < c.columns.size(); ++k) {
            EXPECT_EQ(Column(k), c.columns[k]) << k;
            EXPECT_EQ(d.ColumnRecords[k].FirstRow, c.firstRows[k]) << k;
        }
        EXPECT_EQ(d.ColumnRecords.back().Title, "cond");
        ReleaseAnalysisData();
    }
}

TEST_F(BlankFirstCell, GroupedSelectionsPairItsRow) {
    // Data with a blank first cell by an identifier: that row's value is missing in its group.
    selectionScript().steps = {pick({cells(5, 1, 6)}), pick({cells(2, 1, 6)})};
    ASSERT_TRUE(SelectGroupedData(0, 2, 2, 0, QString()));
    EXPECT_TRUE(messages->Shown().empty());
    EXPECT_EQ(Column(0), (std::vector<double>{M, 3, 6}));  // Trt a: rows 2, 4, 6
    EXPECT_EQ(Column(1), (std::vector<double>{2.5, 4}));   // Trt b: rows 3, 5
    ReleaseAnalysisData();

    // An identifier with a blank first cell: that row is in no group, the others keep theirs.
    selectionScript().steps = {pick({cells(3, 1, 6)}), pick({cells(1, 1, 6)})};
    ASSERT_TRUE(SelectGroupedData(0, 2, 2, 0, QString()));
    EXPECT_TRUE(messages->Shown().empty());
    EXPECT_EQ(Column(0), (std::vector<double>{1, 1}));  // a: rows 3, 5
    EXPECT_EQ(Column(1), (std::vector<double>{0, 1}));  // b: rows 4, 6
    ReleaseAnalysisData();

    // Paired columns by identifier rows: the blank first cell stays on the first row.
    IdentifierRows rows;
    selectionScript().steps = {pick({cells(4, 1, 6)}), pick({cells(1, 1, 6, 2)})};
    CollapseSelectionToActiveCell();
    ASSERT_TRUE(FetchIdentifierColumns(5, 1, 1, "Select GROUP IDENTIFIERS", rows));
    EXPECT_EQ(rows.firstRow, 2);
    EXPECT_EQ(rows.n, 5);
    CollapseSelectionToActiveCell();
    ASSERT_TRUE(FetchPairedColumns(rows, 2, 2, "Select DATA"));
    EXPECT_TRUE(messages->Shown().empty()) << messages->Shown()[0].prompt.toStdString();
    EXPECT_EQ(Column(0), (std::vector<double>{0, 1, 0, 1, 1}));
    EXPECT_EQ(Column(1), (std::vector<double>{M, 2.5, 3, 4, 6}));
    ReleaseAnalysisData();

    messages->ClearShown();
    // The two-factor table: the blank cell of treatment a in block 1 is a missing value.
    selectionScript().steps = {pick({cells(5, 1, 6)}), pick({cells(4, 1, 6)}),
                               pick({cells(2, 1, 6)})};
    ASSERT_TRUE(SelectTwoFactorData(2, 2, 0, QStringLiteral("Two way ANOVA")));
    EXPECT_TRUE(messages->Shown().empty()) << messages->Shown()[0].prompt.toStdString();
    const AnalysisData& d = analysisData();
    ASSERT_EQ(d.DataMatrix.size(), 2u);
    EXPECT_EQ(d.DataMatrix[0][1], M);  // a, block 1
    EXPECT_EQ(d.DataMatrix[1][1], 2.5);
    EXPECT_EQ(d.DataMatrix[0][3], 6);  // a, block 3
    ReleaseAnalysisData();
}

TEST_F(BlankFirstCell, CategoricalColumnsTakeABlankTopAsData) {
    // No title and a blank top cell: nothing to ask about titles, the blank is a missing code
    // on its row.
    for (const int32_t mode : {3, 4}) {
        SCOPED_TRACE(mode);
        messages->ClearShown();
        selectionScript().steps = {pick({cells(6, 2, 6)})};
        FetchOptions keep;
        keep.keepEveryRow = true;
        ASSERT_TRUE(FetchWorksheetData(mode, 1, 1, "Select GROUP", false, keep));
        EXPECT_TRUE(messages->Shown().empty()) << messages->Shown()[0].prompt.toStdString();
        const ColumnRecord& rec = analysisData().ColumnRecords[0];
        EXPECT_EQ(rec.FirstRow, 2);
        // Mode 4 counts the blank as the category "* (missing)", met first.
        const std::vector<double> codes =
            mode == 3 ? std::vector<double>{M, 1, 2, 1, 2} : std::vector<double>{M, 2, 3, 2, 3};
        EXPECT_EQ(Column(0), codes);
        ReleaseAnalysisData();
    }
}
