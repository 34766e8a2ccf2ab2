// tabulate_test.cpp: Tabulate and Detabulate on a workbook in memory: the tables written as
// text labels and counts, "* (missing)" left out, cells kept in their rows, and the refusals.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/detabulate_computation.h"
#include "analyses/tables/tables_routines.h"
#include "platform/grid/workbook.h"
#include "tests/analyses/tables/tables_test_support.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::tables {
namespace {

using analyses::testing::AnalysisTest;
using testing::RecordColumns;
namespace dialogs = platform::dialogs;

TEST(Detabulate, CellsKeepTheirRows) {
    using K = CountCell;
    struct Case {
        const char* name;
        std::vector<std::vector<CountCell>> columns;
        int32_t fault;
        std::vector<int32_t> rows, cols;
    };
    const Case cases[] = {
        // 2 0 / 1 3 (hand expansion).
        {"two by two",
         {{{K::Number, 2}, {K::Number, 1}}, {{K::Number, 0}, {K::Number, 3}}},
         0,
         {1, 1, 2, 2, 2, 2},
         {1, 1, 1, 2, 2, 2}},
        // The empty cell counts 0 and the count below it stays in row 2.
        {"empty cell",
         {{{K::Empty, 0}, {K::Number, 1}}, {{K::Number, 1}, {K::Empty, 0}}},
         0,
         {1, 2},
         {2, 1}},
        // Halves to even: 2.5 gives 2, 3.5 gives 4, 0.5 none, 0.6 one.
        {"rounding",
         {{{K::Number, 2.5}, {K::Number, 0.5}}, {{K::Number, 3.5}, {K::Number, 0.6}}},
         0,
         {1, 1, 1, 1, 1, 1, 2},
         {1, 1, 2, 2, 2, 2, 2}},
        {"negative cell", {{{K::Number, -1}}, {{K::Number, 2}}}, kDetabulateInvalidCell, {}, {}},
        {"text cell", {{{K::Other, 0}}, {{K::Number, 2}}}, kDetabulateTextCell, {}, {}},
        // The limit counts the rows written: 60000 + 4000 passes, one more does not.
        {"at the limit", {{{K::Number, 60000}}, {{K::Number, 4000}}}, 0, {}, {}},
        {"over the limit", {{{K::Number, 60000}}, {{K::Number, 4001}}}, kDetabulateTooMany, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DetabulateResult r = ExpandCountTable(c.columns);
        EXPECT_EQ(r.fault, c.fault);
        if (c.fault == kDetabulateInvalidCell || c.fault == kDetabulateTextCell) {
            EXPECT_EQ(r.faultColumn, 1);
            EXPECT_EQ(r.faultRow, 1);
        }
        // Only the rounding case holds counts that are not whole: four, the first 2.5.
        const bool rounding = std::string(c.name) == "rounding";
        EXPECT_EQ(r.fractionalCount, rounding ? 4 : 0);
        EXPECT_EQ(r.fractionalColumn, rounding ? 1 : 0);
        EXPECT_EQ(r.fractionalRow, rounding ? 1 : 0);
        if (std::string(c.name) == "at the limit") {
            EXPECT_EQ(r.rowCategory.size(), 64000u);
            continue;
        }
        EXPECT_EQ(r.rowCategory, c.rows);
        EXPECT_EQ(r.columnCategory, c.cols);
    }
}

class TabulateTest : public AnalysisTest {
public:
    void SetUp() override {
        AnalysisTest::SetUp();
        RegisterTablesRoutines();
    }
};

TEST_F(TabulateTest, TablesOnTheWorksheet) {
    // Smoker by Sex, with a missing Sex cell; labels that read as numbers stay text.
    platform::grid::Workbook& book = NewBook(RecordColumns({"Smoker", "Sex"}, {{{"no", "F"}, 3},
                                                                               {{"yes", ""}, 1},
                                                                               {{"no", "M"}, 2},
                                                                               {{"yes", "F"}, 1},
                                                                               {{"yes", "M"}, 4}}));
    Select(Columns({1}, 12));
    Select(Columns({2}, 12));
    AnswerMessage(dialogs::kResultYes);  // sorted
    resultChooser->answers = {"New Sheet in Book 1"};
    worksheet::CallMenuRoutine("RunTabulate", worksheet::MenuCall{140782, 0});
    ASSERT_EQ(book.sheetCount(), 2);
    book.setCurrentSheet(1);
    // Hand count: no-F 3, no-M 2, yes-F 1, yes-M 4; the record with no Sex is in no cell.
    EXPECT_EQ(book.text(1, 1), "(n = 10)");
    EXPECT_EQ(book.text(1, 2), "Sex:F");
    EXPECT_EQ(book.text(1, 3), "Sex:M");
    EXPECT_EQ(book.text(1, 4), "");  // no "* (missing)" column
    EXPECT_EQ(book.text(2, 1), "Smoker:no");
    EXPECT_EQ(book.text(3, 1), "Smoker:yes");
    EXPECT_EQ(book.number(2, 2), 3);
    EXPECT_EQ(book.number(2, 3), 2);
    EXPECT_EQ(book.number(3, 2), 1);
    EXPECT_EQ(book.number(3, 3), 4);
    EXPECT_EQ(book.cellType(2, 1), platform::grid::kTypeText);
}

TEST_F(TabulateTest, DetabulateWritesOneRowPerObservation) {
    platform::grid::Workbook& book = NewBook({{"first", {"2", "1"}}, {"second", {"0", "3"}}});
    Select(Columns({1, 2}, 3));
    resultChooser->answers = {"New Sheet in Book 1"};
    worksheet::CallMenuRoutine("RunDetabulate", worksheet::MenuCall{140783, 0});
    ASSERT_EQ(book.sheetCount(), 2);
    book.setCurrentSheet(1);
    EXPECT_EQ(book.text(1, 1), "Row Category");
    EXPECT_EQ(book.text(1, 2), "Column Category");
    const int rows[6] = {1, 1, 2, 2, 2, 2}, cols[6] = {1, 1, 1, 2, 2, 2};
    for (int w = 0; w < 6; ++w) {
        EXPECT_EQ(book.number(w + 2, 1), rows[w]) << w;
        EXPECT_EQ(book.number(w + 2, 2), cols[w]) << w;
    }
    EXPECT_EQ(book.text(8, 1), "");
}

TEST_F(TabulateTest, DetabulateRefusesANegativeOrTextCell) {
    // The cell at fault is named: the counts stand in rows 2 and 3 under their headings. A
    // count beyond the limit names its cell and the limit.
    const std::pair<const char*, QString> cases[] = {
        {"-2", QStringLiteral("Error: the cell A3 holds -2: each count of the table must be a "
                              "number of 0 or more.")},
        {"many", QStringLiteral("Error: the cell A3 holds \"many\", which is no count.\r\n\r\n"
                                "Select only the numeric counts of the table, without its labels "
                                "or headings.")},
        {"1e308", QStringLiteral("Number of observations exceeds row limit of worksheet.\r\n\r\n"
                                 "The counts of the table may add up to at most 64000 rows; the "
                                 "largest, in cell A3, is 1E+308.")}};
    for (const auto& [bad, prompt] : cases) {
        SCOPED_TRACE(bad);
        messages->ClearShown();
        platform::grid::Workbook& book = NewBook({{"first", {"2", bad}}, {"second", {"0", "3"}}});
        Select(Columns({1, 2}, 3));
        worksheet::CallMenuRoutine("RunDetabulate", worksheet::MenuCall{140783, 0});
        ASSERT_FALSE(MessagePrompts().empty());
        EXPECT_EQ(MessagePrompts().back(), prompt);
        EXPECT_EQ(book.sheetCount(), 1);
    }
}

// The table Tabulate has just written, selected with its label column: the refusal says what
// to select.
TEST_F(TabulateTest, DetabulateOfATabulatedTableWithItsLabels) {
    platform::grid::Workbook& book = NewBook(
        RecordColumns({"Smoker", "Sex"}, {{{"no", "F"}, 3}, {{"no", "M"}, 2}, {{"yes", "F"}, 1}}));
    Select(Columns({1}, 7));
    Select(Columns({2}, 7));
    AnswerMessage(dialogs::kResultYes);  // sorted
    resultChooser->answers = {"New Sheet in Book 1"};
    worksheet::CallMenuRoutine("RunTabulate", worksheet::MenuCall{140782, 0});
    ASSERT_EQ(book.sheetCount(), 2);
    book.setCurrentSheet(1);
    ASSERT_EQ(book.text(2, 1), "Smoker:no");
    messages->ClearShown();
    Select(Columns({1, 2, 3}, 3));
    worksheet::CallMenuRoutine("RunDetabulate", worksheet::MenuCall{140783, 0});
    ASSERT_FALSE(MessagePrompts().empty());
    EXPECT_TRUE(MessagePrompts().back().contains(
        QStringLiteral("Select only the numeric counts of the table")))
        << MessagePrompts().back().toStdString();
    EXPECT_EQ(book.sheetCount(), 2);
}

}  // namespace
}  // namespace korvane::analyses::tables
