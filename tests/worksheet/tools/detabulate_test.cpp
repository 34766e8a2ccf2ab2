// detabulate_test.cpp: Detabulate from its Data menu item: a refused count names its cell, and
// counts that are not whole are rounded only when the user says so.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/worksheet/tools/data_tools_fixture.h"

namespace korvane::worksheet::tools::testing {
namespace {

namespace dlg = platform::dialogs;

class DetabulateTest : public DataToolsTest {
protected:
    // Detabulate of A1:B3 (headings in row 1), the rows going to a new sheet.
    void Run() {
        outputChooser->answers = {QStringLiteral("New Sheet in ") + form_->Caption()};
        Select(1, 1, 3, 2);
        Trigger("M_Grp_5");
    }
};

TEST_F(DetabulateTest, ARefusedCountNamesItsCell) {
    const struct {
        const char* bad;
        const char* prompt;
    } cases[] = {
        {"-2",
         "Error: the cell B3 holds -2: each count of the table must be a number of 0 or more."},
        {"many",
         "Error: the cell B3 holds \"many\", which is no count.\r\n\r\nSelect only the numeric "
         "counts of the table, without its labels or headings."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bad);
        platform::grid::Workbook& book = Book({{"first", "2", "1"}, {"second", "0", c.bad}});
        Run();
        ASSERT_EQ(messages->Shown().size(), 1u);
        EXPECT_EQ(messages->Shown()[0].prompt.toStdString(), c.prompt);
        EXPECT_EQ(book.sheetCount(), 1);
        messages->ClearShown();
    }
}

// 2.5 0.5 / 3.5 0.6 by rows: halves to even give 2, 4, 0 and 1 (R 4.x: round(c(2.5, 3.5, 0.5,
// 0.6)) = 2 4 0 1), 7 rows. The question comes before anything is written; No writes nothing.
TEST_F(DetabulateTest, CountsThatAreNotWholeAreRoundedOnlyAfterYes) {
    const QString question = QStringLiteral(
        "4 counts of the table are not whole numbers (the first, A2 holds 2.5): each is rounded "
        "to the nearest whole number, halves to even, and 7 rows are written.\r\n\r\nContinue?");
    for (const int32_t answer : {dlg::kResultNo, dlg::kResultYes}) {
        SCOPED_TRACE(answer);
        platform::grid::Workbook& book = Book({{"first", "2.5", "0.5"}, {"second", "3.5", "0.6"}});
        messages->Queue(answer);
        Run();
        ASSERT_EQ(messages->Shown().size(), 1u);
        EXPECT_EQ(messages->Shown()[0].prompt, question);
        EXPECT_EQ(messages->Shown()[0].style & dlg::kYesNo, dlg::kYesNo);
        messages->ClearShown();
        if (answer == dlg::kResultNo) {
            EXPECT_EQ(book.sheetCount(), 1);
            continue;
        }
        ASSERT_EQ(book.sheetCount(), 2);
        EXPECT_EQ(book.entry(1, 1), "Row Category");
        const int rows[7] = {1, 1, 1, 1, 1, 1, 2}, columns[7] = {1, 1, 2, 2, 2, 2, 2};
        for (int w = 0; w < 7; ++w) {
            EXPECT_EQ(book.number(w + 2, 1), rows[w]) << w;
            EXPECT_EQ(book.number(w + 2, 2), columns[w]) << w;
        }
        EXPECT_EQ(book.entry(9, 1), "");
    }
}

}  // namespace
}  // namespace korvane::worksheet::tools::testing
