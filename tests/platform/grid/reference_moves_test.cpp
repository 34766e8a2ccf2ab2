// Formulas that follow their cells: sorting, rows, columns and cells inserted and deleted, copy
// and paste, cut and paste. Each case starts from one sheet and checks every formula's entry and
// shown value against what LibreOffice gives for the same change, then that undo puts back the
// sheet as it was.
//
// Reference values: LibreOffice Calc 7.4.7.2, en-US, from tests/fixtures/libreoffice/
// reference_moves.bas (it builds the sheet below, makes each change and writes every cell's
// formula and shown text). The sort is LibreOffice's with its default options (references to
// the sorted cells not updated). Two differences are the program's own, marked on their rows:
// a reference whose cells are gone is written #REF! whole (LibreOffice keeps the letters or
// digits that still stand, as "A#REF!" or "$#REF!$2"), and arithmetic on it gives #REF!
// (LibreOffice gives #VALUE! there, and #REF! in SUM and COUNT).
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <functional>
#include <set>
#include <vector>

#include "platform/grid/cell_clip.h"
#include "platform/grid/grid_dialogs.h"
#include "platform/grid/grid_widget.h"
#include "platform/grid/workbook.h"
#include "tests/qt_test_app.h"

using namespace korvane::platform::grid;

namespace {

// x, y and a group in A2:C7 under headings, D2:D7 "=A2*2+$B$2" filled down, and formulas that
// read the block from outside: above, inside, across and below each change, absolute and
// relative, single cells and ranges, and A4, the row some cases delete.
void MovesFixture(Workbook& book) {
    // Row 1 holds the column headings as text. The sorts start at row 2, so these stay where they
    // are.
    const char* const headings[] = {"x", "y", "g", "f"};
    for (int32_t c = 1; c <= 4; ++c) book.setEntry(1, c, headings[c - 1]);
    // The value 1 stands twice, in A3 and A7, and both rows belong to group "a". Sorting by group
    // and then by x therefore leaves a tie between them, and the sort case depends on how it is
    // settled.
    const double x[] = {3, 1, 5, 2, 7, 1};
    const char* const group[] = {"b", "a", "b", "a", "b", "a"};
    // Index 0 to 5 fills sheet rows 2 to 7, and column B gets 10 to 60. No two rows share a B
    // value, so a sum or a $B$2 result shows which rows moved. With B2 at 10, D2 to D7 come out as
    // 16, 12, 20, 14, 24 and 12.
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t row = i + 2;
        book.setNumber(row, 1, x[i]);
        book.setNumber(row, 2, 10.0 * (i + 1));
        book.setEntry(row, 3, group[i]);
        // Only %1 is replaced by the row. $B$2 is the same in all six formulas, so moving or
        // deleting that one cell shows up in the whole of column D.
        book.setEntry(row, 4, QStringLiteral("=A%1*2+$B$2").arg(row));
    }
    // These land in F1:F10, beside the block and in the same rows, so deleting rows can remove a
    // formula as well as the cells it reads. F4, F8 and F9 read A4 alone, as an absolute
    // reference, as an operand and as a one-cell range. F10 spans two columns, so a change to
    // column A alone covers only part of it.
    const char* const summaries[] = {"=SUM(A2:A7)", "=AVERAGE(A2:A7)", "=COUNT(B2:B7)", "=$A$4",
                                     "=A3",         "=SUM(A2:A3)",     "=SUM(A5:A7)",   "=A4*10",
                                     "=SUM(A4:A4)", "=SUM($A$2:$B$7)"};
    // The loop bound has to match the ten entries of the array. Entry r - 1 goes to row r, and the
    // expected tables name the formulas by those rows.
    for (int32_t r = 1; r <= 10; ++r) book.setEntry(r, 6, summaries[r - 1]);
    // E1 reads a formula instead of a number. When D2 turns into an error, the text "=D2" can stay
    // valid while the value shown becomes #REF!, which tests that errors carry over.
    book.setEntry(1, 5, "=D2");
    // Row 8 stays empty between the block and these totals. The cut of A2:A7 to A3 needs that gap,
    // since its last value lands in A8 and must not overwrite A9.
    book.setEntry(9, 1, "=SUM(A2:A7)");
    // A10 reads both a formula below the block and a number in it, so one change can move its two
    // references by different amounts. Inserting row 4 gives "=A10+A2" in A11: A9 moved down and
    // A2 did not.
    book.setEntry(10, 1, "=A9+A2");
}

// A formula outside this square is seen neither by the snapshot nor by the search for unexpected
// formulas. The cases reach row 12 (F12 after inserting two rows) and column K (the copy to H1),
// so a new case that goes further needs a larger extent.
constexpr int32_t kMovesExtent = 14;  // rows and columns looked at: A1:N14

// Every cell looked at, with its entry and shown text.
QStringList MovesSnapshot(const Workbook& book) {
    // Cells are listed row by row in a fixed order, so two snapshots can be compared as plain
    // lists of 14 * 14 = 196 strings. Entry and shown text are both kept because an undo could
    // restore a formula but leave an old result showing.
    QStringList cells;
    for (int32_t r = 1; r <= kMovesExtent; ++r)
        for (int32_t c = 1; c <= kMovesExtent; ++c)
            cells << book.entry(r, c) + u'|' + book.formattedText(r, c);
    return cells;
}

// The cell is an address such as "F10", the entry includes its leading "=", and the shown text is
// the result as the sheet formats it, for example "3.16666666666667" for 19 / 6.
struct MovesFormula {
    const char* cell;
    const char* entry;
    const char* shown;
};

using MovesChange = std::function<void(Workbook&, GridWidget&)>;

// The formula list has to be complete, not a sample: MovesCheck compares the set of listed cells
// with the set it finds, so a missing row fails just as a wrong one does. Numbers and text that
// moved are not listed. They are checked through the formulas that read them.
struct MovesCase {
    const char* name;
    // The change gets both the workbook and the grid. Row, column, cell and sort cases use the
    // workbook alone, while clipboard cases go through the grid.
    MovesChange change;
    std::vector<MovesFormula> formulas;  // every formula cell of A1:N14 after the change
};

// Selects the block, copies or cuts it through the grid (the clipboard), and pastes at the cell.
MovesChange MovesClipboard(bool cut, CellRange from, int32_t row, int32_t column) {
    // The captures are by value because the returned function runs later, inside MovesCheck, when
    // the parameters of this call no longer exist.
    return [=](Workbook& b, GridWidget& g) {
        // The selection has to be set before the cut or copy, since neither call is given a range.
        b.setSelection(from.row1, from.column1, from.row2, from.column2);
        if (cut)
            g.cut();
        else
            g.copy();
        // The paste target is the top-left cell of the new block, so cutting A2:A4 to row 2,
        // column 8 fills H2:H4. It is set after the cut or copy so that the source is still
        // selected when that runs.
        b.setActiveCell(row, column);
        g.paste();
    };
}
MovesChange MovesCopy(CellRange from, int32_t row, int32_t column) {
    return MovesClipboard(false, from, row, column);
}
MovesChange MovesCut(CellRange from, int32_t row, int32_t column) {
    return MovesClipboard(true, from, row, column);
}

// Runs each case on a new workbook, so no case sees the changes of the one before. It compares the
// listed formulas, then looks for formulas that are not listed, then undoes the change and
// compares the whole area with the start.
void MovesCheck(const std::vector<MovesCase>& cases) {
    // Qt needs an application object before a widget is created, and the clipboard cases use it
    // too, so this comes before the first GridWidget.
    korvane::testing::EnsureApp();
    for (const MovesCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The grid holds a pointer to the book. Declaring the book first means the grid is
        // destroyed before it.
        Workbook book;
        GridWidget grid(&book);
        MovesFixture(book);
        // Taken after the fixture is filled and before the change, this is the state that undo has
        // to reach.
        const QStringList before = MovesSnapshot(book);
        // Starting a step here keeps the filling of the fixture apart from the change. Without the
        // boundary, the undo below could take back the fixture as well and the final comparison
        // would fail.
        book.beginUndoStep();
        c.change(book, grid);
        // Sets make the comparison independent of the order in which a case lists its cells, which
        // is by row in some tables and grouped in pairs in others.
        std::set<QString> expected, found;
        for (const MovesFormula& f : c.formulas) {
            expected.insert(QString::fromLatin1(f.cell));
            std::vector<CellRange> at;
            // The assertion guards the use of at[0] below. A failed ASSERT returns from MovesCheck
            // at once, so a mistyped address also stops the remaining cases, while the EXPECT
            // checks report and carry on.
            ASSERT_TRUE(Workbook::parseAddressList(QString::fromLatin1(f.cell), at));
            SCOPED_TRACE(f.cell);
            // Entry and shown text are compared separately because either can be wrong alone.
            // After column B is deleted, D1 must still read "=C2" and yet show #REF!.
            EXPECT_EQ(book.entry(at[0].row1, at[0].column1), QString::fromLatin1(f.entry));
            EXPECT_EQ(book.formattedText(at[0].row1, at[0].column1), QString::fromLatin1(f.shown));
        }
        // Searches the area for entries that start with "=", which includes those holding #REF!.
        // This finds formulas left behind or written to a wrong place, such as a D2 still present
        // after it was cut to J9.
        for (int32_t r = 1; r <= kMovesExtent; ++r)
            for (int32_t col = 1; col <= kMovesExtent; ++col)
                if (book.entry(r, col).startsWith(u'='))
                    found.insert(Workbook::rangeAddress(CellRange{r, col, r, col}));
        // Equality works both ways: a formula in a place the case does not list fails, and so does
        // a listed cell that no longer holds a formula.
        EXPECT_EQ(found, expected);
        // A single undo must take back the whole change. For cut and paste that means the emptied
        // source, the overwritten target and the rewritten references together, because the
        // snapshot is compared after this one call.
        EXPECT_TRUE(book.undo());
        EXPECT_EQ(MovesSnapshot(book), before);
    }
}

}  // namespace

TEST(ReferencesFollowCells, Sort) {
    // Each formula moves with its row and keeps the offsets of its relative references, as Fill
    // Down gives them; references from outside the block name the same cells as before.
    MovesCheck({
        {"sort C then A",
         [](Workbook& b, GridWidget&) {
             // Keys are tried in order, group first and then x, both ascending. Group "a" gives x
             // of 1, 1 and 2, group "b" 3, 5 and 7. The two rows with x = 1 tie and must keep
             // their earlier order: the one with B = 20 comes first, so $B$2 is 20 and D2 shows 1
             // * 2 + 20 = 22. In the other order B2 would be 60 and D2 would show 62.
             b.sortRange(CellRange{2, 1, 7, 4}, {{3, true}, {1, true}});
         },
         {
             {"E1", "=D2", "22"},
             {"F1", "=SUM(A2:A7)", "19"},
             {"D2", "=A2*2+$B$2", "22"},
             {"F2", "=AVERAGE(A2:A7)", "3.16666666666667"},
             {"D3", "=A3*2+$B$2", "22"},
             {"F3", "=COUNT(B2:B7)", "6"},
             {"D4", "=A4*2+$B$2", "24"},
             {"F4", "=$A$4", "2"},
             {"D5", "=A5*2+$B$2", "26"},
             {"F5", "=A3", "1"},
             {"D6", "=A6*2+$B$2", "30"},
             {"F6", "=SUM(A2:A3)", "2"},
             {"D7", "=A7*2+$B$2", "34"},
             {"F7", "=SUM(A5:A7)", "15"},
             {"F8", "=A4*10", "20"},
             {"A9", "=SUM(A2:A7)", "19"},
             {"F9", "=SUM(A4:A4)", "2"},
             {"A10", "=A9+A2", "20"},
             {"F10", "=SUM($A$2:$B$7)", "229"},
         }},
        {"sort A descending",
         [](Workbook& b, GridWidget&) {
             // The x values become 7, 5, 3, 2, 1, 1 and B2 becomes 50, so D2 shows 7 * 2 + 50 =
             // 64. F6 still reads A2:A3 and now adds 7 + 5 = 12, while the totals over the whole
             // block stay at 19 and 229 because sorting only rearranges it.
             b.sortRange(CellRange{2, 1, 7, 4}, {{1, false}});
         },
         {
             {"E1", "=D2", "64"},
             {"F1", "=SUM(A2:A7)", "19"},
             {"D2", "=A2*2+$B$2", "64"},
             {"F2", "=AVERAGE(A2:A7)", "3.16666666666667"},
             {"D3", "=A3*2+$B$2", "60"},
             {"F3", "=COUNT(B2:B7)", "6"},
             {"D4", "=A4*2+$B$2", "56"},
             {"F4", "=$A$4", "3"},
             {"D5", "=A5*2+$B$2", "54"},
             {"F5", "=A3", "5"},
             {"D6", "=A6*2+$B$2", "52"},
             {"F6", "=SUM(A2:A3)", "12"},
             {"D7", "=A7*2+$B$2", "52"},
             {"F7", "=SUM(A5:A7)", "4"},
             {"F8", "=A4*10", "30"},
             {"A9", "=SUM(A2:A7)", "19"},
             {"F9", "=SUM(A4:A4)", "3"},
             {"A10", "=A9+A2", "26"},
             {"F10", "=SUM($A$2:$B$7)", "229"},
         }},
    });
}

// Inserting rows moves references at or below the new row, and a range grows only when the row
// falls inside it. Deleting shrinks a range by the rows it loses, and a reference becomes #REF!
// when none of its cells remain. Formula cells move or disappear with their own rows at the same
// time.
TEST(ReferencesFollowCells, InsertAndDeleteRows) {
    MovesCheck({
        {"insert row 4",
         [](Workbook& b, GridWidget&) {
             // Row 4 lies inside A2:A7, which grows to A2:A8, and the new blank cell leaves the
             // sum at 19 and the count at 6. A2:A3 ends just above the insertion and does not
             // grow. A4:A4 moves as a whole to A5:A5.
             b.insertRange(CellRange{4, 1, 4, 1}, ShiftKind::WholeRows);
         },
         {
             {"E1", "=D2", "16"},
             {"F1", "=SUM(A2:A8)", "19"},
             {"D2", "=A2*2+$B$2", "16"},
             {"F2", "=AVERAGE(A2:A8)", "3.16666666666667"},
             {"D3", "=A3*2+$B$2", "12"},
             {"F3", "=COUNT(B2:B8)", "6"},
             {"D5", "=A5*2+$B$2", "20"},
             {"F5", "=$A$5", "5"},
             {"D6", "=A6*2+$B$2", "14"},
             {"F6", "=A3", "1"},
             {"D7", "=A7*2+$B$2", "24"},
             {"F7", "=SUM(A2:A3)", "4"},
             {"D8", "=A8*2+$B$2", "12"},
             {"F8", "=SUM(A6:A8)", "10"},
             {"F9", "=A5*10", "50"},
             {"A10", "=SUM(A2:A8)", "19"},
             {"F10", "=SUM(A5:A5)", "5"},
             {"A11", "=A10+A2", "22"},
             {"F11", "=SUM($A$2:$B$8)", "229"},
         }},
        {"insert rows 4-5",
         [](Workbook& b, GridWidget&) {
             // The height of the range sets how many rows are added. References to row 4 and below
             // move by two, so $A$4 becomes $A$6, and the formula itself moves from F4 to F6.
             b.insertRange(CellRange{4, 1, 5, 1}, ShiftKind::WholeRows);
         },
         {
             {"E1", "=D2", "16"},
             {"F1", "=SUM(A2:A9)", "19"},
             {"D2", "=A2*2+$B$2", "16"},
             {"F2", "=AVERAGE(A2:A9)", "3.16666666666667"},
             {"D3", "=A3*2+$B$2", "12"},
             {"F3", "=COUNT(B2:B9)", "6"},
             {"D6", "=A6*2+$B$2", "20"},
             {"F6", "=$A$6", "5"},
             {"D7", "=A7*2+$B$2", "14"},
             {"F7", "=A3", "1"},
             {"D8", "=A8*2+$B$2", "24"},
             {"F8", "=SUM(A2:A3)", "4"},
             {"D9", "=A9*2+$B$2", "12"},
             {"F9", "=SUM(A7:A9)", "10"},
             {"F10", "=A6*10", "50"},
             {"A11", "=SUM(A2:A9)", "19"},
             {"F11", "=SUM(A6:A6)", "5"},
             {"A12", "=A11+A2", "22"},
             {"F12", "=SUM($A$2:$B$9)", "229"},
         }},
        {"insert row 2",
         [](Workbook& b, GridWidget&) {
             // Row 2 is the first row of the ranges, so they move down whole, from A2:A7 to A3:A8,
             // instead of growing. The range given here is in column 3, yet columns A to F all
             // move: with WholeRows only the rows of the range count.
             b.insertRange(CellRange{2, 3, 2, 3}, ShiftKind::WholeRows);
         },
         {
             {"E1", "=D3", "16"},
             {"F1", "=SUM(A3:A8)", "19"},
             {"D3", "=A3*2+$B$3", "16"},
             {"F3", "=AVERAGE(A3:A8)", "3.16666666666667"},
             {"D4", "=A4*2+$B$3", "12"},
             {"F4", "=COUNT(B3:B8)", "6"},
             {"D5", "=A5*2+$B$3", "20"},
             {"F5", "=$A$5", "5"},
             {"D6", "=A6*2+$B$3", "14"},
             {"F6", "=A4", "1"},
             {"D7", "=A7*2+$B$3", "24"},
             {"F7", "=SUM(A3:A4)", "4"},
             {"D8", "=A8*2+$B$3", "12"},
             {"F8", "=SUM(A6:A8)", "10"},
             {"F9", "=A5*10", "50"},
             {"A10", "=SUM(A3:A8)", "19"},
             {"F10", "=SUM(A5:A5)", "5"},
             {"A11", "=A10+A3", "22"},
             {"F11", "=SUM($A$3:$B$8)", "229"},
         }},
        {"insert row 8",
         [](Workbook& b, GridWidget&) {
             // Row 8 is just below the last row of the block, so A2:A7 must not grow. The formulas
             // from row 8 down still move: "=A4*10" goes from F8 to F9 with its text unchanged.
             b.insertRange(CellRange{8, 1, 8, 1}, ShiftKind::WholeRows);
         },
         {
             {"E1", "=D2", "16"},
             {"F1", "=SUM(A2:A7)", "19"},
             {"D2", "=A2*2+$B$2", "16"},
             {"F2", "=AVERAGE(A2:A7)", "3.16666666666667"},
             {"D3", "=A3*2+$B$2", "12"},
             {"F3", "=COUNT(B2:B7)", "6"},
             {"D4", "=A4*2+$B$2", "20"},
             {"F4", "=$A$4", "5"},
             {"D5", "=A5*2+$B$2", "14"},
             {"F5", "=A3", "1"},
             {"D6", "=A6*2+$B$2", "24"},
             {"F6", "=SUM(A2:A3)", "4"},
             {"D7", "=A7*2+$B$2", "12"},
             {"F7", "=SUM(A5:A7)", "10"},
             {"F9", "=A4*10", "50"},
             {"A10", "=SUM(A2:A7)", "19"},
             {"F10", "=SUM(A4:A4)", "5"},
             {"A11", "=A10+A2", "22"},
             {"F11", "=SUM($A$2:$B$7)", "229"},
         }},
        {"delete row 4",
         [](Workbook& b, GridWidget&) {
             // A4 = 5 and B4 = 30 go, so the sum falls from 19 to 14, the average is 14 / 5 = 2.8
             // and the two-column total is 229 - 35 = 194. F4 disappears with its row, while the
             // old F8 and F9 survive in F7 and F8 and have lost the one cell they read.
             b.deleteRange(CellRange{4, 1, 4, 1}, ShiftKind::WholeRows);
         },
         {
             {"E1", "=D2", "16"},
             {"F1", "=SUM(A2:A6)", "14"},
             {"D2", "=A2*2+$B$2", "16"},
             {"F2", "=AVERAGE(A2:A6)", "2.8"},
             {"D3", "=A3*2+$B$2", "12"},
             {"F3", "=COUNT(B2:B6)", "5"},
             {"D4", "=A4*2+$B$2", "14"},
             {"F4", "=A3", "1"},
             {"D5", "=A5*2+$B$2", "24"},
             {"F5", "=SUM(A2:A3)", "4"},
             {"D6", "=A6*2+$B$2", "12"},
             {"F6", "=SUM(A4:A6)", "10"},
             {"F7", "=#REF!*10", "#REF!"},  // LibreOffice: =A#REF!*10, #VALUE!
             {"A8", "=SUM(A2:A6)", "14"},
             {"F8", "=SUM(#REF!)", "#REF!"},  // LibreOffice: =SUM(A#REF!:A#REF!), #REF!
             {"A9", "=A8+A2", "17"},
             {"F9", "=SUM($A$2:$B$6)", "194"},
         }},
        {"delete rows 3-4",
         [](Workbook& b, GridWidget&) {
             // A2:A3 loses only its second cell and becomes A2:A2, showing 3, whereas "=A3" loses
             // its only cell and becomes #REF!. A2:A7 keeps four cells with 3 + 2 + 7 + 1 = 13, so
             // the average is 3.25.
             b.deleteRange(CellRange{3, 2, 4, 2}, ShiftKind::WholeRows);
         },
         {
             {"E1", "=D2", "16"},
             {"F1", "=SUM(A2:A5)", "13"},
             {"D2", "=A2*2+$B$2", "16"},
             {"F2", "=AVERAGE(A2:A5)", "3.25"},
             {"D3", "=A3*2+$B$2", "14"},
             {"F3", "=#REF!", "#REF!"},  // LibreOffice: =A#REF!, #REF!
             {"D4", "=A4*2+$B$2", "24"},
             {"F4", "=SUM(A2:A2)", "3"},
             {"D5", "=A5*2+$B$2", "12"},
             {"F5", "=SUM(A3:A5)", "10"},
             {"F6", "=#REF!*10", "#REF!"},  // LibreOffice: =A#REF!*10, #VALUE!
             {"A7", "=SUM(A2:A5)", "13"},
             {"F7", "=SUM(#REF!)", "#REF!"},  // LibreOffice: =SUM(A#REF!:A#REF!), #REF!
             {"A8", "=A7+A2", "16"},
             {"F8", "=SUM($A$2:$B$5)", "173"},
         }},
        {"delete row 3",
         [](Workbook& b, GridWidget&) {
             // The counterpart of deleting row 4: now the reference to A3 is lost, and those to A4
             // survive as A3 and still show 5. The COUNT formula of F3 goes with its row, so it is
             // not listed.
             b.deleteRange(CellRange{3, 1, 3, 1}, ShiftKind::WholeRows);
         },
         {
             {"E1", "=D2", "16"},
             {"F1", "=SUM(A2:A6)", "18"},
             {"D2", "=A2*2+$B$2", "16"},
             {"F2", "=AVERAGE(A2:A6)", "3.6"},
             {"D3", "=A3*2+$B$2", "20"},
             {"F3", "=$A$3", "5"},
             {"D4", "=A4*2+$B$2", "14"},
             {"F4", "=#REF!", "#REF!"},  // LibreOffice: =A#REF!, #REF!
             {"D5", "=A5*2+$B$2", "24"},
             {"F5", "=SUM(A2:A2)", "3"},
             {"D6", "=A6*2+$B$2", "12"},
             {"F6", "=SUM(A4:A6)", "10"},
             {"F7", "=A3*10", "50"},
             {"A8", "=SUM(A2:A6)", "18"},
             {"F8", "=SUM(A3:A3)", "5"},
             {"A9", "=A8+A2", "21"},
             {"F9", "=SUM($A$2:$B$6)", "208"},
         }},
        {"delete rows 6-8",
         [](Workbook& b, GridWidget&) {
             // The deletion starts inside A2:A7 and runs past its end, so the range is cut back to
             // A2:A5, with 3 + 1 + 5 + 2 = 11. Column B keeps 100, which makes the two-column
             // total 111. F6, F7 and F8 are removed, and A9 and A10 move up three rows to A6 and
             // A7.
             b.deleteRange(CellRange{6, 1, 8, 1}, ShiftKind::WholeRows);
         },
         {
             {"E1", "=D2", "16"},
             {"F1", "=SUM(A2:A5)", "11"},
             {"D2", "=A2*2+$B$2", "16"},
             {"F2", "=AVERAGE(A2:A5)", "2.75"},
             {"D3", "=A3*2+$B$2", "12"},
             {"F3", "=COUNT(B2:B5)", "4"},
             {"D4", "=A4*2+$B$2", "20"},
             {"F4", "=$A$4", "5"},
             {"D5", "=A5*2+$B$2", "14"},
             {"F5", "=A3", "1"},
             {"A6", "=SUM(A2:A5)", "11"},
             {"F6", "=SUM(A4:A4)", "5"},
             {"A7", "=A6+A2", "14"},
             {"F7", "=SUM($A$2:$B$5)", "111"},
         }},
    });
}

// The same rules as for rows, turned sideways. The formulas in D, E and F move with their columns,
// while A9 and A10 stay put unless column A itself is deleted.
TEST(ReferencesFollowCells, InsertAndDeleteColumns) {
    MovesCheck({
        {"insert column B",
         [](Workbook& b, GridWidget&) {
             // Only references to column B and beyond change. $B$2 becomes $C$2, and $A$2:$B$7
             // grows to $A$2:$C$7 because the new column falls between its ends. The blank column
             // adds nothing, so the total is still 229.
             b.insertRange(CellRange{1, 2, 1, 2}, ShiftKind::WholeColumns);
         },
         {
             {"F1", "=E2", "16"},
             {"G1", "=SUM(A2:A7)", "19"},
             {"E2", "=A2*2+$C$2", "16"},
             {"G2", "=AVERAGE(A2:A7)", "3.16666666666667"},
             {"E3", "=A3*2+$C$2", "12"},
             {"G3", "=COUNT(C2:C7)", "6"},
             {"E4", "=A4*2+$C$2", "20"},
             {"G4", "=$A$4", "5"},
             {"E5", "=A5*2+$C$2", "14"},
             {"G5", "=A3", "1"},
             {"E6", "=A6*2+$C$2", "24"},
             {"G6", "=SUM(A2:A3)", "4"},
             {"E7", "=A7*2+$C$2", "12"},
             {"G7", "=SUM(A5:A7)", "10"},
             {"G8", "=A4*10", "50"},
             {"A9", "=SUM(A2:A7)", "19"},
             {"G9", "=SUM(A4:A4)", "5"},
             {"A10", "=A9+A2", "22"},
             {"G10", "=SUM($A$2:$C$7)", "229"},
         }},
        {"delete column B",
         [](Workbook& b, GridWidget&) {
             // Only the column of the range matters, so row 5 has no effect. Every D formula loses
             // $B$2 and shows #REF! from its new place in C. COUNT of a lost range must give #REF!
             // as well, not 0. The two-column range shrinks to $A$2:$A$7 and totals 19.
             b.deleteRange(CellRange{5, 2, 5, 2}, ShiftKind::WholeColumns);
         },
         {
             {"D1", "=C2", "#REF!"},  // LibreOffice: =C2, #VALUE!
             {"E1", "=SUM(A2:A7)", "19"},
             {"C2", "=A2*2+#REF!", "#REF!"},  // LibreOffice: =A2*2+$#REF!$2, #VALUE!
             {"E2", "=AVERAGE(A2:A7)", "3.16666666666667"},
             {"C3", "=A3*2+#REF!", "#REF!"},    // LibreOffice: =A3*2+$#REF!$2, #VALUE!
             {"E3", "=COUNT(#REF!)", "#REF!"},  // LibreOffice: =COUNT(#REF!2:#REF!7), #REF!
             {"C4", "=A4*2+#REF!", "#REF!"},    // LibreOffice: =A4*2+$#REF!$2, #VALUE!
             {"E4", "=$A$4", "5"},
             {"C5", "=A5*2+#REF!", "#REF!"},  // LibreOffice: =A5*2+$#REF!$2, #VALUE!
             {"E5", "=A3", "1"},
             {"C6", "=A6*2+#REF!", "#REF!"},  // LibreOffice: =A6*2+$#REF!$2, #VALUE!
             {"E6", "=SUM(A2:A3)", "4"},
             {"C7", "=A7*2+#REF!", "#REF!"},  // LibreOffice: =A7*2+$#REF!$2, #VALUE!
             {"E7", "=SUM(A5:A7)", "10"},
             {"E8", "=A4*10", "50"},
             {"A9", "=SUM(A2:A7)", "19"},
             {"E9", "=SUM(A4:A4)", "5"},
             {"A10", "=A9+A2", "22"},
             {"E10", "=SUM($A$2:$A$7)", "19"},
         }},
        {"delete column A",
         [](Workbook& b, GridWidget&) {
             // A9 and A10 go with column A. The old column B is now A, so $B$2 becomes $A$2 and
             // COUNT still finds six numbers. E10 has the same text as after deleting column B,
             // but its range now covers the old B values and shows 210 instead of 19.
             b.deleteRange(CellRange{1, 1, 1, 1}, ShiftKind::WholeColumns);
         },
         {
             {"D1", "=C2", "#REF!"},              // LibreOffice: =C2, #VALUE!
             {"E1", "=SUM(#REF!)", "#REF!"},      // LibreOffice: =SUM(#REF!2:#REF!7), #REF!
             {"C2", "=#REF!*2+$A$2", "#REF!"},    // LibreOffice: =#REF!2*2+$A$2, #VALUE!
             {"E2", "=AVERAGE(#REF!)", "#REF!"},  // LibreOffice: =AVERAGE(#REF!2:#REF!7), #REF!
             {"C3", "=#REF!*2+$A$2", "#REF!"},    // LibreOffice: =#REF!3*2+$A$2, #VALUE!
             {"E3", "=COUNT(A2:A7)", "6"},
             {"C4", "=#REF!*2+$A$2", "#REF!"},  // LibreOffice: =#REF!4*2+$A$2, #VALUE!
             {"E4", "=#REF!", "#REF!"},         // LibreOffice: =$#REF!$4, #REF!
             {"C5", "=#REF!*2+$A$2", "#REF!"},  // LibreOffice: =#REF!5*2+$A$2, #VALUE!
             {"E5", "=#REF!", "#REF!"},         // LibreOffice: =#REF!3, #REF!
             {"C6", "=#REF!*2+$A$2", "#REF!"},  // LibreOffice: =#REF!6*2+$A$2, #VALUE!
             {"E6", "=SUM(#REF!)", "#REF!"},    // LibreOffice: =SUM(#REF!2:#REF!3), #REF!
             {"C7", "=#REF!*2+$A$2", "#REF!"},  // LibreOffice: =#REF!7*2+$A$2, #VALUE!
             {"E7", "=SUM(#REF!)", "#REF!"},    // LibreOffice: =SUM(#REF!5:#REF!7), #REF!
             {"E8", "=#REF!*10", "#REF!"},      // LibreOffice: =#REF!4*10, #VALUE!
             {"E9", "=SUM(#REF!)", "#REF!"},    // LibreOffice: =SUM(#REF!4:#REF!4), #REF!
             {"E10", "=SUM($A$2:$A$7)", "210"},
         }},
        {"delete columns B-C",
         [](Workbook& b, GridWidget&) {
             // No formula reads column C, so the results match those of deleting column B alone,
             // with the formulas one column further left: D ends up in B, E in C and F in D.
             b.deleteRange(CellRange{1, 2, 1, 3}, ShiftKind::WholeColumns);
         },
         {
             {"C1", "=B2", "#REF!"},  // LibreOffice: =B2, #VALUE!
             {"D1", "=SUM(A2:A7)", "19"},
             {"B2", "=A2*2+#REF!", "#REF!"},  // LibreOffice: =A2*2+$#REF!$2, #VALUE!
             {"D2", "=AVERAGE(A2:A7)", "3.16666666666667"},
             {"B3", "=A3*2+#REF!", "#REF!"},    // LibreOffice: =A3*2+$#REF!$2, #VALUE!
             {"D3", "=COUNT(#REF!)", "#REF!"},  // LibreOffice: =COUNT(#REF!2:#REF!7), #REF!
             {"B4", "=A4*2+#REF!", "#REF!"},    // LibreOffice: =A4*2+$#REF!$2, #VALUE!
             {"D4", "=$A$4", "5"},
             {"B5", "=A5*2+#REF!", "#REF!"},  // LibreOffice: =A5*2+$#REF!$2, #VALUE!
             {"D5", "=A3", "1"},
             {"B6", "=A6*2+#REF!", "#REF!"},  // LibreOffice: =A6*2+$#REF!$2, #VALUE!
             {"D6", "=SUM(A2:A3)", "4"},
             {"B7", "=A7*2+#REF!", "#REF!"},  // LibreOffice: =A7*2+$#REF!$2, #VALUE!
             {"D7", "=SUM(A5:A7)", "10"},
             {"D8", "=A4*10", "50"},
             {"A9", "=SUM(A2:A7)", "19"},
             {"D9", "=SUM(A4:A4)", "5"},
             {"A10", "=A9+A2", "22"},
             {"D10", "=SUM($A$2:$A$7)", "19"},
         }},
    });
}

// The three bands are chosen to cover some ranges wholly and others only in part. Formulas in
// columns or rows outside the band stay where they are, but their references still follow the
// cells that moved.
TEST(ReferencesFollowCells, InsertAndDeleteCells) {
    // Only the cells of the band move: a range the band holds only in part is left alone.
    MovesCheck({
        {"insert cells A4:B4 down",
         [](Workbook& b, GridWidget&) {
             // Columns A and B move down from row 4 while D and F stay, so D4 now reads
             // "=A5*2+$B$2" from one row higher. $A$2:$B$7 grows to $B$8 because the band covers
             // both of its columns.
             b.insertRange(CellRange{4, 1, 4, 2}, ShiftKind::Vertical);
         },
         {
             {"E1", "=D2", "16"},          {"F1", "=SUM(A2:A8)", "19"},
             {"D2", "=A2*2+$B$2", "16"},   {"F2", "=AVERAGE(A2:A8)", "3.16666666666667"},
             {"D3", "=A3*2+$B$2", "12"},   {"F3", "=COUNT(B2:B8)", "6"},
             {"D4", "=A5*2+$B$2", "20"},   {"F4", "=$A$5", "5"},
             {"D5", "=A6*2+$B$2", "14"},   {"F5", "=A3", "1"},
             {"D6", "=A7*2+$B$2", "24"},   {"F6", "=SUM(A2:A3)", "4"},
             {"D7", "=A8*2+$B$2", "12"},   {"F7", "=SUM(A6:A8)", "10"},
             {"F8", "=A5*10", "50"},       {"F9", "=SUM(A5:A5)", "5"},
             {"A10", "=SUM(A2:A8)", "19"}, {"F10", "=SUM($A$2:$B$8)", "229"},
             {"A11", "=A10+A2", "22"},
         }},
        {"delete cell A4 up",
         [](Workbook& b, GridWidget&) {
             // Only column A closes up. D4 stays in place and loses A4, the cell it read.
             // $A$2:$B$7 keeps its address because column B is outside the band, and it now totals
             // 14 + 210 = 224. A9 and A10 move up to A8 and A9.
             b.deleteRange(CellRange{4, 1, 4, 1}, ShiftKind::Vertical);
         },
         {
             {"E1", "=D2", "16"},
             {"F1", "=SUM(A2:A6)", "14"},
             {"D2", "=A2*2+$B$2", "16"},
             {"F2", "=AVERAGE(A2:A6)", "2.8"},
             {"D3", "=A3*2+$B$2", "12"},
             {"F3", "=COUNT(B2:B7)", "6"},
             {"D4", "=#REF!*2+$B$2", "#REF!"},  // LibreOffice: =A#REF!*2+$B$2, #VALUE!
             {"F4", "=#REF!", "#REF!"},         // LibreOffice: =$A$#REF!, #REF!
             {"D5", "=A4*2+$B$2", "14"},
             {"F5", "=A3", "1"},
             {"D6", "=A5*2+$B$2", "24"},
             {"F6", "=SUM(A2:A3)", "4"},
             {"D7", "=A6*2+$B$2", "12"},
             {"F7", "=SUM(A4:A6)", "10"},
             {"A8", "=SUM(A2:A6)", "14"},
             {"F8", "=#REF!*10", "#REF!"},  // LibreOffice: =A#REF!*10, #VALUE!
             {"A9", "=A8+A2", "17"},
             {"F9", "=SUM(#REF!)", "#REF!"},  // LibreOffice: =SUM(A#REF!:A#REF!), #REF!
             {"F10", "=SUM($A$2:$B$7)", "224"},
         }},
        {"insert cells A4:A5 right",
         [](Workbook& b, GridWidget&) {
             // Rows 4 and 5 move one column right, formulas included: D4 goes to E4 and F4 to G4.
             // A reference to A4 alone follows it to B4, but A2:A7 keeps its address and now adds
             // 3 + 1 + 7 + 1 = 12. In $A$2:$B$7, the 30 and 40 are pushed out to column C, which
             // leaves 229 - 70 = 159.
             b.insertRange(CellRange{4, 1, 5, 1}, ShiftKind::Horizontal);
         },
         {
             {"E1", "=D2", "16"},
             {"F1", "=SUM(A2:A7)", "12"},
             {"D2", "=A2*2+$B$2", "16"},
             {"F2", "=AVERAGE(A2:A7)", "3"},
             {"D3", "=A3*2+$B$2", "12"},
             {"F3", "=COUNT(B2:B7)", "6"},
             {"E4", "=B4*2+$B$2", "20"},
             {"G4", "=$B$4", "5"},
             {"E5", "=B5*2+$B$2", "14"},
             {"G5", "=A3", "1"},
             {"D6", "=A6*2+$B$2", "24"},
             {"F6", "=SUM(A2:A3)", "4"},
             {"D7", "=A7*2+$B$2", "12"},
             {"F7", "=SUM(A5:A7)", "8"},
             {"F8", "=B4*10", "50"},
             {"A9", "=SUM(A2:A7)", "12"},
             {"F9", "=SUM(B4:B4)", "5"},
             {"A10", "=A9+A2", "15"},
             {"F10", "=SUM($A$2:$B$7)", "159"},
         }},
    });
}

// The source formulas must stay unchanged beside the copies. Copying F1 to G3 is two rows down and
// one column right, so A2:A7 becomes B4:B9 and adds 30 + 40 + 50 + 60 = 180. Copying F5 to H1 goes
// four rows up, which would take A3 above row 1, hence #REF!. COUNT(C4:C9) gives 0 because column
// C holds text.
TEST(ReferencesFollowCells, CopyAndPaste) {
    // Relative references move by the paste's offset, absolute ones stay; one moved off the
    // sheet becomes #REF!.
    std::vector<MovesCase> cases = {
        {"copy A1:D7 to H1",
         MovesCopy(CellRange{1, 1, 7, 4}, 1, 8),
         {
             {"E1", "=D2", "16"},
             {"F1", "=SUM(A2:A7)", "19"},
             {"D2", "=A2*2+$B$2", "16"},
             {"F2", "=AVERAGE(A2:A7)", "3.16666666666667"},
             {"K2", "=H2*2+$B$2", "16"},
             {"D3", "=A3*2+$B$2", "12"},
             {"F3", "=COUNT(B2:B7)", "6"},
             {"K3", "=H3*2+$B$2", "12"},
             {"D4", "=A4*2+$B$2", "20"},
             {"F4", "=$A$4", "5"},
             {"K4", "=H4*2+$B$2", "20"},
             {"D5", "=A5*2+$B$2", "14"},
             {"F5", "=A3", "1"},
             {"K5", "=H5*2+$B$2", "14"},
             {"D6", "=A6*2+$B$2", "24"},
             {"F6", "=SUM(A2:A3)", "4"},
             {"K6", "=H6*2+$B$2", "24"},
             {"D7", "=A7*2+$B$2", "12"},
             {"F7", "=SUM(A5:A7)", "10"},
             {"K7", "=H7*2+$B$2", "12"},
             {"F8", "=A4*10", "50"},
             {"A9", "=SUM(A2:A7)", "19"},
             {"F9", "=SUM(A4:A4)", "5"},
             {"A10", "=A9+A2", "22"},
             {"F10", "=SUM($A$2:$B$7)", "229"},
         }},
        {"copy F1:F10 to G3",
         MovesCopy(CellRange{1, 6, 10, 6}, 3, 7),
         {
             {"E1", "=D2", "16"},
             {"F1", "=SUM(A2:A7)", "19"},
             {"D2", "=A2*2+$B$2", "16"},
             {"F2", "=AVERAGE(A2:A7)", "3.16666666666667"},
             {"D3", "=A3*2+$B$2", "12"},
             {"F3", "=COUNT(B2:B7)", "6"},
             {"G3", "=SUM(B4:B9)", "180"},
             {"D4", "=A4*2+$B$2", "20"},
             {"F4", "=$A$4", "5"},
             {"G4", "=AVERAGE(B4:B9)", "45"},
             {"D5", "=A5*2+$B$2", "14"},
             {"F5", "=A3", "1"},
             {"G5", "=COUNT(C4:C9)", "0"},
             {"D6", "=A6*2+$B$2", "24"},
             {"F6", "=SUM(A2:A3)", "4"},
             {"G6", "=$A$4", "5"},
             {"D7", "=A7*2+$B$2", "12"},
             {"F7", "=SUM(A5:A7)", "10"},
             {"G7", "=B5", "40"},
             {"F8", "=A4*10", "50"},
             {"G8", "=SUM(B4:B5)", "70"},
             {"A9", "=SUM(A2:A7)", "19"},
             {"F9", "=SUM(A4:A4)", "5"},
             {"G9", "=SUM(B7:B9)", "60"},
             {"A10", "=A9+A2", "22"},
             {"F10", "=SUM($A$2:$B$7)", "229"},
             {"G10", "=B6*10", "500"},
             {"G11", "=SUM(B6:B6)", "50"},
             {"G12", "=SUM($A$2:$B$7)", "229"},
         }},
        {"copy F5:F6 to H1",
         MovesCopy(CellRange{5, 6, 6, 6}, 1, 8),
         {
             {"E1", "=D2", "16"},
             {"F1", "=SUM(A2:A7)", "19"},
             {"H1", "=#REF!", "#REF!"},  // LibreOffice: =C#REF!, #REF!
             {"D2", "=A2*2+$B$2", "16"},
             {"F2", "=AVERAGE(A2:A7)", "3.16666666666667"},
             {"H2", "=SUM(#REF!)", "#REF!"},  // LibreOffice: =SUM(C#REF!:C#REF!), #REF!
             {"D3", "=A3*2+$B$2", "12"},
             {"F3", "=COUNT(B2:B7)", "6"},
             {"D4", "=A4*2+$B$2", "20"},
             {"F4", "=$A$4", "5"},
             {"D5", "=A5*2+$B$2", "14"},
             {"F5", "=A3", "1"},
             {"D6", "=A6*2+$B$2", "24"},
             {"F6", "=SUM(A2:A3)", "4"},
             {"D7", "=A7*2+$B$2", "12"},
             {"F7", "=SUM(A5:A7)", "10"},
             {"F8", "=A4*10", "50"},
             {"A9", "=SUM(A2:A7)", "19"},
             {"F9", "=SUM(A4:A4)", "5"},
             {"A10", "=A9+A2", "22"},
             {"F10", "=SUM($A$2:$B$7)", "229"},
         }},
    };
    // Paste Special, entries as typed, pastes the same cells.
    MovesCase special = cases[0];
    // This is a copy of the first case and keeps its list of expected formulas. Only the name and
    // the way of pasting differ.
    special.name = "copy A1:D7, paste special at H1";
    // This change is written out instead of using MovesCopy because it has to look at the
    // clipboard between copy and paste and go through the dialog.
    special.change = [](Workbook& b, GridWidget& g) {
        b.setSelection(1, 1, 7, 4);
        g.copy();
        // Other programs read the cells as they are shown.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), b.copyText(CellRange{1, 1, 7, 4}));
        // D2 appears in the text as 16, its shown value, not as a formula. Cells are separated by
        // tabs and rows end in a carriage return and line feed.
        EXPECT_TRUE(
            QGuiApplication::clipboard()->text().startsWith("x\ty\tg\tf\r\n3\t10\tb\t16\r\n"));
        b.setActiveCell(1, 8);
        // The scripted dialogs have to be in place, with their answer queued, before
        // pasteSpecialDialog is called. The answer sets the paste kind to AsTyped.
        ScopedScriptedGridDialogs dialogs;
        dialogs->Queue([](GridDialogData& d) { d.paste = PasteKind::AsTyped; });
        // The clipboard text carries shown values only, so the expected "=H2*2+$B$2" in K2 cannot
        // come from it. It has to come from the callback, which pastes the cells the grid copied,
        // at row 1, column 8.
        pasteSpecialDialog(b, QGuiApplication::clipboard()->text(), nullptr, 0,
                           [&] { return g.pasteCopiedCells(1, 8); });
    };
    cases.push_back(special);
    MovesCheck(cases);
}

// Cutting A2:A4 to H2 turns D2 into "=H2*2+$B$2", but A2:A7 is only partly cut, keeps its address
// and adds 2 + 7 + 1 = 10. Cutting A5:A6 to B6 overwrites 50 and 60, so F10 shows 229 - 110 = 119.
// In the cut of A2:A7 to A3 source and target overlap, and no value may be lost: F1 follows to
// A3:A8 and still shows 19. F5 moved to B3 still reads "=A3", where a copy would have shifted it.
TEST(ReferencesFollowCells, CutAndPaste) {
    // A reference that lies wholly in the cut block follows it, absolute or relative, also in
    // the moved formulas themselves; every other reference keeps naming its cells, also a range
    // the block covers only in part.
    MovesCheck({
        {"cut A2:A4 to H2",
         MovesCut(CellRange{2, 1, 4, 1}, 2, 8),
         {
             {"E1", "=D2", "16"},
             {"F1", "=SUM(A2:A7)", "10"},
             {"D2", "=H2*2+$B$2", "16"},
             {"F2", "=AVERAGE(A2:A7)", "3.33333333333333"},
             {"D3", "=H3*2+$B$2", "12"},
             {"F3", "=COUNT(B2:B7)", "6"},
             {"D4", "=H4*2+$B$2", "20"},
             {"F4", "=$H$4", "5"},
             {"D5", "=A5*2+$B$2", "14"},
             {"F5", "=H3", "1"},
             {"D6", "=A6*2+$B$2", "24"},
             {"F6", "=SUM(H2:H3)", "4"},
             {"D7", "=A7*2+$B$2", "12"},
             {"F7", "=SUM(A5:A7)", "10"},
             {"F8", "=H4*10", "50"},
             {"A9", "=SUM(A2:A7)", "10"},
             {"F9", "=SUM(H4:H4)", "5"},
             {"A10", "=A9+H2", "13"},
             {"F10", "=SUM($A$2:$B$7)", "220"},
         }},
        {"cut D2 to J9",
         MovesCut(CellRange{2, 4, 2, 4}, 9, 10),
         {
             {"E1", "=J9", "16"},
             {"F1", "=SUM(A2:A7)", "19"},
             {"F2", "=AVERAGE(A2:A7)", "3.16666666666667"},
             {"D3", "=A3*2+$B$2", "12"},
             {"F3", "=COUNT(B2:B7)", "6"},
             {"D4", "=A4*2+$B$2", "20"},
             {"F4", "=$A$4", "5"},
             {"D5", "=A5*2+$B$2", "14"},
             {"F5", "=A3", "1"},
             {"D6", "=A6*2+$B$2", "24"},
             {"F6", "=SUM(A2:A3)", "4"},
             {"D7", "=A7*2+$B$2", "12"},
             {"F7", "=SUM(A5:A7)", "10"},
             {"F8", "=A4*10", "50"},
             {"A9", "=SUM(A2:A7)", "19"},
             {"F9", "=SUM(A4:A4)", "5"},
             {"J9", "=A2*2+$B$2", "16"},
             {"A10", "=A9+A2", "22"},
             {"F10", "=SUM($A$2:$B$7)", "229"},
         }},
        {"cut A5:A6 to B6",
         MovesCut(CellRange{5, 1, 6, 1}, 6, 2),
         {
             {"E1", "=D2", "16"},
             {"F1", "=SUM(A2:A7)", "10"},
             {"D2", "=A2*2+$B$2", "16"},
             {"F2", "=AVERAGE(A2:A7)", "2.5"},
             {"D3", "=A3*2+$B$2", "12"},
             {"F3", "=COUNT(B2:B7)", "6"},
             {"D4", "=A4*2+$B$2", "20"},
             {"F4", "=$A$4", "5"},
             {"D5", "=B6*2+$B$2", "14"},
             {"F5", "=A3", "1"},
             {"D6", "=B7*2+$B$2", "24"},
             {"F6", "=SUM(A2:A3)", "4"},
             {"D7", "=A7*2+$B$2", "12"},
             {"F7", "=SUM(A5:A7)", "1"},
             {"F8", "=A4*10", "50"},
             {"A9", "=SUM(A2:A7)", "10"},
             {"F9", "=SUM(A4:A4)", "5"},
             {"A10", "=A9+A2", "13"},
             {"F10", "=SUM($A$2:$B$7)", "119"},
         }},
        {"cut A2:A7 to A3",
         MovesCut(CellRange{2, 1, 7, 1}, 3, 1),
         {
             {"E1", "=D2", "16"},
             {"F1", "=SUM(A3:A8)", "19"},
             {"D2", "=A3*2+$B$2", "16"},
             {"F2", "=AVERAGE(A3:A8)", "3.16666666666667"},
             {"D3", "=A4*2+$B$2", "12"},
             {"F3", "=COUNT(B2:B7)", "6"},
             {"D4", "=A5*2+$B$2", "20"},
             {"F4", "=$A$5", "5"},
             {"D5", "=A6*2+$B$2", "14"},
             {"F5", "=A4", "1"},
             {"D6", "=A7*2+$B$2", "24"},
             {"F6", "=SUM(A3:A4)", "4"},
             {"D7", "=A8*2+$B$2", "12"},
             {"F7", "=SUM(A6:A8)", "10"},
             {"F8", "=A5*10", "50"},
             {"A9", "=SUM(A3:A8)", "19"},
             {"F9", "=SUM(A5:A5)", "5"},
             {"A10", "=A9+A3", "22"},
             {"F10", "=SUM($A$2:$B$7)", "228"},
         }},
        {"cut F5 to B3",
         MovesCut(CellRange{5, 6, 5, 6}, 3, 2),
         {
             {"E1", "=D2", "16"},
             {"F1", "=SUM(A2:A7)", "19"},
             {"D2", "=A2*2+$B$2", "16"},
             {"F2", "=AVERAGE(A2:A7)", "3.16666666666667"},
             {"B3", "=A3", "1"},
             {"D3", "=A3*2+$B$2", "12"},
             {"F3", "=COUNT(B2:B7)", "6"},
             {"D4", "=A4*2+$B$2", "20"},
             {"F4", "=$A$4", "5"},
             {"D5", "=A5*2+$B$2", "14"},
             {"D6", "=A6*2+$B$2", "24"},
             {"F6", "=SUM(A2:A3)", "4"},
             {"D7", "=A7*2+$B$2", "12"},
             {"F7", "=SUM(A5:A7)", "10"},
             {"F8", "=A4*10", "50"},
             {"A9", "=SUM(A2:A7)", "19"},
             {"F9", "=SUM(A4:A4)", "5"},
             {"A10", "=A9+A2", "22"},
             {"F10", "=SUM($A$2:$B$7)", "210"},
         }},
    });
}

// Encodes a clip of two unlike cells, decodes it and compares the parts, then feeds the decoder
// damaged versions of the same bytes.
TEST(ReferencesFollowCells, CopiedCellsKeepWhatTheyHoldOnTheClipboardAndDamageIsRefused) {
    CellClip clip;
    // The block is B3:C4, two rows by two columns. The limits tested further down, on the count
    // and on cell positions, follow from this size.
    clip.source = CellRange{3, 2, 4, 3};
    CellClip::Cell formula;
    formula.content.kind = ValueKind::Number;
    formula.content.number = 16;
    // The formula is stored without its leading "=", beside the number it last gave, so the clip
    // has to carry both.
    formula.content.formula = "A3*2+$B$2";
    formula.style.numberFormat = "dd/mm/yyyy";
    formula.style.bold = true;
    formula.style.horizontal = HorizontalAlignment::Right;
    formula.style.fillColour = 0xFFC0C0C0;
    CellClip::Cell text;
    // Cell positions count from 0 at the block's top-left corner, so row 1, column 1 is the last
    // cell of this block, which is C4 on the sheet.
    text.row = 1;
    text.column = 1;
    text.content.kind = ValueKind::Text;
    // The tab would split the cell in two if it travelled as tab-separated text, and the accented
    // letter takes two bytes in UTF-8. Both must come back unchanged.
    text.content.text = QString::fromUtf8("tab\there, \xC3\xA9");
    text.content.error = FormulaError::None;
    // The order matters: the checks below take index 0 as the formula cell and index 1 as the text
    // cell.
    clip.cells = {formula, text};
    const QByteArray bytes = encodeCellClip(clip);
    CellClip back;
    ASSERT_TRUE(decodeCellClip(bytes, back));
    EXPECT_EQ(back.source, clip.source);
    // An assertion rather than an expectation, because the next lines index both cells and must
    // not run on a shorter list.
    ASSERT_EQ(back.cells.size(), 2u);
    EXPECT_EQ(back.cells[0].content, formula.content);
    EXPECT_EQ(back.cells[0].style, formula.style);
    EXPECT_EQ(back.cells[1].row, 1);
    EXPECT_EQ(back.cells[1].content, text.content);

    // Cut short, another format, a count beyond the block or a cell outside it: refused, the
    // clip left as it was.
    QByteArray wrongMagic = bytes;
    // Changing the first byte breaks the format's mark while the rest of the data stays valid, so
    // a refusal here comes from that check alone.
    wrongMagic[0] = 'X';
    QByteArray hugeCount = bytes;
    // Offset 20 is tied to the layout of the header: if a field before the count changes size,
    // this line would damage something else. With this byte set to 0x7F the count is at least 127,
    // far above the four cells the block can hold.
    hugeCount[20] = char(0x7F);  // the count follows the magic and the block's corners
    CellClip outside = clip;
    // With two rows in the block the valid positions are 0 and 1, so 2 is the first one outside.
    // The clip is encoded normally, so it is well formed and only the position can be the reason
    // to refuse it.
    outside.cells[1].row = 2;
    // The cuts fall in different places: three bytes off the end leaves the last cell incomplete,
    // ten bytes end before the count, and the empty array has no header at all. The added "x"
    // shows that bytes left over after a complete clip are refused too.
    for (const QByteArray& damaged :
         {bytes.left(bytes.size() - 3), bytes.left(10), QByteArray(), wrongMagic, hugeCount,
          encodeCellClip(outside), bytes + "x"}) {
        // Each round starts from a fresh copy of the good clip, so one damaged input cannot affect
        // the check of the next.
        CellClip kept = back;
        EXPECT_FALSE(decodeCellClip(damaged, kept));
        // The decoder may write to its output only once the input has proved valid. Clearing it
        // first, or filling it cell by cell, could leave a count other than 2 here.
        EXPECT_EQ(kept.cells.size(), 2u);
    }
}
