// The data-selection step: reading a selection, the wait ended by OK, Cancel, keys, a right
// click and the grouping switch, and the column-count messages.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/analysis_data.h"
#include "worksheet_fixture.h"

using namespace korvane::worksheet;
using namespace korvane::worksheet::testing;
using namespace korvane::platform;
using Action = ScriptedSelection::Action;

namespace {

// Gathers the output arguments of SelectDataDialog. The three vectors run in parallel, with one
// entry for each selected column.
struct Selection {
    std::vector<int32_t> columns, firstRows, rowCounts;
    int32_t count = 0, maxRows = 0;
    bool ok = false;
};

// Every call starts with empty vectors and zero counts, so a result cannot hold columns from an
// earlier selection in the same test.
Selection select(int32_t minColumns, int32_t maxColumns, const QString& prompt = "Select DATA",
                 bool grouping = false) {
    Selection s;
    s.ok = SelectDataDialog(s.columns, s.firstRows, s.rowCounts, s.count, s.maxRows, minColumns,
                            maxColumns, prompt, grouping);
    return s;
}

// Fills a solid block from A1, which also fixes the last used row. The tests that select beyond
// the data rely on that row to know where the selection is cut.
void fill(grid::Workbook& book, int32_t rows, int32_t columns) {
    for (int32_t r = 1; r <= rows; ++r)
        for (int32_t c = 1; c <= columns; ++c) book.setNumber(r, c, r * 10 + c);
}

}  // namespace

// No step is scripted: a selection whose column count already lies within the limits must be read
// without opening the wait, which the empty prompt list confirms.
TEST_F(WorksheetTest, SelectionThatFitsIsTakenAtOnce) {
    grid::Workbook& book = newBook()->book();
    fill(book, 25, 3);
    // The arguments are first row, first column, last row, last column. The second call adds
    // another area, so columns 1 and 3 are selected with column 2 left out.
    book.setSelection(1, 1, 10, 1);
    book.addSelection(1, 3, 10, 3);
    Selection s = select(1, 2);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.columns, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(s.firstRows, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(s.rowCounts, (std::vector<int32_t>{10, 10}));
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.maxRows, 10);
    EXPECT_TRUE(selectionScript().prompts.empty());

    // A selection reaching row 1000 ends at the last used row.
    book.setSelection(1, 2, 1000, 2);
    s = select(1, 1);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.rowCounts, (std::vector<int32_t>{25}));
    // A 10-row column plus a single cell drops the cell.
    book.setSelection(1, 1, 10, 1);
    // Two columns would also satisfy the limit of 1 to 2, so it is not the limit that removes cell
    // C3; only the column list below shows that it was dropped.
    book.addSelection(3, 3, 3, 3);
    s = select(1, 2);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.columns, (std::vector<int32_t>{1}));
}

// Each route gets the same two-column range, which fits the limits, so the result depends only on
// the action that ends the wait.
TEST_F(WorksheetTest, WaitEndsByEveryRoute) {
    WorksheetForm* form = newBook();
    fill(form->book(), 20, 4);
    form->book().setActiveCell(2, 2);
    struct Case {
        Action action;
        bool confirmed;
    };
    const Case cases[] = {{Action::Ok, true},
                          {Action::Enter, true},
                          {Action::RightClick, true},
                          {Action::Cancel, false},
                          {Action::Escape, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.action));
        // The step has to be queued before the call, because select returns only after the wait
        // has ended.
        selectionScript().steps.push_back({{grid::CellRange{1, 2, 20, 3}}, c.action});
        // Goes back to one cell for each round. A two-column range still selected from the round
        // before would be taken at once, and the scripted step would stay unused.
        form->book().setActiveCell(2, 2);
        Selection s = select(2, 2);
        EXPECT_EQ(s.ok, c.confirmed);
        if (c.confirmed) {
            EXPECT_EQ(s.columns, (std::vector<int32_t>{2, 3}));
        }
        // The panel must be hidden and the window tag cleared after confirming and cancelling
        // alike, or the next command would start in the state of a wait.
        EXPECT_FALSE(worksheetHost().Panel().isVisible());
        EXPECT_TRUE(worksheetState().MainWindowTag.isEmpty());
    }
    // A single cell always waits, with the panel text for the column count.
    ASSERT_EQ(selectionScript().prompts.size(), 5u);
    EXPECT_EQ(selectionScript().prompts[0], "Select DATA (2 columns)");
    // The interface is disabled for the wait and enabled again.
    ASSERT_GE(host.uiEnabled.size(), 2u);
    EXPECT_FALSE(host.uiEnabled[0]);
    EXPECT_TRUE(host.uiEnabled[1]);
}

// Covers the wording for the column limits both through the dialog and by calling CheckColumnCount
// directly.
TEST_F(WorksheetTest, PromptsAndMessagesForTheColumnCount) {
    WorksheetForm* form = newBook();
    fill(form->book(), 10, 5);
    SelectionPanel& panel = worksheetHost().Panel();
    // Three columns for an analysis that takes 1 or 2: a message, then the wait.
    form->book().setSelection(1, 1, 10, 3);
    // The three selected columns are refused first; this step then answers the wait with column 1
    // alone, which is within the limits.
    selectionScript().steps.push_back({{grid::CellRange{1, 1, 10, 1}}, Action::Ok});
    Selection s = select(1, 2, "Select data for OUTCOME");
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              "Error: you must select 2 columns or fewer but you selected 3.");
    EXPECT_EQ(messages->Shown()[0].caption, "Korvane Data Selection");
    // Limits that differ are added to the prompt as a minimum and maximum, while equal limits give
    // one count, as in "(2 columns)".
    EXPECT_EQ(selectionScript().prompts.back(), "Select data for OUTCOME (Min 1: Max 2)");
    EXPECT_TRUE(panel.isHintVisible());

    // Each row holds the minimum, the maximum, the number selected and the expected message. Equal
    // limits name the exact count, and otherwise the message names the limit that was broken. An
    // empty text means the count is accepted.
    const std::tuple<int, int, int, const char*> texts[] = {
        {2, 2, 3, "Error: you must select 2 columns but you selected 3."},
        {1, 1, 2, "Error: you must select 1 column but you selected 2."},
        {3, 5, 1, "Error: you must select 3 columns or more but you selected 1."},
        {1, 20, 5, ""},
    };
    for (const auto& [lo, hi, count, text] : texts) {
        messages->ClearShown();
        CheckColumnCount(lo, hi, count, "T");
        if (*text) {
            ASSERT_EQ(messages->Shown().size(), 1u);
            EXPECT_EQ(messages->Shown()[0].prompt, QString(text));
        } else {
            EXPECT_TRUE(messages->Shown().empty());
        }
    }
    // One column exactly: no hint, "(1 column)".
    form->book().setActiveCell(1, 1);
    selectionScript().steps.push_back({{}, Action::Cancel});
    EXPECT_FALSE(select(1, 1, "Select data for NORMAL SCORES").ok);
    EXPECT_EQ(selectionScript().prompts.back(), "Select data for NORMAL SCORES (1 column)");
    // The same panel showed the hint earlier in this test, so it has to be hidden again and not
    // merely left alone.
    EXPECT_FALSE(panel.isHintVisible());
}

// OK on a column's name cell alone, or on empty cells, reads no column: a message says what
// to select and the wait goes on.
TEST_F(WorksheetTest, OkOnANameCellAloneSaysWhatToSelect) {
    WorksheetForm* form = newBook();
    form->book().setEntry(1, 1, QStringLiteral("Weight"));
    for (int32_t r = 2; r <= 6; ++r) form->book().setNumber(r, 1, r);
    form->book().setActiveCell(1, 1);
    // The first OK reads no column and brings the message; the second step answers the wait that
    // goes on after it.
    selectionScript().steps.push_back({{grid::CellRange{1, 1, 1, 1}}, Action::Ok});
    selectionScript().steps.push_back({{grid::CellRange{1, 1, 6, 1}}, Action::Ok});
    Selection s = select(1, 1);
    ASSERT_TRUE(s.ok);
    // The count is of selected rows, so the name cell in row 1 is included: A1:A6 gives 6, not the
    // 5 numbers.
    EXPECT_EQ(s.rowCounts, (std::vector<int32_t>{6}));
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              "Error: the selection A1 holds no column of data: select the cells of the data "
              "(with the column's name cell above them if you like), then press OK.");
    EXPECT_EQ(messages->Shown()[0].caption, "Korvane Data Selection");
    // The single active cell the command starts from is no answer yet: no message for it.
    EXPECT_EQ(selectionScript().prompts.size(), 2u);
}

// The two cancels differ only in the prompt. The one that offers cancel as an answer comes first,
// since batch mode must still be on for the second to end it.
TEST_F(WorksheetTest, CancelEndsBatchModeUnlessThePromptOffersIt) {
    WorksheetForm* form = newBook();
    fill(form->book(), 10, 2);
    SelectionPanel& panel = worksheetHost().Panel();
    panel.setBatchMode(true);
    selectionScript().steps.push_back({{}, Action::Cancel});
    EXPECT_FALSE(select(1, 1, "Select group LABELS [cancel for none]").ok);
    EXPECT_TRUE(panel.isBatchMode());
    selectionScript().steps.push_back({{}, Action::Cancel});
    EXPECT_FALSE(select(1, 1, "Select data for NORMAL SCORES").ok);
    EXPECT_FALSE(panel.isBatchMode());
}

TEST_F(WorksheetTest, GroupingSwitchCancelsAndIsRemembered) {
    WorksheetForm* form = newBook();
    fill(form->book(), 10, 3);
    form->book().setSelection(1, 1, 10, 2);
    // Collapses the two-column selection to cell B4, so the dialog has to wait and the switch can
    // be used.
    form->book().setActiveCell(4, 2);
    selectionScript().steps.push_back({{grid::CellRange{1, 1, 10, 2}}, Action::SwitchGrouping});
    const Selection s = select(1, 1, "Select DATA", true);
    EXPECT_FALSE(s.ok);
    // The call returns false just as for a cancel; this flag is what tells a caller that the
    // grouping mode was switched.
    EXPECT_TRUE(worksheetState().GroupingModeSwitched);
    EXPECT_TRUE(host.UseGroupID());
    EXPECT_EQ(host.settingsSaves, 1);
    // The step had selected A1:B10, yet the cell that was active before the wait is selected
    // again.
    EXPECT_EQ(form->book().selectionText(), "B4");
    EXPECT_TRUE(worksheetHost().Panel().groupingOptionsShown());
}

// Selected areas are cut at the last used row, so 100 rows become 10, and separate areas are
// joined by a comma.
TEST_F(WorksheetTest, PrintAreaFromSelection) {
    WorksheetForm* form = newBook();
    fill(form->book(), 10, 4);
    form->book().setSelection(1, 1, 100, 2);
    form->book().addSelection(2, 4, 5, 4);
    int32_t count = 0;
    SetPrintAreaFromSelection(count);
    EXPECT_EQ(form->book().printArea(), "A1:B10,D2:D5");
    // The count runs through to column D with the unselected column C included, so it is 4
    // although three columns were selected.
    EXPECT_EQ(count, 4);
    form->book().setSelection(3, 1, 3, 2);
    SetPrintAreaFromSelection(count);
    EXPECT_EQ(form->book().printArea(), "A3:B3");
    EXPECT_EQ(count, 2);
}

// Element 0 of each matrix column is unused and N leaves it out, so the first column has N = 4
// with five elements.
TEST(AnalysisData, RangesSortAndRelease) {
    AnalysisData& d = analysisData();
    d.DataMatrix = {{0, 5, MissingValue, -2, 9}, {0, 3, 1}};
    d.ColumnRecords.assign(2, ColumnRecord{});
    d.ColumnRecords[0].N = 4;
    d.ColumnRecords[1].N = 2;
    d.Bounds.DataLastColumn = 1;
    double lo = 0, hi = 0;
    GetDataMatrixRange(lo, hi);
    // The missing value is skipped: the range covers 5, -2 and 9 from the first column and 3 and 1
    // from the second.
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 9);
    GetColumnRange(1, lo, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    GetArrayRange({100, MissingValue}, lo, hi);  // element 0 is not looked at
    // With no real value to look at, the low bound is MissingValue and the high bound its
    // negative, so a caller must not take the pair for a range.
    EXPECT_EQ(lo, MissingValue);
    EXPECT_EQ(hi, -MissingValue);
    d.DataMatrix[0] = {0, 5, 7, -2, 9};
    SortDataColumns(lo, hi);
    // The leading 0 stays in place although -2 is smaller, because sorting begins at element 1.
    EXPECT_EQ(d.DataMatrix[0], (std::vector<double>{0, -2, 5, 7, 9}));
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 9);
    ReleaseAnalysisData();
    EXPECT_TRUE(d.DataMatrix.empty());
    // Releasing empties only the matrix; the column records and their lengths can still be read
    // afterwards.
    EXPECT_EQ(d.ColumnRecords.size(), 2u);
    EXPECT_EQ(d.ColumnRecords[1].N, 2);
}
