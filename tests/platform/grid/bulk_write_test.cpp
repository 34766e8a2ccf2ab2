// bulk_write_test.cpp: cells written with the update switch off are one undo command that puts
// every cell back, also cells written twice, and the cells between them stay untouched.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/grid/workbook.h"

namespace korvane::platform::grid {
namespace {

QStringList Entries(const Workbook& book, int32_t rows, int32_t columns) {
    QStringList out;
    for (int32_t r = 1; r <= rows; ++r)
        for (int32_t c = 1; c <= columns; ++c) out << book.entry(r, c);
    return out;
}

TEST(BulkWrite, OneUndoPutsEveryCellBack) {
    Workbook book;
    book.setEntry(1, 1, "a");
    book.setEntry(2, 1, "5");
    book.setEntry(3, 1, "b");
    book.setNumberFormat(CellRange{4, 1, 4, 1}, "0.00");
    book.setEntry(4, 1, "7");
    const QStringList before = Entries(book, 6, 3);
    const QString shown = book.formattedText(4, 1);
    int modified = 0;
    QObject::connect(&book, &Workbook::modified, [&] { ++modified; });
    book.beginUndoStep();
    book.setRepaint(false);
    book.setEntry(1, 1, "x");
    book.setNumber(2, 1, 9);
    book.setEntry(1, 1, "y");  // written twice: undo gives back "a", not "x"
    book.setText(4, 1, "");    // a value emptied, its format kept
    book.setNumber(6, 3, 1);   // an empty cell filled
    EXPECT_EQ(modified, 0);    // announced once, when the run ends
    EXPECT_EQ(book.entry(1, 1), "y");
    book.setRepaint(true);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(book.entry(3, 1), "b");
    EXPECT_EQ(book.entry(6, 3), "1");
    // A command after the run is a step of its own within the same undo step.
    book.setEntry(5, 2, "z");
    ASSERT_TRUE(book.undo());
    EXPECT_EQ(Entries(book, 6, 3), before);
    EXPECT_EQ(book.formattedText(4, 1), shown);
    EXPECT_FALSE(book.canUndo());
}

TEST(BulkWrite, FormulasAreComputedOnceWhenTheRunEnds) {
    Workbook book;
    book.setEntry(1, 1, "2");
    book.setEntry(1, 2, "=A1*3");
    book.beginUndoStep();
    book.setRepaint(false);
    book.setNumber(1, 1, 5);
    book.setRepaint(true);
    EXPECT_EQ(book.number(1, 2), 15);
    ASSERT_TRUE(book.undo());
    EXPECT_EQ(book.number(1, 2), 6);
}

}  // namespace
}  // namespace korvane::platform::grid
