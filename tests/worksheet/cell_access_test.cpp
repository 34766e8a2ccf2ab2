// Single-cell access: titles of cells, rows and columns, numbers and missing marks, the
// missing-cell test with a user's code, and writing values back.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/cell_access.h"

#include "worksheet/analysis_data.h"
#include "worksheet_fixture.h"

using namespace korvane::worksheet;
using namespace korvane::worksheet::testing;
using namespace korvane::platform;

TEST_F(WorksheetTest, CellAccessRules) {
    grid::Workbook& book = newBook()->book();
    // Column titles: headings when set, else the letters.
    const std::pair<int32_t, const char*> letters[] = {
        {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {256, "IV"}, {702, "ZZ"}};
    for (const auto& [column, text] : letters)
        EXPECT_EQ(ColumnLetters(column), QString(text)) << column;
    EXPECT_EQ(GetColumnTitle(0, 1), "A");
    book.setColumnHeading(2, "  Weight ");
    EXPECT_EQ(GetColumnTitle(0, 2), "Weight");
    EXPECT_EQ(GetColumnTitle(5, 0), "5");
    book.setRowHeading(6, "Six");
    EXPECT_EQ(GetColumnTitle(6, 0), "Six");
    book.setNumber(3, 2, 2.5);
    book.setNumberFormat(grid::CellRange{3, 2, 3, 2}, "0.00");
    EXPECT_EQ(GetColumnTitle(3, 2), "2.50");

    struct Case {
        QString entry;  // typed into B10 ("" leaves it empty)
        double number;  // ReadCellNumber
        bool missing;   // IsMissingCell with no code of the user's
    };
    const Case cases[] = {
        {"12.5", 12.5, false},
        {"missing", MissingMarkerValue, true},
        {"Missing", MissingMarkerValue, true},
        {".", MissingMarkerValue, true},
        {"*", MissingMarkerValue, true},
        {" * ", MissingValue, false},
        {"abc", MissingValue, false},
        {"", MissingValue, true},
        {"TRUE", 1, false},
        {"#DIV/0!", MissingValue, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        book.clearRange(grid::CellRange{10, 2, 10, 2}, grid::ClearKind::All);
        if (!c.entry.isEmpty()) book.setEntry(10, 2, c.entry);
        EXPECT_EQ(ReadCellNumber(10, 2), c.number);
        EXPECT_EQ(IsMissingCell(10, 2, MissingValue, QString()), c.missing);
    }
    EXPECT_EQ(ReadCellNumber(0, 3), MissingValue);
    EXPECT_EQ(ReadCellNumber(3, -1), MissingValue);

    // The user's own codes.
    book.setNumber(11, 2, 999);
    EXPECT_TRUE(IsMissingCell(11, 2, 999, QString()));
    EXPECT_FALSE(IsMissingCell(11, 2, MissingValue, QString()));
    book.setEntry(12, 2, "NA");
    EXPECT_TRUE(IsMissingCell(12, 2, MissingValue, "na"));
    EXPECT_FALSE(IsMissingCell(12, 2, MissingValue, QString()));

    // Writing: a number keeps the cell's format; MissingValue becomes "*".
    WriteCellValue(3, 2, 7.125);
    EXPECT_EQ(book.formattedText(3, 2), "7.13");
    WriteCellValue(13, 2, MissingValue);
    EXPECT_EQ(book.entry(13, 2), "*");
    EXPECT_EQ(ReadCellNumber(13, 2), MissingMarkerValue);
}
