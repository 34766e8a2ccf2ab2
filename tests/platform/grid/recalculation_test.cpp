// recalculation_test.cpp: a change recomputes the formulas that read it, through ranges, along
// chains and into cycles, after one write, after a run of writes and after undo; the values
// always equal those of recomputing every formula.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>
#include <random>

#include "platform/grid/formula.h"
#include "platform/grid/workbook.h"

namespace korvane::platform::grid {
namespace {

// Every cell's value in a block, as kind, number, text and error.
struct Shown {
    int16_t type;
    double number;
    QString text;
    friend bool operator==(const Shown&, const Shown&) = default;
};

std::vector<Shown> Values(const Workbook& book, int32_t rows, int32_t columns) {
    std::vector<Shown> out;
    for (int32_t r = 1; r <= rows; ++r)
        for (int32_t c = 1; c <= columns; ++c)
            out.push_back({book.cellType(r, c), book.number(r, c), book.formattedText(r, c)});
    return out;
}

void PrintTo(const Shown& v, std::ostream* os) {
    *os << "type " << v.type << " \"" << v.text.toStdString() << '"';
}

TEST(Recalculation, EveryDependentGetsItsNewValue) {
    Workbook book;
    book.setEntry(1, 1, "1");
    book.setEntry(2, 1, "2");
    book.setEntry(3, 1, "3");
    book.setEntry(1, 2, "=SUM(A1:A3)");         // through a range
    book.setEntry(2, 2, "=B1*2");               // along a chain
    book.setEntry(3, 2, "=B2+A2");              // two paths to one cell
    book.setEntry(1, 4, "=SUM(A1:C100000)");    // a tall range over formulas too
    book.setEntry(3000, 5, "=SUM(A1:CZ2000)");  // wider than any bucket
    book.setEntry(5, 6, "=F6+A2");              // a cycle fed by A2
    book.setEntry(6, 6, "=F5");
    EXPECT_EQ(book.number(1, 2), 6);
    EXPECT_EQ(book.number(3, 2), 14);
    EXPECT_EQ(book.cellType(5, 6), kTypeFormulaError);
    book.setEntry(2, 1, "10");
    EXPECT_EQ(book.number(1, 2), 14);
    EXPECT_EQ(book.number(2, 2), 28);
    EXPECT_EQ(book.number(3, 2), 38);
    EXPECT_EQ(book.number(1, 4), 14 + 14 + 28 + 38);
    EXPECT_EQ(book.cellType(5, 6), kTypeFormulaError);
    EXPECT_EQ(book.cellType(3000, 5), kTypeFormulaError);  // it reads the cycle
    // Opening the cycle: every cell of it and its readers compute again.
    book.setEntry(6, 6, "4");
    EXPECT_EQ(book.number(5, 6), 14);
    EXPECT_EQ(book.number(3000, 5), 14 + (14 + 28 + 38) + 94 + 14 + 4);
    // A formula removed no longer follows what it read.
    book.setEntry(2, 2, "7");
    book.setEntry(1, 1, "100");
    EXPECT_EQ(book.number(2, 2), 7);
    EXPECT_EQ(book.number(3, 2), 17);
}

TEST(Recalculation, ARunOfWritesComputesOnceWhenItEndsAndUndoRestores) {
    Workbook book;
    for (int32_t r = 1; r <= 200; ++r) {
        book.setNumber(r, 1, r);
        book.setEntry(r, 2, QStringLiteral("=A%1*2").arg(r));
    }
    book.setEntry(1, 3, "=SUM(B1:B200)");
    EXPECT_EQ(book.number(1, 3), 200 * 201);
    const std::vector<Shown> before = Values(book, 200, 3);
    book.beginUndoStep();
    book.setRepaint(false);
    for (int32_t r = 1; r <= 200; r += 2) book.setEntry(r, 1, "0");
    book.setRepaint(true);
    EXPECT_EQ(book.number(1, 2), 0);
    EXPECT_EQ(book.number(2, 2), 4);
    EXPECT_EQ(book.number(1, 3), 2 * (100 * 101));  // the even rows only
    ASSERT_TRUE(book.undo());
    EXPECT_EQ(Values(book, 200, 3), before);
    // A write over a formula inside a run keeps the formula for undo.
    book.beginUndoStep();
    book.setRepaint(false);
    book.setNumber(5, 2, 1);
    book.setNumber(5, 1, 1000);
    book.setRepaint(true);
    EXPECT_EQ(book.number(1, 3), 200 * 201 - 10 + 1);
    ASSERT_TRUE(book.undo());
    EXPECT_EQ(book.entry(5, 2), "=A5*2");
    EXPECT_EQ(Values(book, 200, 3), before);
}

// Random edits of a small sheet, with references that fall in every kind of bucket: after each
// edit, recomputing every formula changes nothing. A formula reads the rows below its own, so
// that most of the sheet computes, but for a few references anywhere, which make cycles.
TEST(Recalculation, IncrementalResultsEqualAFullRecalculation) {
    std::mt19937 random(20261217);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const int32_t rows = 300, columns = 6;
    auto below = [&](int32_t row) {
        const int32_t r = pick(20) == 0 ? 1 + pick(rows) : row + 1 + pick(rows);
        return QStringLiteral("%1%2").arg(columnLetters(1 + pick(columns))).arg(r);
    };
    auto entry = [&](int32_t row) -> QString {
        const QString next = QString::number(row + 1);
        switch (pick(8)) {
            case 0:
            case 1:
                return QString::number(pick(100));
            case 2:
                return "=" + below(row) + "+" + below(row);
            case 3:
                return "=" + below(row) + "*2";
            case 4:
                return "=SUM(" + below(row) + ":" + below(row) + ")";
            case 5:
                return "=SUM(A" + next + ":F" + QString::number(row + 1 + pick(3000)) + ")+" +
                       below(row);
            case 6:
                return "=SUM(A" + next + ":CZ" + QString::number(row + 1 + pick(20)) + ")";
            default:
                return QString();
        }
    };
    auto write = [&](Workbook& book) {
        const int32_t row = 1 + pick(rows);
        book.setEntry(row, 1 + pick(columns), entry(row));
    };
    Workbook book;
    for (int k = 0; k < 600; ++k) write(book);
    book.recalculate();
    int computed = 0;
    for (int32_t r = 1; r <= rows; ++r)
        for (int32_t c = 1; c <= columns; ++c)
            computed += book.cellType(r, c) == kTypeFormulaNumber;
    EXPECT_GT(computed, 100);  // the sheet is no mere field of error values
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        book.beginUndoStep();
        const int what = pick(4);
        if (what == 0) {
            book.setRepaint(false);
            for (int k = 0; k < 5; ++k) write(book);
            book.setRepaint(true);
        } else if (what == 1) {
            const int32_t r = 1 + pick(rows), c = 1 + pick(columns);
            book.clearRange(CellRange{r, c, std::min(rows, r + pick(20)), c}, ClearKind::All);
        } else {
            write(book);
        }
        const std::vector<Shown> incremental = Values(book, rows, columns);
        book.recalculate();
        ASSERT_EQ(Values(book, rows, columns), incremental);
        if (pick(5) == 0) {
            ASSERT_TRUE(book.undo());
            const std::vector<Shown> undone = Values(book, rows, columns);
            book.recalculate();
            ASSERT_EQ(Values(book, rows, columns), undone);
        }
    }
}

}  // namespace
}  // namespace korvane::platform::grid
