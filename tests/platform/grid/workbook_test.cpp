// The workbook model: cell types, entries, formats, selection, extent, editing, sorting, sheets,
// and that undo puts back the state before every kind of change.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/workbook.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>

#include "platform/grid/date_cells.h"

using namespace korvane::platform::grid;

namespace {

// Fills a column from row 1 with entries.
void column(Workbook& book, int32_t c, std::initializer_list<const char*> entries,
            int32_t row = 1) {
    // Each entry takes the next row down, so an empty string still uses up a row and leaves a gap
    // there. The strings go through setEntry and not setText: "3" becomes a number and "=A1+1" a
    // formula.
    for (const char* e : entries) book.setEntry(row++, c, e);
}

// Both ends are included, and each item is the text as shown, so numbers come back as strings and
// an empty cell as "". Callers can compare order and gaps with one list.
std::vector<QString> texts(const Workbook& book, int32_t c, int32_t r1, int32_t r2) {
    std::vector<QString> out;
    for (int32_t r = r1; r <= r2; ++r) out.push_back(book.formattedText(r, c));
    return out;
}

}  // namespace

TEST(Workbook, EntriesAreParsedAsTyped) {
    Workbook book;
    struct Case {
        const char* typed;
        int16_t type;
        double number;
        const char* entry;
    };
    const Case cases[] = {
        {"12.5", kTypeNumber, 12.5, "12.5"},   {" -3 ", kTypeNumber, -3, "-3"},
        {"1e3", kTypeNumber, 1000, "1000"},    {"50%", kTypeNumber, 0.5, "0.5"},
        {"true", kTypeLogical, 1, "TRUE"},     {"FALSE", kTypeLogical, 0, "FALSE"},
        {"abc", kTypeText, 0, "abc"},          {"*", kTypeText, 0, "*"},
        {"'123", kTypeText, 0, "123"},         {"1.2.3", kTypeText, 0, "1.2.3"},
        {"#DIV/0!", kTypeError, 0, "#DIV/0!"}, {"", kTypeEmpty, 0, ""},
    };
    // Every case writes to the same cell, so each also checks that nothing of the case before is
    // left: the text after TRUE must read as number 0, and the final empty string must wipe out
    // the error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        book.setEntry(2, 2, c.typed);
        EXPECT_EQ(book.cellType(2, 2), c.type);
        // Text, error and empty cells read as number 0. The fractions used here, 12.5 and 0.5, are
        // exact in binary, so plain equality is enough.
        EXPECT_EQ(book.number(2, 2), c.number);
        // The entry is the stored value written out again, not the keystrokes: "50%" comes back as
        // "0.5", "1e3" as "1000", and a leading apostrophe is dropped once it has marked the rest
        // as text.
        EXPECT_EQ(book.entry(2, 2), QString(c.entry));
    }
    // Text written as text is never parsed; writing a number keeps the cell's format.
    book.setText(3, 1, "1990");
    EXPECT_EQ(book.cellType(3, 1), kTypeText);
    // The format goes on while the cell is still empty, so the later "2.00" shows that a format
    // set ahead of the value survives the write.
    book.setNumberFormat(CellRange{4, 1, 4, 1}, "0.00");
    book.setNumber(4, 1, 2);
    EXPECT_EQ(book.formattedText(4, 1), "2.00");
    EXPECT_EQ(book.cellStyle(4, 1).numberFormat, "0.00");
    // Out-of-sheet addresses fail quietly.
    EXPECT_FALSE(book.setNumber(0, 1, 1));
    // Rows and columns count from 1, so row 0 and column kMaxColumns + 1 are the nearest addresses
    // off the sheet. Writes there return false, and a read gives an empty cell.
    EXPECT_FALSE(book.setEntry(1, kMaxColumns + 1, "1"));
    EXPECT_EQ(book.cellType(0, 3), kTypeEmpty);
}

// Every kind of cell reads back as stored, whatever parts of its block the others needed: a
// zero and a negative zero, a false logical, a text, a format alone, a formula; and the bulk
// read of numbers finds the numbers and logicals among them, in row order.
TEST(Sheet, CellsReadBackAsStoredAndNumbersAreReadInBulk) {
    Sheet sheet(QStringLiteral("S"));
    // The last value of each cell is its style index: row 5 holds style 3 and no value, which is a
    // different thing from a blank cell.
    const std::vector<std::pair<int32_t, CellContent>> cells = {
        {1, CellContent{ValueKind::Number, 0.0, {}, {}, FormulaError::None, 0}},
        {2, CellContent{ValueKind::Number, -0.0, {}, {}, FormulaError::None, 0}},
        {3, CellContent{ValueKind::Logical, 0.0, {}, {}, FormulaError::None, 0}},
        {4, CellContent{ValueKind::Text, 0.0, QStringLiteral("t"), {}, FormulaError::None, 0}},
        {5, CellContent{ValueKind::Empty, 0.0, {}, {}, FormulaError::None, 3}},
        {6, CellContent{ValueKind::Number, 4.0, {}, QStringLiteral("2*2"), FormulaError::None, 0}},
        {7,
         CellContent{ValueKind::Error, 0.0, {}, QStringLiteral("1/0"), FormulaError::DivZero, 2}},
        {1030, CellContent{ValueKind::Logical, 1.0, {}, {}, FormulaError::None, 0}},
        {2100, CellContent{ValueKind::Number, 2.5, {}, {}, FormulaError::None, 0}},
    };
    // Column 1 holds them all, column 2 each on a block of rows of its own.
    for (size_t k = 0; k < cells.size(); ++k) {
        sheet.setContent(cells[k].first, 1, cells[k].second);
        // The rows here are 1, 1025, 2049 and so on, 1024 apart, so no two kinds of cell share a
        // stretch of rows. In column 1 rows 1 to 7 sit together, and 1030 and 2100 fall in later
        // stretches.
        sheet.setContent(int32_t(k) * 1024 + 1, 2, cells[k].second);
    }
    for (size_t k = 0; k < cells.size(); ++k) {
        const auto& [row, cell] = cells[k];
        SCOPED_TRACE(row);
        for (const auto& [r, c] : {std::pair{row, 1}, std::pair{int32_t(k) * 1024 + 1, 2}}) {
            const CellContent back = sheet.content(r, c);
            EXPECT_EQ(back, cell);
            // -0.0 == 0.0 is true, so the comparison of whole cells cannot notice a lost sign;
            // only the sign bit can.
            EXPECT_EQ(std::signbit(back.number), std::signbit(cell.number));
        }
    }
    std::vector<std::pair<int32_t, double>> numbers;
    // The arguments are column, first row, last row. The text in row 4, the format in row 5 and
    // the error in row 7 are passed over, while row 6 gives its formula's stored result, 4.
    sheet.forEachNumber(1, 1, 3000, [&](int32_t row, double v) { numbers.emplace_back(row, v); });
    EXPECT_EQ(numbers, (std::vector<std::pair<int32_t, double>>{
                           {1, 0.0}, {2, -0.0}, {3, 0.0}, {6, 4.0}, {1030, 1.0}, {2100, 2.5}}));
    numbers.clear();
    // Both ends count: from row 2 to row 1030 the numbers are in rows 2, 3, 6 and 1030, which
    // makes four. Row 1 falls before the range and row 2100 after it.
    sheet.forEachNumber(1, 2, 1030, [&](int32_t row, double v) { numbers.emplace_back(row, v); });
    EXPECT_EQ(numbers.size(), 4u);
    EXPECT_EQ(sheet.lastRowInColumn(1), 2100);
    // A cell written over in every way keeps nothing of what it held.
    sheet.setContent(4, 1, CellContent{ValueKind::Number, 9.0, {}, {}, FormulaError::None, 0});
    // A default CellContent removes the formula along with the value. Row 7 beside it must keep
    // its own formula, which is checked below.
    sheet.setContent(6, 1, CellContent{});
    // Row 5 held nothing but its style, so putting the style back to 0 must leave the cell truly
    // blank.
    sheet.setStyleAt(5, 1, 0);
    EXPECT_EQ(sheet.content(4, 1),
              (CellContent{ValueKind::Number, 9.0, {}, {}, FormulaError::None, 0}));
    EXPECT_TRUE(sheet.content(5, 1).isBlank());
    EXPECT_TRUE(sheet.content(6, 1).isBlank());
    EXPECT_NE(sheet.formulaAt(7, 1), nullptr);
    EXPECT_EQ(sheet.formulaAt(6, 1), nullptr);
    sheet.clearBlock(CellRange{1, 1, kMaxRows, 1});
    // A sheet column without cells answers 0, unlike the workbook's lastUsedRow, which is 1 for an
    // empty sheet.
    EXPECT_EQ(sheet.lastRowInColumn(1), 0);
    EXPECT_EQ(sheet.formulaAt(7, 1), nullptr);
}

TEST(Workbook, CommaDecimalSymbol) {
    Workbook book;
    book.setDecimalSeparator(u',');
    book.setEntry(1, 1, "2,5");
    EXPECT_EQ(book.number(1, 1), 2.5);
    EXPECT_EQ(book.formattedText(1, 1), "2,5");
    // With the comma as decimal symbol the point is no second choice: "2.5" stays text and is not
    // read as 2.5.
    book.setEntry(1, 2, "2.5");
    EXPECT_EQ(book.cellType(1, 2), kTypeText);
}

TEST(Workbook, LastUsedCellFollowsValuesNotFormats) {
    Workbook book;
    // An empty sheet answers 1 and not 0, so the last used cell is a valid address even when
    // nothing has been written.
    EXPECT_EQ(book.lastUsedRow(), 1);
    EXPECT_EQ(book.lastUsedColumn(), 1);
    book.setEntry(25, 3, "x");
    book.setEntry(7, 9, "1");
    // The format reaches row 100 and column 20, well beyond both values, so counting it would show
    // in both answers.
    book.setNumberFormat(CellRange{100, 1, 100, 20}, "0.00");
    EXPECT_EQ(book.lastUsedRow(), 25);
    EXPECT_EQ(book.lastUsedColumn(), 9);
    // Emptying the lowest cell must make the extent shrink, here from row 25 back to row 7, where
    // the other value is. The last column stays 9, as that value holds it.
    book.setEntry(25, 3, "");
    EXPECT_EQ(book.lastUsedRow(), 7);
    book.clearRange(CellRange{1, 1, kMaxRows, kMaxColumns}, ClearKind::All);
    EXPECT_EQ(book.lastUsedRow(), 1);
    EXPECT_EQ(book.lastUsedColumn(), 1);
    // A value in the last row of the sheet.
    book.setNumber(kMaxRows, kMaxColumns, 1);
    EXPECT_EQ(book.lastUsedRow(), kMaxRows);
    EXPECT_EQ(book.lastUsedColumn(), kMaxColumns);
}

TEST(Workbook, SelectionRangesAndAddress) {
    Workbook book;
    EXPECT_EQ(book.selectionCount(), 1);
    EXPECT_EQ(book.selectionText(), "A1");
    // The corners are given with the bottom right first. The stored range has them in order, and
    // the active cell is its top left one.
    book.setSelection(10, 3, 1, 1);
    EXPECT_EQ(book.selectionRange(0), (CellRange{1, 1, 10, 3}));
    EXPECT_EQ(book.activeCell(), (CellRef{1, 1}));
    // An added range leaves the earlier one in place and takes over the active cell, which moves
    // to E1.
    book.addSelection(1, 5, 6, 5);
    EXPECT_EQ(book.selectionCount(), 2);
    EXPECT_EQ(book.selectionText(), "A1:C10,E1:E6");
    EXPECT_EQ(book.activeCell(), (CellRef{1, 5}));
    // -1 stands for all rows.
    book.setSelection(-1, 2, -1, 2);
    EXPECT_EQ(book.selectionRange(0), (CellRange{1, 2, kMaxRows, 2}));
    // The spy is created after the selections above, so it counts the signal of setActiveCell
    // alone.
    QSignalSpy active(&book, &Workbook::activeCellChanged);
    book.setActiveCell(4, 4);
    EXPECT_EQ(active.count(), 1);
    // Moving the active cell replaces the whole-column selection with that one cell, and a single
    // cell is written without a colon.
    EXPECT_EQ(book.selectionText(), "D4");
    EXPECT_FALSE(book.selectionText().contains(u':'));

    std::vector<CellRange> ranges;
    // Dollar signs and a space after the comma are accepted. One bad item, such as a range with
    // three corners, makes the whole parse return false.
    EXPECT_TRUE(Workbook::parseAddressList("A1:B2, $C$3", ranges));
    EXPECT_EQ(ranges.size(), 2u);
    EXPECT_FALSE(Workbook::parseAddressList("A1:B2:C3", ranges));
    EXPECT_FALSE(Workbook::parseAddressList("ZZZ1", ranges));
}

TEST(Workbook, UndoPutsBackEveryKindOfChange) {
    Workbook book;
    column(book, 1, {"3", "1", "2"});
    column(book, 2, {"c", "a", "b"});
    book.setNumberFormat(CellRange{1, 1, 1, 1}, "0.0");
    book.setColumnHeading(2, "Name");
    // The block is larger than the 3 by 2 cells of data, so that what a change spills over, such
    // as the filled row 4 or the filled column 3, shows up if undo leaves it behind.
    const QString before = book.copyText(CellRange{1, 1, 5, 4});

    using Change = std::function<void(Workbook&)>;
    // All changes run on the same book, each starting from what the last undo restored. A change
    // that is not fully undone can therefore make the cases after it fail too, so look at the
    // first failure.
    const std::pair<const char*, Change> changes[] = {
        {"entry", [](Workbook& b) { b.setEntry(1, 1, "99"); }},
        {"clear all",
         [](Workbook& b) {
             b.clearRange(CellRange{1, 1, 3, 2}, ClearKind::All);
         }},
        {"clear formats",
         [](Workbook& b) {
             b.clearRange(CellRange{1, 1, 3, 2}, ClearKind::Formats);
         }},
        {"fill down",
         [](Workbook& b) {
             b.fillDown(CellRange{1, 1, 4, 2});
         }},
        {"fill right",
         [](Workbook& b) {
             b.fillRight(CellRange{1, 1, 1, 3});
         }},
        {"delete rows",
         [](Workbook& b) {
             b.deleteRange(CellRange{1, 1, 1, 1}, ShiftKind::WholeRows);
         }},
        {"insert columns",
         [](Workbook& b) {
             b.insertRange(CellRange{1, 1, 1, 1}, ShiftKind::WholeColumns);
         }},
        {"sort",
         [](Workbook& b) {
             b.sortRange(CellRange{1, 1, 3, 2}, {{1, true}});
         }},
        {"paste", [](Workbook& b) { b.pasteText(2, 1, "x\ty\r\nz\tw\r\n"); }},
        {"format",
         [](Workbook& b) {
             CellStyle s;
             s.bold = true;
             s.fillColour = 0xFFC0C0C0;
             // The mask names the bold and fill fields only. The number format in s is just its
             // default and is not meant to reach the cells.
             b.applyStyle(CellRange{1, 1, 3, 3}, s, kStyleBold | kStyleFillColour);
         }},
        {"heading", [](Workbook& b) { b.setColumnHeading(2, "Other"); }},
        {"width", [](Workbook& b) { b.setColumnWidth(1, 3, 150); }},
        {"protect", [](Workbook& b) { b.setProtected(true); }},
        {"two changes",
         [](Workbook& b) {
             // E5 lies outside the compared block, so only the last used row and column, 3 and 2,
             // can show that it was taken back. Both edits belong to one step, and a single undo
             // must reverse them together.
             b.setEntry(5, 5, "1");
             b.setEntry(2, 1, "=A1*2");
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // The step has to be opened before the change, as undo goes back to the state at this
        // point.
        book.beginUndoStep();
        change(book);
        EXPECT_TRUE(book.canUndo());
        EXPECT_TRUE(book.undo());
        EXPECT_EQ(book.copyText(CellRange{1, 1, 5, 4}), before);
        // The copied text carries neither formats nor headings, widths or protection, so each is
        // checked by itself. In the protect case, undo must work although the book is protected at
        // that moment.
        EXPECT_EQ(book.cellStyle(1, 1).numberFormat, "0.0");
        EXPECT_FALSE(book.cellStyle(1, 1).bold);
        EXPECT_EQ(book.columnHeading(2), "Name");
        EXPECT_EQ(book.columnWidth(1), kDefaultColumnWidth);
        EXPECT_FALSE(book.isProtected());
        EXPECT_EQ(book.lastUsedRow(), 3);
        EXPECT_EQ(book.lastUsedColumn(), 2);
    }
    // Undo is one step deep and a committed step cannot be undone.
    book.beginUndoStep();
    book.setEntry(1, 1, "5");
    book.commitUndoStep();
    // Undo answers false and leaves the 5 where it is; it does not fall back on an earlier step.
    EXPECT_FALSE(book.undo());
    EXPECT_EQ(book.number(1, 1), 5);
}

TEST(Workbook, EditsSignalModified) {
    Workbook book;
    QSignalSpy modified(&book, &Workbook::modified);
    book.setEntry(1, 1, "1");
    book.setColumnHeading(1, "x");
    book.insertSheets(2, 1);
    book.fillDown(CellRange{1, 1, 3, 1});
    // There is one signal for each call, not for each cell: fillDown writes to two rows and still
    // counts once.
    EXPECT_EQ(modified.count(), 4);
    // Reading and selecting change nothing.
    book.setSelection(1, 1, 4, 4);
    (void)book.formattedText(1, 1);
    EXPECT_EQ(modified.count(), 4);
}

TEST(Workbook, EditingBlocks) {
    Workbook book;
    column(book, 1, {"1", "=A1+1"});
    // The top row of the range is the source, so "=A1+1" in A2 is copied to rows 3 to 5. Each copy
    // points to the cell above it, and the values run 1, 2, 3, 4, 5.
    book.fillDown(CellRange{2, 1, 5, 1});
    EXPECT_EQ(book.entry(5, 1), "=A4+1");
    EXPECT_EQ(book.number(5, 1), 5);

    column(book, 3, {"a", "b", "c", "d"});
    book.deleteRange(CellRange{2, 3, 2, 3}, ShiftKind::Vertical);
    EXPECT_EQ(texts(book, 3, 1, 4), (std::vector<QString>{"a", "c", "d", ""}));
    // The size of the range says how far to move: two rows high pushes "a" from row 1 to row 3.
    book.insertRange(CellRange{1, 3, 2, 3}, ShiftKind::Vertical);
    EXPECT_EQ(texts(book, 3, 1, 5), (std::vector<QString>{"", "", "a", "c", "d"}));

    // Clear values keeps formats, clear formats keeps values.
    book.setNumberFormat(CellRange{1, 1, 1, 1}, "0.00");
    book.clearRange(CellRange{1, 1, 1, 1}, ClearKind::Values);
    EXPECT_EQ(book.cellType(1, 1), kTypeEmpty);
    EXPECT_EQ(book.cellStyle(1, 1).numberFormat, "0.00");
    // The value was cleared above, so it is written again to give the clearing of formats
    // something to keep. With the format still on, the text would be "1.00".
    book.setNumber(1, 1, 1);
    book.clearRange(CellRange{1, 1, 1, 1}, ClearKind::Formats);
    EXPECT_EQ(book.formattedText(1, 1), "1");
}

TEST(Workbook, EditingBlocksAcrossColumnsAndAtTheSheetEnd) {
    Workbook book;
    book.setEntry(7, 1, "1");
    book.setEntry(7, 2, "=A7*2");
    // The leftmost column is the source. B7 is =A7*2, so C7 becomes =B7*2 and D7 =C7*2, giving 1,
    // 2, 4, 8 across the row.
    book.fillRight(CellRange{7, 2, 7, 4});
    EXPECT_EQ(book.entry(7, 4), "=C7*2");
    EXPECT_EQ(book.number(7, 4), 8);

    // Reads row 8 afresh at each call, because it holds the book by reference; one lambda serves
    // before and after the shifts.
    auto row8 = [&](int32_t lastColumn) {
        std::vector<QString> out;
        for (int32_t c = 1; c <= lastColumn; ++c) out.push_back(book.formattedText(8, c));
        return out;
    };
    for (int32_t c = 1; c <= 4; ++c) book.setEntry(8, c, QString(QChar(u'a' + c - 1)));
    book.deleteRange(CellRange{8, 2, 8, 2}, ShiftKind::Horizontal);
    EXPECT_EQ(row8(4), (std::vector<QString>{"a", "c", "d", ""}));
    book.insertRange(CellRange{8, 1, 8, 2}, ShiftKind::Horizontal);
    EXPECT_EQ(row8(5), (std::vector<QString>{"", "", "a", "c", "d"}));

    // The last row: nothing lies beyond it, and what is pushed past it leaves the sheet.
    book.setEntry(kMaxRows, 6, "z");
    book.deleteRange(CellRange{kMaxRows, 6, kMaxRows, 6}, ShiftKind::Vertical);
    EXPECT_EQ(book.cellType(kMaxRows, 6), kTypeEmpty);
    // The first insert moves "y" down from the row before the last to the last row. The second has
    // no room left below, so "y" drops off the sheet and the last row is empty.
    book.setEntry(kMaxRows - 1, 6, "y");
    book.insertRange(CellRange{kMaxRows - 1, 6, kMaxRows - 1, 6}, ShiftKind::Vertical);
    EXPECT_EQ(book.formattedText(kMaxRows, 6), "y");
    book.insertRange(CellRange{kMaxRows - 1, 6, kMaxRows - 1, 6}, ShiftKind::Vertical);
    EXPECT_EQ(book.cellType(kMaxRows, 6), kTypeEmpty);
}

TEST(Workbook, ClipboardText) {
    Workbook book;
    book.setEntry(1, 1, "1.5");
    book.setEntry(1, 2, "tab\there");
    book.setEntry(2, 1, "say \"hi\"");
    book.setEntry(2, 2, "two\nlines");
    const QString text = book.copyText(CellRange{1, 1, 2, 2});
    // Only fields that hold a tab, a quote or a line break are quoted, and quotes inside them are
    // doubled. Each row ends with CR LF, the last one too, while a line break inside a cell stays
    // a bare LF.
    EXPECT_EQ(text, "1.5\t\"tab\there\"\r\n\"say \"\"hi\"\"\"\t\"two\nlines\"\r\n");
    Workbook other;
    // The paste starts at B3, so each cell lands two rows down and one column to the right of
    // where it was. Quoted tabs and line breaks must not split a cell on the way.
    other.pasteText(3, 2, text);
    EXPECT_EQ(other.number(3, 2), 1.5);
    EXPECT_EQ(other.formattedText(3, 3), "tab\there");
    EXPECT_EQ(other.formattedText(4, 2), "say \"hi\"");
    EXPECT_EQ(other.formattedText(4, 3), "two\nlines");
    EXPECT_EQ(other.lastUsedRow(), 4);
    // LF-only text from other programs.
    other.pasteText(1, 1, "7\n8");
    EXPECT_EQ(other.number(2, 1), 8);
}

TEST(Workbook, CopiedDatesCannotBeReadAsOtherDates) {
    // 5 March 2024 shown day first reads as 3 May in a month-first locale: the clipboard's text
    // holds it as yyyy-mm-dd, with the time where the format shows one. Times alone and other
    // numbers go as shown.
    Workbook book;
    // The serial is 45356 whole days plus 8.5 / 24 = 0.354166..., so date and time can be told
    // apart in every format below.
    const double serial = dateSerial(QDate(2024, 3, 5), QTime(8, 30));
    const struct {
        const char* format;
        const char* copied;
    } cases[] = {
        {"dd/mm/yyyy", "2024-03-05"}, {"d mmmm yyyy", "2024-03-05"},
        {"mm/dd/yy", "2024-03-05"},   {"dd/mm/yyyy hh:mm", "2024-03-05 08:30:00"},
        {"hh:mm", "08:30"},           {"0.000", "45356.354"},
        {"", "45356.3541666667"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // The same cell is given each format in turn, and setNumber keeps the format it finds, so
        // the format has to be set first.
        book.setNumberFormat(CellRange{1, 1, 1, 1}, c.format);
        book.setNumber(1, 1, serial);
        EXPECT_EQ(book.copyText(CellRange{1, 1, 1, 1}), QString::fromLatin1(c.copied) + "\r\n");
    }
    // Typed back in, the text is the same date again.
    Workbook other;
    book.setNumberFormat(CellRange{1, 1, 1, 1}, "dd/mm/yyyy");
    other.pasteText(1, 1, book.copyText(CellRange{1, 1, 1, 1}));
    // The copied text is "2024-03-05" as this format shows no time, so the pasted value is the
    // whole day, 45356, without the half past eight.
    EXPECT_EQ(other.number(1, 1), std::floor(serial));
    // The target cell had no format of its own; reading the text as a date must give it one, or it
    // would show the bare number.
    EXPECT_TRUE(other.isDateStyle(other.content(1, 1).style));
}

TEST(Workbook, SortOrdersRowsByKeys) {
    Workbook book;
    column(book, 1, {"b", "a", "B", "", "2", "10", "TRUE"});
    // The second column numbers the rows before sorting, so afterwards it tells where each row
    // came from. "b" from row 1 must stay ahead of "B" from row 3, which compare as equal.
    column(book, 2, {"1", "2", "3", "4", "5", "6", "7"});
    book.sortRange(CellRange{1, 1, 7, 2}, {{1, true}});
    // Numbers, then texts without regard to case (stable), then logicals, empty cells last.
    EXPECT_EQ(texts(book, 1, 1, 7), (std::vector<QString>{"2", "10", "a", "b", "B", "TRUE", ""}));
    EXPECT_EQ(texts(book, 2, 1, 7), (std::vector<QString>{"5", "6", "2", "1", "3", "7", "4"}));
    book.sortRange(CellRange{1, 1, 7, 2}, {{2, false}});
    EXPECT_EQ(texts(book, 2, 1, 7), (std::vector<QString>{"7", "6", "5", "4", "3", "2", "1"}));
    // Two keys.
    Workbook two;
    column(two, 1, {"1", "2", "1", "2"});
    column(two, 2, {"d", "c", "b", "a"});
    two.sortRange(CellRange{1, 1, 4, 2}, {{1, false}, {2, true}});
    // The first key, descending, puts the rows with 2 on top, and the second, ascending, orders
    // within equal values: "c", "a" become "a", "c", then "d", "b" become "b", "d".
    EXPECT_EQ(texts(two, 2, 1, 4), (std::vector<QString>{"a", "c", "b", "d"}));
    // A key outside the block is refused.
    EXPECT_FALSE(two.sortRange(CellRange{1, 1, 4, 2}, {{3, true}}));
}

TEST(Workbook, SheetsHeadingsProtection) {
    Workbook book;
    book.setEntry(1, 1, "first");
    EXPECT_TRUE(book.insertSheets(2, 2));
    EXPECT_EQ(book.sheetCount(), 3);
    // The first of the new sheets becomes the current one. Cell calls work on the current sheet,
    // which is why A1 reads as empty until sheet 1 is chosen again.
    EXPECT_EQ(book.currentSheet(), 2);
    EXPECT_EQ(book.sheetName(3), "Sheet3");
    EXPECT_EQ(book.cellType(1, 1), kTypeEmpty);
    book.setCurrentSheet(1);
    EXPECT_EQ(book.formattedText(1, 1), "first");
    EXPECT_TRUE(book.deleteCurrentSheet());
    EXPECT_TRUE(book.deleteCurrentSheet());
    // A workbook keeps at least one sheet: two of the three can be deleted, and the third call is
    // refused.
    EXPECT_FALSE(book.deleteCurrentSheet());
    EXPECT_EQ(book.sheetCount(), 1);
    EXPECT_FALSE(book.setSheetName(1, ""));

    book.setRowHeading(5, "five");
    EXPECT_EQ(book.rowHeading(5), "five");
    EXPECT_EQ(book.rowHeading(6), "");

    book.setProtected(true);
    // Cells are locked unless their style says otherwise, so an untouched A1 refuses a user's edit
    // once protection is on.
    EXPECT_FALSE(book.userEdit(1, 1, "x"));
    CellStyle open;
    open.locked = false;
    book.setProtected(false);
    // Only B2 is unlocked. Protection is turned on again afterwards, so the edit that follows
    // succeeds because of the cell's style and not because protection is off.
    book.applyStyle(CellRange{2, 2, 2, 2}, open, kStyleLocked);
    book.setProtected(true);
    // Created after the refused edit, so the count covers the accepted one alone.
    QSignalSpy starting(&book, &Workbook::userEditStarting);
    EXPECT_TRUE(book.userEdit(2, 2, "ok"));
    EXPECT_EQ(starting.count(), 1);

    // Lower case is accepted and stored in capitals. An address that cannot be parsed returns
    // false and leaves the earlier print area as it was.
    EXPECT_TRUE(book.setPrintArea("a1:c3,E1"));
    EXPECT_EQ(book.printArea(), "A1:C3,E1");
    EXPECT_FALSE(book.setPrintArea("nonsense!"));
    EXPECT_EQ(book.printArea(), "A1:C3,E1");
}

TEST(Workbook, RepaintOffHoldsSignalsUntilOn) {
    Workbook book;
    QSignalSpy cells(&book, &Workbook::cellsChanged);
    QSignalSpy reset(&book, &Workbook::sheetsChanged);
    book.setRepaint(false);
    for (int r = 1; r <= 100; ++r) book.setNumber(r, 1, r);
    EXPECT_EQ(cells.count(), 0);
    book.setRepaint(true);
    // The hundred withheld cell signals are not sent late; one sheetsChanged stands in for them,
    // so a listener must read everything again.
    EXPECT_EQ(reset.count(), 1);
}

TEST(Workbook, LayoutSettersStoreOnlyWhatDiffersFromTheDefault) {
    Workbook book;
    // This is a copy, taken before any setter runs, and serves as the default to compare with at
    // the end. The reference l below follows the live layout instead.
    const SheetLayout empty = book.current().layout();
    EXPECT_TRUE(book.setRowHeading(2, QStringLiteral("second")));
    EXPECT_TRUE(book.setColumnHeading(3, QStringLiteral("third")));
    EXPECT_TRUE(book.setColumnWidth(5, 4, 90));  // ends in either order
    EXPECT_TRUE(book.setRowHeight(7, 6, 33));
    EXPECT_TRUE(book.setRowsHidden(9, 8, true));
    EXPECT_TRUE(book.setColumnsHidden(2, 3, true));
    const SheetLayout& l = book.current().layout();
    EXPECT_EQ(l.rowHeadings, (QHash<int32_t, QString>{{2, QStringLiteral("second")}}));
    EXPECT_EQ(l.columnHeadings, (QHash<int32_t, QString>{{3, QStringLiteral("third")}}));
    // A range is stored as one entry for each column, here 4 and 5, not as a span.
    EXPECT_EQ(l.columnWidths, (QHash<int32_t, int32_t>{{4, 90}, {5, 90}}));
    EXPECT_EQ(l.rowHeights, (QHash<int32_t, int32_t>{{6, 33}, {7, 33}}));
    EXPECT_EQ(l.hiddenRows, (QHash<int32_t, bool>{{8, true}, {9, true}}));
    EXPECT_EQ(l.hiddenColumns, (QHash<int32_t, bool>{{2, true}, {3, true}}));
    EXPECT_EQ(book.rowHeading(2), QStringLiteral("second"));
    EXPECT_EQ(book.columnWidth(4), 90);
    EXPECT_EQ(book.rowHeight(6), 33);
    // Out of the sheet: refused, nothing changed.
    EXPECT_FALSE(book.setRowHeading(0, QStringLiteral("x")));
    EXPECT_FALSE(book.setColumnHeading(kMaxColumns + 1, QStringLiteral("x")));
    EXPECT_FALSE(book.setColumnWidth(1, 2, 4001));
    EXPECT_FALSE(book.setRowHeight(1, 2, -1));
    // A range partly off the sheet is refused whole, not cut to fit. Row 1 is not shown again
    // later, so an entry left there would break the final comparison.
    EXPECT_FALSE(book.setRowsHidden(0, 2, true));
    EXPECT_FALSE(book.setColumnsHidden(1, kMaxColumns + 1, true));
    // The default value, an empty heading or shown again drops the entry.
    book.setRowHeading(2, QString());
    book.setColumnHeading(3, QString());
    book.setColumnWidth(4, 5, kDefaultColumnWidth);
    book.setRowHeight(6, 7, kDefaultRowHeight);
    book.setRowsHidden(8, 9, false);
    book.setColumnsHidden(2, 3, false);
    // Entries must be gone and not merely hold default values: a leftover width equal to the
    // default would still make the two layouts differ.
    EXPECT_TRUE(book.current().layout() == empty);
}
