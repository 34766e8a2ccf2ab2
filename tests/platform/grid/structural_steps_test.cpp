// Inserting and deleting cells among formulas: every structural step leaves each formula as
// rewriting every formula of the sheet would (the references follow their cells), every value as
// a full recalculation gives it, and one Undo puts the sheet back. A run of deletions in one
// column leaves the sheet as deleting its cells one by one from the bottom up does.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/grid/formula.h"
#include "platform/grid/formula_references.h"
#include "platform/grid/workbook.h"

using namespace korvane::platform::grid;

namespace {

constexpr int32_t kStepRows = 14, kStepColumns = 7, kStepExtent = 18;

// Numbers in A and B; from C on, formulas that read only columns to their left (so that no step
// makes a cycle): single cells, "$" references, ranges down one column, across columns, that a
// step's band holds in part, and one that does not parse but names cells in its text.
void StepsFixture(Workbook& book) {
    std::mt19937 random(93);
    const auto pick = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(random);
    };
    for (int32_t r = 1; r <= kStepRows; ++r) {
        book.setNumber(r, 1, r);
        book.setNumber(r, 2, 100 + 3 * r);
    }
    const auto cell = [](int32_t r, int32_t c, bool absRow, bool absColumn) {
        return (absColumn ? QStringLiteral("$") : QString()) + columnLetters(c) +
               (absRow ? QStringLiteral("$") : QString()) + QString::number(r);
    };
    for (int32_t c = 3; c <= kStepColumns; ++c)
        for (int32_t r = 1; r <= kStepRows; ++r) {
            const int32_t c1 = pick(1, c - 1), r1 = pick(1, kStepRows), r2 = pick(r1, kStepRows);
            QString f;
            switch ((r + c) % 5) {
                case 0:
                    f = cell(r1, c1, false, false) + u'*' + QString::number(r);
                    break;
                case 1:
                    f = cell(r1, c1, pick(0, 1), pick(0, 1)) + u'+' +
                        cell(r2, pick(1, c - 1), false, true);
                    break;
                case 2:
                    f = QStringLiteral("SUM(%1:%2)")
                            .arg(cell(r1, c1, false, false), cell(r2, c1, pick(0, 1), false));
                    break;
                case 3:
                    f = QStringLiteral("SUM(%1:%2)")
                            .arg(cell(r1, 1, false, false), cell(r2, pick(1, c - 1), false, false));
                    break;
                default:
                    f = QStringLiteral("COUNT(%1:%2)+%3")
                            .arg(cell(r1, c1, false, false), cell(r1, c1, false, false),
                                 cell(r, c - 1, false, false));
                    break;
            }
            book.setEntry(r, c, u'=' + f);
        }
    // Its parse fails (an unclosed group), yet its references follow the cells.
    book.setEntry(kStepRows + 2, 3, QStringLiteral("=A5+(B9*2"));
}

// Every cell looked at, a line each: its address, entry and shown text.
std::string StepSnapshot(const Workbook& book) {
    QStringList cells;
    for (int32_t r = 1; r <= kStepExtent; ++r)
        for (int32_t c = 1; c <= kStepExtent; ++c)
            cells << Workbook::rangeAddress(CellRange{r, c, r, c}) + u' ' + book.entry(r, c) +
                         u'|' + book.formattedText(r, c);
    return cells.join(u'\n').toStdString();
}

std::string StepEntries(const Workbook& book) {
    QStringList cells;
    for (int32_t r = 1; r <= kStepExtent; ++r)
        for (int32_t c = 1; c <= kStepExtent; ++c)
            cells << Workbook::rangeAddress(CellRange{r, c, r, c}) + u' ' + book.entry(r, c);
    return cells.join(u'\n').toStdString();
}

struct StructuralStep {
    const char* name;
    bool insert;
    CellRange range;
    ShiftKind shift;
};

// The entries every cell should hold after the step, worked out without the dependency index:
// each cell moved as the step moves it, every formula rewritten.
std::string StepExpectedEntries(const Workbook& before, const StructuralStep& step) {
    CellRange r = step.range;
    LineChange change;
    change.insert = step.insert;
    change.rows = step.shift == ShiftKind::Vertical || step.shift == ShiftKind::WholeRows;
    if (step.shift == ShiftKind::WholeRows) r.column1 = 1, r.column2 = kMaxColumns;
    if (step.shift == ShiftKind::WholeColumns) r.row1 = 1, r.row2 = kMaxRows;
    change.first = change.rows ? r.row1 : r.column1;
    change.count = change.rows ? r.row2 - r.row1 + 1 : r.column2 - r.column1 + 1;
    change.bandFirst = change.rows ? r.column1 : r.row1;
    change.bandLast = change.rows ? r.column2 : r.row2;
    std::map<std::pair<int32_t, int32_t>, QString> after;
    for (int32_t row = 1; row <= kStepExtent; ++row)
        for (int32_t column = 1; column <= kStepExtent; ++column) {
            QString entry = before.entry(row, column);
            if (entry.isEmpty()) continue;
            int32_t& along = change.rows ? row : column;
            const int32_t across = change.rows ? column : row;
            const int32_t place = along;
            if (across >= change.bandFirst && across <= change.bandLast && along >= change.first) {
                if (!change.insert && along < change.first + change.count) continue;
                along += change.insert ? change.count : -change.count;
            }
            if (entry.startsWith(u'=')) entry = u'=' + formulaAfterLineChange(entry.mid(1), change);
            after[{row, column}] = entry;
            along = place;
        }
    QStringList cells;
    for (int32_t row = 1; row <= kStepExtent; ++row)
        for (int32_t column = 1; column <= kStepExtent; ++column) {
            const auto it = after.find({row, column});
            cells << Workbook::rangeAddress(CellRange{row, column, row, column}) + u' ' +
                         (it == after.end() ? QString() : it->second);
        }
    return cells.join(u'\n').toStdString();
}

TEST(StructuralSteps, FormulasValuesAndUndoAfterEachStep) {
    const std::vector<StructuralStep> steps = {
        {"delete cell, shift up", false, {5, 1, 5, 1}, ShiftKind::Vertical},
        {"delete block, shift up", false, {3, 2, 6, 3}, ShiftKind::Vertical},
        {"insert cell, shift down", true, {4, 1, 4, 1}, ShiftKind::Vertical},
        {"insert block, shift down", true, {2, 1, 3, 2}, ShiftKind::Vertical},
        {"delete cell, shift left", false, {6, 2, 6, 2}, ShiftKind::Horizontal},
        {"delete block, shift left", false, {1, 1, 9, 2}, ShiftKind::Horizontal},
        {"insert cell, shift right", true, {7, 1, 7, 1}, ShiftKind::Horizontal},
        {"insert block, shift right", true, {4, 2, 12, 3}, ShiftKind::Horizontal},
        {"delete rows", false, {5, 1, 7, 1}, ShiftKind::WholeRows},
        {"delete first row", false, {1, 1, 1, 1}, ShiftKind::WholeRows},
        {"insert rows", true, {9, 1, 10, 1}, ShiftKind::WholeRows},
        {"delete column", false, {1, 1, 1, 1}, ShiftKind::WholeColumns},
        {"delete columns", false, {1, 2, 1, 3}, ShiftKind::WholeColumns},
        {"insert columns", true, {1, 2, 1, 3}, ShiftKind::WholeColumns},
        {"delete below every cell", false, {kStepRows, 1, kStepRows + 1, 2}, ShiftKind::Vertical},
    };
    for (const StructuralStep& step : steps) {
        SCOPED_TRACE(step.name);
        Workbook book;
        StepsFixture(book);
        const std::string original = StepSnapshot(book);
        const std::string expected = StepExpectedEntries(book, step);
        book.beginUndoStep();
        if (step.insert)
            book.insertRange(step.range, step.shift);
        else
            book.deleteRange(step.range, step.shift);
        EXPECT_EQ(StepEntries(book), expected);
        const std::string after = StepSnapshot(book);
        book.recalculate();
        EXPECT_EQ(StepSnapshot(book), after) << "a value the step left is not the formula's";
        EXPECT_TRUE(book.undo());
        EXPECT_EQ(StepSnapshot(book), original);
    }
}

TEST(StructuralSteps, DeletionsInOneStepLeaveWhatDeletingOneByOneLeaves) {
    const std::vector<std::pair<int32_t, std::vector<int32_t>>> runs = {
        {1, {3, 4, 9}},              // cells the formulas read, two adjacent
        {1, {1, 2, 3, 4, 5, 6}},     // the top of ranges, whole
        {2, {14, 2, 7, 7}},          // any order, a row twice
        {3, {1, 5, 6, 12, 13, 14}},  // formulas among formulas
        {1, {12, 13, 14, 15, 40}},   // past the last cell
    };
    for (const auto& [column, rows] : runs) {
        SCOPED_TRACE(column);
        Workbook batch, single;
        StepsFixture(batch);
        StepsFixture(single);
        const std::string original = StepSnapshot(batch);
        std::vector<int32_t> sorted = rows;
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
            single.deleteRange(CellRange{*it, column, *it, column}, ShiftKind::Vertical);
        batch.beginUndoStep();
        EXPECT_TRUE(batch.deleteCellsUp(column, rows));
        EXPECT_EQ(StepSnapshot(batch), StepSnapshot(single));
        EXPECT_EQ(batch.undoText(), QStringLiteral("Delete"));
        EXPECT_TRUE(batch.undo());
        EXPECT_EQ(StepSnapshot(batch), original);
    }
    Workbook book;
    EXPECT_FALSE(book.deleteCellsUp(1, {}));
    EXPECT_FALSE(book.deleteCellsUp(0, {1}));
}

// Many changes in one undo step, as a tool's run or a workbook window's open step gathers them:
// one Undo puts the sheet back as undoing each change in turn would. A structural step keeps
// the cells it takes off the sheet and the formulas whose references it changes, never a copy
// of the cells it moves (600 row steps on a window's sheet held some 140 MB when each kept the
// cells below it), and the sorts between the steps, whose cells lay in the first sort's block
// before them, keep nothing more.
TEST(StructuralSteps, ManyStepsInOneUndoStepKeepOneCopyOfTheirCells) {
    Workbook book;
    StepsFixture(book);
    const std::string original = StepSnapshot(book);
    const size_t formulas = book.sheet(1).formulaCount();
    book.beginUndoStep();
    size_t mostKeptByAStep = 0, keptBySorts = 0;
    for (int i = 0; i < 200; ++i) {
        size_t kept = book.undoStepCells();
        book.sortRange(CellRange{1, 1, kStepRows, 2}, {SortKey{1, i % 2 == 1}});
        if (i > 0) keptBySorts += book.undoStepCells() - kept;
        kept = book.undoStepCells();
        book.insertRange(CellRange{4 + i % 3, 1, 4 + i % 3, 1}, ShiftKind::WholeRows);
        mostKeptByAStep = std::max(mostKeptByAStep, book.undoStepCells() - kept);
        kept = book.undoStepCells();
        book.deleteRange(CellRange{5, 1, 5, 1}, ShiftKind::WholeRows);
        // The deleted row's cells (seven at most) beside the formulas.
        const size_t keptByDelete = book.undoStepCells() - kept;
        mostKeptByAStep = std::max(mostKeptByAStep, keptByDelete > 7 ? keptByDelete - 7 : 0);
    }
    EXPECT_LE(mostKeptByAStep, formulas);
    EXPECT_EQ(keptBySorts, 0u);
    EXPECT_EQ(book.undoText(), QStringLiteral("Delete"));
    const std::string after = StepSnapshot(book);
    book.recalculate();
    EXPECT_EQ(StepSnapshot(book), after) << "a value the steps left is not the formula's";
    EXPECT_TRUE(book.undo());
    EXPECT_EQ(StepSnapshot(book), original);
    EXPECT_EQ(book.undoStepChanges(), 0u);

    // Cells reached one by one and by blocks, a formula among them, on two sheets and around
    // changes of another kind (a width, a bulk write), each change taking back its own.
    Workbook mixed;
    StepsFixture(mixed);
    const std::string start = StepSnapshot(mixed);
    mixed.beginUndoStep();
    mixed.setEntry(12, 9, QStringLiteral("=A1+1"));
    mixed.clearRange(CellRange{2, 3, 4, 5}, ClearKind::All);
    mixed.setNumber(3, 4, 7);  // inside the cleared block: its copy stays the first one
    mixed.setColumnWidth(2, 2, 140);
    mixed.deleteRange(CellRange{1, 1, 1, 1}, ShiftKind::WholeColumns);
    {
        const WriteRun run(mixed);
        for (int32_t r = 1; r <= 5; ++r) mixed.setNumber(r, 12, r);
    }
    mixed.insertRange(CellRange{2, 1, 3, 1}, ShiftKind::WholeRows);
    mixed.setSelection(1, 1, 1, 1);
    mixed.insertSheets(1, 1);
    mixed.setNumber(1, 1, 5);
    mixed.setCurrentSheet(2);
    mixed.fillDown(CellRange{1, 1, 6, 2});
    EXPECT_TRUE(mixed.undo());
    EXPECT_EQ(mixed.sheetCount(), 1);
    EXPECT_EQ(StepSnapshot(mixed), start);
    EXPECT_EQ(mixed.columnWidth(2), kDefaultColumnWidth);
}

}  // namespace

namespace {

// Whole rows and columns take their heights, widths, hidden marks and headings with them, as
// LibreOffice Calc moves them; a block shifted within its rows or columns moves none of them.
TEST(StructuralSteps, WholeLinesTakeTheirLayoutWithThem) {
    Workbook book;
    for (int32_t r = 1; r <= 8; ++r) book.setNumber(r, 1, r);
    book.setRowHeight(3, 3, 40);
    book.setRowHeight(6, 6, 50);
    book.setRowsHidden(7, 7, true);
    book.setRowHeading(6, QStringLiteral("six"));
    book.setColumnWidth(3, 3, 150);
    book.setColumnsHidden(4, 4, true);
    book.setColumnHeading(3, QStringLiteral("C"));

    book.beginUndoStep();
    book.deleteRange(CellRange{4, 1, 4, 1}, ShiftKind::WholeRows);
    EXPECT_EQ(book.number(5, 1), 6);
    EXPECT_EQ(book.rowHeight(3), 40);
    EXPECT_EQ(book.rowHeight(5), 50);
    EXPECT_EQ(book.rowHeight(6), kDefaultRowHeight);
    EXPECT_TRUE(book.isRowHidden(6));
    EXPECT_FALSE(book.isRowHidden(7));
    EXPECT_EQ(book.rowHeading(5), QStringLiteral("six"));
    EXPECT_EQ(book.rowHeading(6), QString());
    // A deleted line's own layout goes with it.
    book.deleteRange(CellRange{3, 1, 3, 1}, ShiftKind::WholeRows);
    EXPECT_EQ(book.rowHeight(3), kDefaultRowHeight);
    EXPECT_EQ(book.rowHeight(4), 50);
    book.insertRange(CellRange{1, 2, 1, 3}, ShiftKind::WholeColumns);
    EXPECT_EQ(book.columnWidth(5), 150);
    EXPECT_EQ(book.columnWidth(3), kDefaultColumnWidth);
    EXPECT_TRUE(book.isColumnHidden(6));
    EXPECT_FALSE(book.isColumnHidden(4));
    EXPECT_EQ(book.columnHeading(5), QStringLiteral("C"));
    book.insertRange(CellRange{1, 1, 1, 1}, ShiftKind::Vertical);
    EXPECT_EQ(book.rowHeight(4), 50) << "a shifted block moved the rows' layout";

    EXPECT_TRUE(book.undo());
    EXPECT_EQ(book.number(4, 1), 4);
    EXPECT_EQ(book.rowHeight(3), 40);
    EXPECT_EQ(book.rowHeight(6), 50);
    EXPECT_TRUE(book.isRowHidden(7));
    EXPECT_EQ(book.rowHeading(6), QStringLiteral("six"));
    EXPECT_EQ(book.columnWidth(3), 150);
    EXPECT_TRUE(book.isColumnHidden(4));
    EXPECT_EQ(book.columnHeading(3), QStringLiteral("C"));
}

}  // namespace

namespace {

// 5,000 random steps (cells, rows and columns, inserted and deleted, on either axis, over a
// sheet of numbers and formulas of every kind) against a model that keeps each cell's entry as
// text and rewrites every formula's text as the step moves its references
// (formulaAfterLineChange): after each step every entry equals the model's and every value
// equals that of a fresh workbook given the model's entries; every seventh step is undone, which
// must give back the sheet before it exactly, and made again.
TEST(StructuralSteps, RandomStepsAgreeWithAModelThatRewritesEveryFormula) {
    constexpr int32_t kRows = 12, kColumns = 8, kLook = 16;
    std::mt19937 random(2026);
    const auto pick = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(random);
    };
    using Entries = std::map<std::pair<int32_t, int32_t>, QString>;
    // Every cell the steps can reach: a cell pushed past the looked-at corner may come back.
    const auto entriesOf = [&](const Workbook& book) {
        Entries out;
        for (int32_t r = 1; r <= 2 * kLook; ++r)
            for (int32_t c = 1; c <= 2 * kLook; ++c)
                if (const QString e = book.entry(r, c); !e.isEmpty()) out[{r, c}] = e;
        return out;
    };
    const auto shown = [&](const Workbook& book) {
        QStringList cells;
        for (int32_t r = 1; r <= kLook; ++r)
            for (int32_t c = 1; c <= kLook; ++c) cells << book.formattedText(r, c);
        return cells.join(u'|').toStdString();
    };
    const auto cell = [&](int32_t r, int32_t c) {
        return (pick(0, 3) == 0 ? QStringLiteral("$") : QString()) + columnLetters(c) +
               (pick(0, 3) == 0 ? QStringLiteral("$") : QString()) + QString::number(r);
    };
    const auto text = [](const Entries& entries) {
        QStringList lines;
        for (const auto& [at, entry] : entries)
            if (at.first <= kLook && at.second <= kLook)
                lines << Workbook::rangeAddress(
                             CellRange{at.first, at.second, at.first, at.second}) +
                             u' ' + entry;
        return lines.join(u'\n').toStdString();
    };
    // Ten rounds of 500 steps, each from a sheet of its own, so that the steps never run out of
    // cells to move.
    for (int round = 0; round < 10; ++round) {
        Workbook book;
        for (int32_t r = 1; r <= kRows; ++r)
            for (int32_t c = 1; c <= kColumns; ++c) {
                if (c <= 3 || pick(0, 2) == 0) {
                    book.setNumber(r, c, pick(-20, 40));
                    continue;
                }
                // Formulas read columns to their left only, so that no step makes a cycle.
                const int32_t c1 = pick(1, c - 1), r1 = pick(1, kRows), r2 = pick(r1, kRows);
                switch (pick(0, 3)) {
                    case 0:
                        book.setEntry(r, c, u'=' + cell(r1, c1) + u'*' + QString::number(r));
                        break;
                    case 1:
                        book.setEntry(r, c, u'=' + cell(r1, c1) + u'+' + cell(r2, pick(1, c - 1)));
                        break;
                    case 2:
                        book.setEntry(
                            r, c, QStringLiteral("=SUM(%1:%2)").arg(cell(r1, c1), cell(r2, c1)));
                        break;
                    default:
                        book.setEntry(
                            r, c, QStringLiteral("=COUNT(%1:%2)").arg(cell(r1, 1), cell(r2, c1)));
                        break;
                }
            }
        Entries model = entriesOf(book);
        for (int step = 1; step <= 500; ++step) {
            LineChange change;
            change.rows = pick(0, 1) == 0;
            change.insert = pick(0, 1) == 0;
            change.first = pick(1, change.rows ? kRows : kColumns);
            change.count = pick(1, 2);
            const int32_t kind = pick(0, 2);  // cells, whole lines, a block of cells
            const int32_t acrossEnd = change.rows ? kColumns : kRows;
            change.bandFirst = kind == 1 ? 1 : pick(1, acrossEnd);
            change.bandLast = kind == 1
                                  ? (change.rows ? kMaxColumns : kMaxRows)
                                  : std::min(acrossEnd, change.bandFirst + pick(0, kind == 2));
            const CellRange range =
                change.rows
                    ? CellRange{change.first, change.bandFirst, change.first + change.count - 1,
                                std::min(change.bandLast, kMaxColumns)}
                    : CellRange{change.bandFirst, change.first, std::min(change.bandLast, kMaxRows),
                                change.first + change.count - 1};
            const ShiftKind shift =
                kind == 1 ? (change.rows ? ShiftKind::WholeRows : ShiftKind::WholeColumns)
                          : (change.rows ? ShiftKind::Vertical : ShiftKind::Horizontal);
            SCOPED_TRACE(::testing::Message()
                         << "round " << round << " step " << step
                         << (change.insert ? " insert " : " delete ")
                         << Workbook::rangeAddress(range).toStdString() << " shift " << int(shift));
            // The model: each cell moved as the step moves it, every formula's text rewritten.
            Entries next;
            for (auto [at, entry] : model) {
                auto [row, column] = at;
                int32_t& along = change.rows ? row : column;
                const int32_t across = change.rows ? column : row;
                if (across >= change.bandFirst && across <= change.bandLast &&
                    along >= change.first) {
                    if (!change.insert && along < change.first + change.count) continue;
                    along += change.insert ? change.count : -change.count;
                }
                if (entry.startsWith(u'='))
                    entry = u'=' + formulaAfterLineChange(entry.mid(1), change);
                next[{row, column}] = entry;
            }
            const Entries before = model;
            const std::string shownBefore = shown(book);
            book.beginUndoStep();
            if (change.insert)
                book.insertRange(range, shift);
            else
                book.deleteRange(range, shift);
            model = next;
            ASSERT_EQ(text(entriesOf(book)), text(model));
            Workbook fresh;
            for (const auto& [at, entry] : model) fresh.setEntry(at.first, at.second, entry);
            ASSERT_EQ(shown(book), shown(fresh));
            if (step % 7 == 0) {
                ASSERT_TRUE(book.undo());
                ASSERT_EQ(text(entriesOf(book)), text(before));
                ASSERT_EQ(shown(book), shownBefore);
                book.beginUndoStep();
                if (change.insert)
                    book.insertRange(range, shift);
                else
                    book.deleteRange(range, shift);
                ASSERT_EQ(text(entriesOf(book)), text(model));
            }
        }
    }
}

}  // namespace

namespace {

// A formula reads only its own sheet: a step on one sheet leaves the formulas of another as
// they were, text and value, and formulas of one shape (a column filled down, a single cell and a
// range in the same place) each read their own cells however many share the parsed form.
TEST(StructuralSteps, OtherSheetsAndFormulasOfOneShapeKeepTheirOwnCells) {
    Workbook book;
    for (int32_t r = 1; r <= 6; ++r) {
        book.setNumber(r, 1, r * r);
        book.setEntry(r, 2, QStringLiteral("=A%1*2").arg(r));
    }
    book.setEntry(1, 3, QStringLiteral("=SUM(A2)"));
    book.setEntry(2, 3, QStringLiteral("=SUM(A2:A4)"));
    ASSERT_TRUE(book.insertSheets(2, 1));
    book.setCurrentSheet(2);
    for (int32_t r = 1; r <= 6; ++r) book.setNumber(r, 1, 100 + r);
    book.setEntry(1, 2, QStringLiteral("=A5+$A$6"));
    book.setCurrentSheet(1);
    // Exact: 2 r^2 for each row; 4; 4 + 9 + 16.
    for (int32_t r = 1; r <= 6; ++r) EXPECT_EQ(book.number(r, 2), 2.0 * r * r);
    EXPECT_EQ(book.number(1, 3), 4);
    EXPECT_EQ(book.number(2, 3), 29);
    book.beginUndoStep();
    book.deleteRange(CellRange{3, 1, 3, 1}, ShiftKind::WholeRows);
    EXPECT_EQ(book.entry(3, 2), QStringLiteral("=A3*2"));
    EXPECT_EQ(book.number(3, 2), 32);
    EXPECT_EQ(book.entry(2, 3), QStringLiteral("=SUM(A2:A3)"));
    EXPECT_EQ(book.number(2, 3), 20);
    book.setCurrentSheet(2);
    EXPECT_EQ(book.entry(1, 2), QStringLiteral("=A5+$A$6"));
    EXPECT_EQ(book.number(1, 2), 105 + 106);
    book.setCurrentSheet(1);
    EXPECT_TRUE(book.undo());
    EXPECT_EQ(book.entry(2, 3), QStringLiteral("=SUM(A2:A4)"));
    EXPECT_EQ(book.number(2, 3), 29);
    for (int32_t r = 1; r <= 6; ++r) EXPECT_EQ(book.number(r, 2), 2.0 * r * r);
}

}  // namespace
