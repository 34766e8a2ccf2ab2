// Result columns: the destination chooser, the free-column check and the emptied block.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet_fixture.h"

using namespace korvane::worksheet;
using namespace korvane::worksheet::testing;
using namespace korvane::platform;

TEST_F(WorksheetTest, NoWorkbookOpenGivesANewOneWithoutTheChooser) {
    int32_t columns = 2;
    ASSERT_TRUE(PrepareResultColumns(columns, 10));
    EXPECT_EQ(columns, 0);
    EXPECT_TRUE(chooser->shown.empty());
    EXPECT_EQ(workbookTable().OpenWorkbookCount, 1);
    EXPECT_EQ(worksheetState().OutputWorksheetCaption, "Book 1 Sheet1");
}

TEST_F(WorksheetTest, ChooserDestinationsAndOffsets) {
    WorksheetForm* first = newBook();
    WorksheetForm* second = newBook();
    for (int r = 1; r <= 30; ++r)
        for (int c = 1; c <= 5; ++c) second->book().setNumber(r, c, r);

    chooser->answers = {"Book 2 Sheet1"};
    int32_t columns = 2;
    ASSERT_TRUE(PrepareResultColumns(columns, 10));
    EXPECT_EQ(columns, 5);
    EXPECT_EQ(chooser->shown[0],
              (std::vector<QString>{"Book 1 Sheet1", "New Sheet in Book 1", "Book 2 Sheet1",
                                    "New Sheet in Book 2", "New Book"}));
    EXPECT_EQ(workbookTable().CurrentWindowIndex, 1);
    EXPECT_EQ(second->book().selectionText(), "F1:G11");

    // The next chooser preselects the last destination.
    chooser->answers = {""};
    columns = 1;
    EXPECT_FALSE(PrepareResultColumns(columns, 1));
    EXPECT_EQ(chooser->preselections.back(), 2);

    // An untouched empty sheet takes results from column 1; a lone value in A1 is kept.
    chooser->answers = {"Book 1 Sheet1"};
    columns = 1;
    ASSERT_TRUE(PrepareResultColumns(columns, 5));
    EXPECT_EQ(columns, 0);
    first->book().setEntry(1, 1, "keep");
    workbookTable().WorkbookRecords[0].Changed = false;
    chooser->answers = {"Book 1 Sheet1"};
    columns = 1;
    ASSERT_TRUE(PrepareResultColumns(columns, 5));
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(first->book().formattedText(1, 1), "keep");

    // A new sheet: inserted, marked changed, results from column 1.
    workbookTable().WorkbookRecords[0].Changed = false;
    chooser->answers = {"New Sheet in Book 1"};
    columns = 3;
    ASSERT_TRUE(PrepareResultColumns(columns, 5));
    EXPECT_EQ(columns, 0);
    EXPECT_EQ(first->book().sheetCount(), 2);
    EXPECT_TRUE(workbookTable().WorkbookRecords[0].Changed);

    chooser->answers = {"New Book"};
    columns = 1;
    ASSERT_TRUE(PrepareResultColumns(columns, 1));
    EXPECT_EQ(workbookTable().OpenWorkbookCount, 3);
    EXPECT_EQ(workbookTable().currentWorkbook()->Caption(), "Book 3");
}

TEST_F(WorksheetTest, FullSheetAsksAgainAndTheBlockIsEmptied) {
    WorksheetForm* form = newBook();
    grid::Workbook& book = form->book();
    book.setNumber(1, 246, 1);
    chooser->answers = {"Book 1 Sheet1", "New Sheet in Book 1"};
    int32_t columns = 10;
    ASSERT_TRUE(PrepareResultColumns(columns, 3));
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              "The worksheet does not contain enough free columns, please select another.");
    EXPECT_EQ(messages->Shown()[0].caption, "Saving Data to Workbook");
    EXPECT_EQ(chooser->shown.size(), 2u);

    // 245 + 10 fits: results in columns 246 to 255.
    // The new sheet went in at the current position and is current.
    ASSERT_EQ(book.currentSheet(), 1);
    ASSERT_EQ(book.sheetName(1), "Sheet2");
    book.setNumber(1, 245, 1);
    chooser->answers = {"Book 1 Sheet2"};
    columns = 10;
    ASSERT_TRUE(PrepareResultColumns(columns, 3));
    EXPECT_EQ(columns, 245);
    // Rows 1 to rows + 1 of the result columns are emptied, the rows below kept.
    book.setNumber(2, 246, 5);
    book.setNumber(4, 247, 5);
    book.setNumber(9, 247, 9);
    chooser->answers = {"Book 1 Sheet2"};
    columns = 2;
    ASSERT_TRUE(PrepareResultColumns(columns, 3));
    EXPECT_EQ(columns, 247);
    EXPECT_EQ(book.number(2, 246), 5);
    EXPECT_EQ(book.cellType(4, 248), grid::kTypeEmpty);
    EXPECT_EQ(book.number(9, 247), 9);
    // The block of the next results: rows 1 to 4 of columns 248 and 249.
    EXPECT_EQ(book.selectionText(), "IN1:IO4");
}
