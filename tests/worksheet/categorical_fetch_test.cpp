// The categorical fetch: the title-row decision and its question, coding in order of first
// appearance, aligned and combined variables, and reading each column's own range only.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/test_values.h"
#include "worksheet/analysis_data.h"
#include "worksheet/worksheet_fetch.h"
#include "worksheet_fixture.h"

using namespace korvane::worksheet;
using namespace korvane::worksheet::testing;
using namespace korvane::platform;

namespace {
using korvane::testing::M;
const QString kMiss = QStringLiteral("* (missing)");
}  // namespace

TEST_F(WorksheetTest, CategoricalFetch) {
    struct Column {
        QString title;
        int32_t firstRow;
        std::vector<double> codes;  // rows 1..N
        std::vector<QString> labels;
        std::vector<int32_t> counts;
    };
    struct Case {
        const char* name;
        int32_t mode;
        std::vector<std::pair<int32_t, std::vector<QString>>> sheet;  // column, entries from row 1
        std::vector<grid::CellRange> selection;
        std::vector<int32_t> answers;  // to the titles question; none means it is not asked
        bool result;
        std::vector<Column> columns;
        bool keepEveryRow = false;
    };
    using dialogs::kResultCancel;
    using dialogs::kResultNo;
    using dialogs::kResultYes;
    const std::vector<QString> scores{"First", "a", "", "b", "a", "b"};
    const std::vector<QString> seconds{"Second", "x", "y", "x"};
    const Case cases[] = {
        {"title without a question",
         3,
         {{1, {"Sex", "M", "F", "M"}}},
         {cells(1, 1, 4)},
         {},
         true,
         {{"Sex", 2, {1, 2, 1}, {"M", "F"}, {2, 1}}}},
        {"top text repeats: no title",
         3,
         {{1, {"A", "B", "A"}}},
         {cells(1, 1, 3)},
         {},
         true,
         {{"A", 1, {1, 2, 1}, {"A", "B"}, {2, 1}}}},
        {"short top: asked, Yes",
         3,
         {{2, {"ID", "x", "y"}}},
         {cells(2, 1, 3)},
         {kResultYes},
         true,
         {{"ID", 2, {1, 2}, {"x", "y"}, {1, 1}}}},
        {"short top: asked, No",
         3,
         {{2, {"ID", "x", "y"}}},
         {cells(2, 1, 3)},
         {kResultNo},
         true,
         {{"B", 1, {1, 2, 3}, {"ID", "x", "y"}, {1, 1, 1}}}},
        {"short top: asked, Cancel",
         3,
         {{2, {"ID", "x", "y"}}},
         {cells(2, 1, 3)},
         {kResultCancel},
         false,
         {}},
        {"letter case: one category",
         3,
         {{1, {"Sex", "m", "F", "M"}}},
         {cells(1, 1, 4)},
         {},
         true,
         {{"Sex", 2, {1, 2, 1}, {"m", "F"}, {2, 1}}}},
        {"mode 4 aligns and labels missing",
         4,
         {{1, scores}, {2, seconds}},
         {cells(1, 1, 6, 2)},
         {},
         true,
         {{"First", 2, {1, M, 3, 1, 3}, {"a", kMiss, "b"}, {2, 1, 2}},
          {"Second", 2, {1, 2, 1, M, M}, {"x", "y", kMiss}, {2, 1, 2}}}},
        {"mode 3 drops empty cells",
         3,
         {{1, scores}, {2, seconds}},
         {cells(1, 1, 6, 2)},
         {},
         true,
         {{"First", 2, {1, 2, 1, 2}, {"a", "b"}, {2, 2}},
          {"Second", 2, {1, 2, 1}, {"x", "y"}, {2, 1}}}},
        {"mode 3 keeping every row",
         3,
         {{1, scores}},
         {cells(1, 1, 6)},
         {},
         true,
         {{"First", 2, {1, M, 2, 1, 2}, {"a", "b"}, {2, 2}}},
         true},
        {"mode 5 combines and drops",
         5,
         {{1, {"Grp", "a", "a", "a", "b"}}, {2, {"Sub", "x", "y", "x", "*"}}},
         {cells(1, 1, 5, 2)},
         {},
         true,
         {{"Grp, Sub", 2, {1, 2, 1}, {"a, x", "a, y"}, {2, 1}}, {"", 2, {}, {}, {}}}},
        {"mode 5 over three columns",
         5,
         {{1, {"Grp", "a", "a"}}, {2, {"Sub", "x", "X"}}, {3, {"Arm", "1", "1"}}},
         {cells(1, 1, 3, 3)},
         {},
         true,
         {{"Grp, Sub, Arm", 2, {1, 1}, {"a, x, 1"}, {2}},
          {"", 2, {}, {}, {}},
          {"", 2, {}, {}, {}}}},
        {"mode 5 keeping every row",
         5,
         {{1, {"Grp", "a", "", "a", "b"}}, {2, {"Sub", "x", "y", "x", "*"}}},
         {cells(1, 1, 5, 2)},
         {},
         true,
         {{"Grp, Sub", 2, {1, M, 1, M}, {"a, x"}, {2}}, {"", 2, {}, {}, {}}},
         true},
        // Cells below a shorter range are not the column's: C4 and C5 stay out.
        {"own range only",
         3,
         {{1, {"Sex", "M", "F", "M"}}, {3, {"Grp", "x", "y", "z", "z"}}},
         {cells(1, 1, 4), cells(3, 1, 3)},
         {},
         true,
         {{"Sex", 2, {1, 2, 1}, {"M", "F"}, {2, 1}}, {"Grp", 2, {1, 2}, {"x", "y"}, {1, 1}}}},
    };
    grid::Workbook& book = newBook()->book();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        book.clearAll();
        for (const auto& [column, entries] : c.sheet) putColumn(book, column, 1, entries);
        book.setSelection(c.selection[0].row1, c.selection[0].column1, c.selection[0].row2,
                          c.selection[0].column2);
        for (size_t k = 1; k < c.selection.size(); ++k)
            book.addSelection(c.selection[k].row1, c.selection[k].column1, c.selection[k].row2,
                              c.selection[k].column2);
        messages->ClearShown();
        for (int32_t a : c.answers) messages->Queue(a);
        FetchOptions options;
        options.keepEveryRow = c.keepEveryRow;
        EXPECT_EQ(FetchWorksheetData(c.mode, 1, 3, "Select DATA", false, options), c.result);
        if (c.answers.empty()) {
            EXPECT_TRUE(messages->Shown().empty());
        } else {
            ASSERT_EQ(messages->Shown().size(), 1u);
            EXPECT_EQ(messages->Shown()[0].prompt,
                      "Does the top row of your selection contain titles?");
            EXPECT_EQ(messages->Shown()[0].caption, "Worksheet Categorical Data Selection");
            EXPECT_EQ(messages->Shown()[0].style, 16419);
        }
        if (!c.result) continue;
        const AnalysisData& d = analysisData();
        ASSERT_EQ(d.ColumnRecords.size(), c.columns.size());
        EXPECT_EQ(d.Bounds.DataLastColumn, int32_t(c.columns.size()) - 1);
        for (size_t k = 0; k < c.columns.size(); ++k) {
            SCOPED_TRACE(k);
            const Column& want = c.columns[k];
            const ColumnRecord& rec = d.ColumnRecords[k];
            EXPECT_EQ(rec.FirstRow, want.firstRow);
            if (c.mode == 5 && k > 0) continue;  // only record 0 carries the combined variable
            EXPECT_EQ(rec.Title, want.title);
            ASSERT_EQ(rec.N, int32_t(want.codes.size()));
            for (size_t i = 0; i < want.codes.size(); ++i)
                EXPECT_EQ(d.DataMatrix[k][i + 1], want.codes[i]) << i + 1;
            ASSERT_EQ(rec.CategoryCount, int32_t(want.labels.size()));
            for (size_t i = 0; i < want.labels.size(); ++i) {
                EXPECT_EQ(rec.CategoryLabels[i + 1], want.labels[i]);
                EXPECT_EQ(rec.CategoryCounts[i + 1], want.counts[i]);
            }
        }
    }
}

TEST_F(WorksheetTest, CategoricalFetchWithoutUsableText) {
    grid::Workbook& book = newBook()->book();
    putColumn(book, 1, 1, {"Group", "*", "", "*"});
    book.setNumber(4, 2, 1);
    book.setSelection(1, 1, 4, 1);
    ASSERT_TRUE(FetchWorksheetData(3, 1, 1, "Select DATA", false));
    const ColumnRecord& rec = analysisData().ColumnRecords[0];
    EXPECT_EQ(rec.CategoryCount, 0);
    EXPECT_EQ(rec.N, 0);
    EXPECT_EQ(analysisData().Bounds.DataMinRows, 0);
}
