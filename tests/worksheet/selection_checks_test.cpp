// Checks on top of the fetch: equal column lengths with their messages, padding of unequal
// columns (never dropping a value), and equal group sizes.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/selection_checks.h"

#include "tests/support/test_values.h"
#include "worksheet/analysis_data.h"
#include "worksheet_fixture.h"

using namespace korvane::worksheet;
using namespace korvane::worksheet::testing;
using namespace korvane::platform;
using Action = ScriptedSelection::Action;

namespace {
using korvane::testing::M;

// Each value tells its column and place: column * 100 plus a count from 1, so the eighth value of
// column 2 is 208 whatever row the block starts on.
void numbers(grid::Workbook& book, int32_t column, int32_t firstRow, int32_t count) {
    for (int32_t i = 0; i < count; ++i) book.setNumber(firstRow + i, column, column * 100 + i + 1);
}
}  // namespace

// Runs every case on one sheet: columns 1 and 3 hold ten values and column 2 holds eight. Only the
// selection, the queued answers and the scripted steps change from case to case.
TEST_F(WorksheetTest, CheckEqualColumns) {
    const QString warning =
        "Warning: unequal length columns, if you select yes then\r\n"
        "the jagged ends of columns will be padded with missing data.";
    struct Case {
        const char* name;
        // With 0 the columns need only match each other, and a mismatch can be padded. With a
        // positive number every column must have that length, and a mismatch is refused without an
        // offer to pad.
        int32_t requiredRows, mode;
        std::vector<int32_t> answers;
        bool result;
        QString message;  // the first message shown
        int32_t style;
        int32_t waits;  // selections asked for after the message
    };
    const Case cases[] = {
        {"unequal, padded", 0, 2, {dialogs::kResultOk}, true, warning, 16433, 0},
        {"unequal, cancelled then a new selection",
         0,
         2,
         {dialogs::kResultCancel},
         true,
         warning,
         16433,
         1},
        // Numbers throughout: the length is all there is to say.
        {"twelve rows required, numeric",
         12,
         2,
         {},
         false,
         "Error: all columns selected must be 12 rows long.",
         16432,
         1},
        {"twelve rows required, categorical",
         12,
         4,
         {},
         false,
         "Error: all columns selected must be 12 rows long.",
         16432,
         1},
        {"ten rows required", 10, 1, {}, true, "", 0, 0},
    };
    grid::Workbook& book = newBook()->book();
    numbers(book, 1, 1, 10);
    numbers(book, 2, 1, 8);
    numbers(book, 3, 1, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages and prompts gather across cases, so both are cleared here; otherwise Shown()[0]
        // and the prompt count would belong to an earlier case.
        messages->ClearShown();
        selectionScript().prompts.clear();
        for (int32_t a : c.answers) messages->Queue(a);
        // Only the ten-row case selects columns 1 and 3, which match. The others pair ten rows of
        // column 1 with eight rows of column 2, so they start unequal.
        const bool same = c.requiredRows == 10;
        book.setActiveCell(1, 1);
        book.setSelection(1, 1, 10, 1);
        book.addSelection(1, same ? 3 : 2, same ? 10 : 8, same ? 3 : 2);
        // After a refusal the selection collapses and the next one is asked for.
        if (c.waits && c.result)
            selectionScript().steps.push_back(pick({cells(1, 1, 10), cells(3, 1, 10)}));
        EXPECT_EQ(CheckEqualColumns(c.requiredRows, c.mode, 2, 2, "Select DATA", false), c.result);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages->Shown().empty());
        } else {
            ASSERT_GE(messages->Shown().size(), 1u);
            EXPECT_EQ(messages->Shown()[0].prompt, c.message);
            EXPECT_EQ(messages->Shown()[0].style, c.style);
            EXPECT_EQ(messages->Shown()[0].caption, "Worksheet Data Selection");
        }
        // A selection that is accepted, padded or not, asks for nothing more, so a prompt is
        // recorded only when a message was followed by a new wait.
        EXPECT_EQ(int32_t(selectionScript().prompts.size()), c.waits);
        if (!c.result) continue;
        const AnalysisData& d = analysisData();
        // Both columns end at 10 by each accepted route: column 2 padded from 8 to 10, column 3
        // picked after the cancel, or columns 1 and 3 selected from the start.
        EXPECT_EQ(d.ColumnRecords[0].N, 10);
        EXPECT_EQ(d.ColumnRecords[1].N, 10);
        if (c.answers == std::vector<int32_t>{dialogs::kResultOk}) {
            // Columns of the matrix count from 0 and rows from 1, so [1][8] is the last real value
            // of sheet column 2, and rows 9 and 10 are the padding.
            EXPECT_EQ(d.DataMatrix[1][8], 208);
            EXPECT_EQ(d.DataMatrix[1][9], M);
            EXPECT_EQ(d.DataMatrix[1][10], M);
        }
    }
}

// Padding lines the columns up by worksheet row. A column that starts lower is moved down by the
// difference from the earliest first row, and the gaps above and below are filled with the missing
// value.
TEST(SelectionChecks, PadColumnsWithMissing) {
    struct Case {
        const char* name;
        int32_t firstRow2, n2;  // the second column; the first starts at row 2 with 10 values
        int32_t length;         // common N and DataMaxRows afterwards
        // This is firstRow2 - 2 + 1, as the first column starts at row 2: a start at row 4 gives
        // matrix row 3, and a start at row 8 gives row 7.
        int32_t movedTo;        // matrix row of the second column's first value
    };
    const Case cases[] = {
        {"fits", 4, 6, 10, 3},
        // Moved down by 6, its last value lands on row 12: the common length grows to keep it.
        {"would not fit", 8, 6, 12, 7},
        {"same start", 2, 6, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisData& d = analysisData();
        // Eleven entries are the unused element 0 plus ten rows. The case that ends at length 12
        // therefore passes only if the padding enlarges both columns.
        d.DataMatrix.assign(2, std::vector<double>(11, M));
        d.ColumnRecords.assign(2, ColumnRecord{});
        for (int i = 1; i <= 10; ++i) d.DataMatrix[0][size_t(i)] = i;
        for (int i = 1; i <= c.n2; ++i) d.DataMatrix[1][size_t(i)] = 100 + i;
        d.ColumnRecords[0].FirstRow = 2;
        d.ColumnRecords[0].N = 10;
        d.ColumnRecords[1].FirstRow = c.firstRow2;
        d.ColumnRecords[1].N = c.n2;
        d.Bounds = DataBoundsRecord{};
        // This is the index of the last column, not a count, so 1 means two columns.
        d.Bounds.DataLastColumn = 1;
        d.Bounds.DataMinRows = c.n2;
        d.Bounds.DataMaxRows = 10;
        PadColumnsWithMissing();
        EXPECT_EQ(d.Bounds.DataMaxRows, c.length);
        for (const ColumnRecord& rec : d.ColumnRecords) {
            EXPECT_EQ(rec.N, c.length);
            // Both columns now begin at row 2, the earlier start, because the padding above the
            // second column counts as part of it.
            EXPECT_EQ(rec.FirstRow, 2);
        }
        // These stop the test before the loop below could read past the end of a column that was
        // not enlarged.
        ASSERT_GE(d.DataMatrix[0].size(), size_t(c.length) + 1);
        ASSERT_GE(d.DataMatrix[1].size(), size_t(c.length) + 1);
        for (int32_t i = 1; i <= c.length; ++i) {
            const bool in = i >= c.movedTo && i < c.movedTo + c.n2;
            // For a start at row 8 the values 101 to 106 belong in rows 7 to 12 and rows 1 to 6
            // are missing. M must be an ordinary number here, since a NaN would never compare
            // equal.
            EXPECT_EQ(d.DataMatrix[1][size_t(i)], in ? 100 + i - c.movedTo + 1 : M) << i;
            EXPECT_EQ(d.DataMatrix[0][size_t(i)], i <= 10 ? double(i) : M) << i;
        }
    }
}

TEST_F(WorksheetTest, CheckEqualGroupSizes) {
    struct Case {
        // With -1 the size is taken from the groups and written back: {5, 5, 4} leaves 5 and fails
        // on the 4. With 0 unequal sizes pass, and a positive number is the size each group must
        // have.
        int32_t required;
        std::vector<int32_t> sizes;  // from index 1
        bool ok;
        int32_t requiredAfter;
    };
    const Case cases[] = {{-1, {5, 5, 4}, false, 5},
                          {-1, {3, 3}, true, 3},
                          {0, {5, 4}, true, 0},
                          {4, {4, 4, 4}, true, 4},
                          {4, {4, 5}, false, 4}};
    for (const Case& c : cases) {
        messages->ClearShown();
        // Element 0 is a filler because groups count from 1; the count passed below leaves it out.
        std::vector<int32_t> sizes{0};
        sizes.insert(sizes.end(), c.sizes.begin(), c.sizes.end());
        int32_t required = c.required;
        // Starts as true so that a false afterwards can only come from the check.
        bool ok = true;
        CheckEqualGroupSizes(required, sizes, int32_t(c.sizes.size()), ok,
                             "Korvane Data Selection");
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(required, c.requiredAfter);
        if (!c.ok) {
            ASSERT_EQ(messages->Shown().size(), 1u);
            EXPECT_EQ(messages->Shown()[0].prompt, "Error: all groups must be the same size.");
            EXPECT_EQ(messages->Shown()[0].style, 48);
            EXPECT_EQ(messages->Shown()[0].caption, "Korvane Data Selection");
        } else {
            EXPECT_TRUE(messages->Shown().empty());
        }
    }
}
