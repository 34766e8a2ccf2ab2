// The categorical fetch: the title-row decision and its question, coding in order of first
// appearance, aligned and combined variables, and reading each column's own range only.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/test_values.h"
#include "worksheet/analysis_data.h"
#include "worksheet/worksheet_fetch.h"
#include "worksheet_fixture.h"

using namespace korvane::worksheet;
using namespace korvane::worksheet::testing;
using namespace korvane::platform;

namespace {
using korvane::testing::M;
// Runs FetchWorksheetData in its categorical modes on a fresh workbook and checks what it leaves
// in the shared analysisData(). A table case fills the sheet, sets the selection and queues the
// answers before it fetches, because the fetch works from all three. Fetched rows, labels and
// counts are read from index 1, and a row's code is the index of its label. Two further tests
// cover a column without any category and labels taken from formatted numbers, logicals, formulas
// and errors.
const QString kMiss = QStringLiteral("* (missing)");
}  // namespace

TEST_F(WorksheetTest, CategoricalFetch) {
    // What one fetched column should hold. Entries x, y, x under a title give codes {1, 2, 1},
    // labels {"x", "y"} and counts {2, 1}; M in the codes marks a missing row.
    struct Column {
        QString title;
        // The worksheet row of the first data cell: 2 when the top cell is taken as the title, 1
        // when it is data.
        int32_t firstRow;
        std::vector<double> codes;  // rows 1..N
        // In mode 4 the missing category takes a place among the labels, but its rows still carry
        // M and not that place. For a, blank, b, a, b the labels are a, missing, b, so b gets code
        // 3 and the codes are {1, M, 3, 1, 3}.
        std::vector<QString> labels;
        std::vector<int32_t> counts;
    };
    struct Case {
        const char* name;
        // Mode 3 codes each column by itself and leaves empty cells out. Mode 4 keeps the columns
        // aligned by row and counts missing cells as a category. Mode 5 joins the texts of a row
        // into one variable, so a and x become "a, x", and a missing part drops the whole row.
        int32_t mode;
        std::vector<std::pair<int32_t, std::vector<QString>>> sheet;  // column, entries from row 1
        std::vector<grid::CellRange> selection;
        std::vector<int32_t> answers;  // to the titles question; none means it is not asked
        bool result;
        std::vector<Column> columns;
        // Makes modes 3 and 5 store M for a row they would otherwise drop. Unlike in mode 4 the
        // missing rows get no label, so b keeps code 2 in {1, M, 2, 1, 2}.
        bool keepEveryRow = false;
    };
    using dialogs::kResultCancel;
    using dialogs::kResultNo;
    using dialogs::kResultYes;
    // The two columns differ in length: in mode 4 the second is padded with M for its last two
    // rows, and its missing category counts 2.
    const std::vector<QString> scores{"First", "a", "", "b", "a", "b"};
    const std::vector<QString> seconds{"Second", "x", "y", "x"};
    // The first cases settle the top row. "Sex" is not repeated below it, so it is a title. "A"
    // over B, A is repeated, so it is data and the title falls back to the column letter. The
    // two-letter "ID" is asked about: Yes makes it the title, No makes it category 1 under the
    // title "B".
    const Case cases[] = {
        {"title without a question",
         3,
         {{1, {"Sex", "M", "F", "M"}}},
         {cells(1, 1, 4)},
         {},
         true,
         {{"Sex", 2, {1, 2, 1}, {"M", "F"}, {2, 1}}}},
        {"top text repeats: no title",
         3,
         {{1, {"A", "B", "A"}}},
         {cells(1, 1, 3)},
         {},
         true,
         {{"A", 1, {1, 2, 1}, {"A", "B"}, {2, 1}}}},
        {"short top: asked, Yes",
         3,
         {{2, {"ID", "x", "y"}}},
         {cells(2, 1, 3)},
         {kResultYes},
         true,
         {{"ID", 2, {1, 2}, {"x", "y"}, {1, 1}}}},
        {"short top: asked, No",
         3,
         {{2, {"ID", "x", "y"}}},
         {cells(2, 1, 3)},
         {kResultNo},
         true,
         {{"B", 1, {1, 2, 3}, {"ID", "x", "y"}, {1, 1, 1}}}},
        {"short top: asked, Cancel",
         3,
         {{2, {"ID", "x", "y"}}},
         {cells(2, 1, 3)},
         {kResultCancel},
         false,
         {}},
        {"letter case: one category",
         3,
         {{1, {"Sex", "m", "F", "M"}}},
         {cells(1, 1, 4)},
         {},
         true,
         {{"Sex", 2, {1, 2, 1}, {"m", "F"}, {2, 1}}}},
        {"mode 4 aligns and labels missing",
         4,
         {{1, scores}, {2, seconds}},
         {cells(1, 1, 6, 2)},
         {},
         true,
         {{"First", 2, {1, M, 3, 1, 3}, {"a", kMiss, "b"}, {2, 1, 2}},
          {"Second", 2, {1, 2, 1, M, M}, {"x", "y", kMiss}, {2, 1, 2}}}},
        {"mode 3 drops empty cells",
         3,
         {{1, scores}, {2, seconds}},
         {cells(1, 1, 6, 2)},
         {},
         true,
         {{"First", 2, {1, 2, 1, 2}, {"a", "b"}, {2, 2}},
          {"Second", 2, {1, 2, 1}, {"x", "y"}, {2, 1}}}},
        {"mode 3 keeping every row",
         3,
         {{1, scores}},
         {cells(1, 1, 6)},
         {},
         true,
         {{"First", 2, {1, M, 2, 1, 2}, {"a", "b"}, {2, 2}}},
         true},
        {"mode 5 combines and drops",
         5,
         {{1, {"Grp", "a", "a", "a", "b"}}, {2, {"Sub", "x", "y", "x", "*"}}},
         {cells(1, 1, 5, 2)},
         {},
         true,
         {{"Grp, Sub", 2, {1, 2, 1}, {"a, x", "a, y"}, {2, 1}}, {"", 2, {}, {}, {}}}},
        {"mode 5 over three columns",
         5,
         {{1, {"Grp", "a", "a"}}, {2, {"Sub", "x", "X"}}, {3, {"Arm", "1", "1"}}},
         {cells(1, 1, 3, 3)},
         {},
         true,
         {{"Grp, Sub, Arm", 2, {1, 1}, {"a, x, 1"}, {2}},
          {"", 2, {}, {}, {}},
          {"", 2, {}, {}, {}}}},
        {"mode 5 keeping every row",
         5,
         {{1, {"Grp", "a", "", "a", "b"}}, {2, {"Sub", "x", "y", "x", "*"}}},
         {cells(1, 1, 5, 2)},
         {},
         true,
         {{"Grp, Sub", 2, {1, M, 1, M}, {"a, x"}, {2}}, {"", 2, {}, {}, {}}},
         true},
        // Cells below a shorter range are not the column's: C4 and C5 stay out.
        {"own range only",
         3,
         {{1, {"Sex", "M", "F", "M"}}, {3, {"Grp", "x", "y", "z", "z"}}},
         {cells(1, 1, 4), cells(3, 1, 3)},
         {},
         true,
         {{"Sex", 2, {1, 2, 1}, {"M", "F"}, {2, 1}}, {"Grp", 2, {1, 2}, {"x", "y"}, {1, 1}}}},
    };
    grid::Workbook& book = newBook()->book();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries left from a longer case would otherwise stay below the new ones.
        book.clearAll();
        for (const auto& [column, entries] : c.sheet) putColumn(book, column, 1, entries);
        book.setSelection(c.selection[0].row1, c.selection[0].column1, c.selection[0].row2,
                          c.selection[0].column2);
        for (size_t k = 1; k < c.selection.size(); ++k)
            book.addSelection(c.selection[k].row1, c.selection[k].column1, c.selection[k].row2,
                              c.selection[k].column2);
        messages->ClearShown();
        // The question comes up inside the fetch, so its answer has to be waiting beforehand.
        for (int32_t a : c.answers) messages->Queue(a);
        FetchOptions options;
        options.keepEveryRow = c.keepEveryRow;
        EXPECT_EQ(FetchWorksheetData(c.mode, 1, 3, "Select DATA", false, options), c.result);
        if (c.answers.empty()) {
            EXPECT_TRUE(messages->Shown().empty());
        } else {
            // Stops the test before Shown()[0] is read from an empty list.
            ASSERT_EQ(messages->Shown().size(), 1u);
            EXPECT_EQ(messages->Shown()[0].prompt,
                      "Does the top row of your selection contain titles?");
            EXPECT_EQ(messages->Shown()[0].caption, "Worksheet Categorical Data Selection");
            EXPECT_EQ(messages->Shown()[0].style, 16419);
        }
        if (!c.result) continue;
        const AnalysisData& d = analysisData();
        ASSERT_EQ(d.ColumnRecords.size(), c.columns.size());
        EXPECT_EQ(d.Bounds.DataLastColumn, int32_t(c.columns.size()) - 1);
        for (size_t k = 0; k < c.columns.size(); ++k) {
            SCOPED_TRACE(k);
            const Column& want = c.columns[k];
            const ColumnRecord& rec = d.ColumnRecords[k];
            EXPECT_EQ(rec.FirstRow, want.firstRow);
            // Mode 5 still makes a record for each selected column, so their number and first rows
            // are checked above, but the later records hold no data to compare.
            if (c.mode == 5 && k > 0) continue;  // only record 0 carries the combined variable
            EXPECT_EQ(rec.Title, want.title);
            ASSERT_EQ(rec.N, int32_t(want.codes.size()));
            for (size_t i = 0; i < want.codes.size(); ++i)
                EXPECT_EQ(d.DataMatrix[k][i + 1], want.codes[i]) << i + 1;
            ASSERT_EQ(rec.CategoryCount, int32_t(want.labels.size()));
            for (size_t i = 0; i < want.labels.size(); ++i) {
                EXPECT_EQ(rec.CategoryLabels[i + 1], want.labels[i]);
                EXPECT_EQ(rec.CategoryCounts[i + 1], want.counts[i]);
            }
        }
    }
}

TEST_F(WorksheetTest, CategoricalFetchWithoutUsableText) {
    grid::Workbook& book = newBook()->book();
    putColumn(book, 1, 1, {"Group", "*", "", "*"});
    // This number is in column 2, beside the selected column 1, so it must add no category. The
    // selected cells below the title are "*", blank and "*", which mode 3 drops, and the fetch
    // still succeeds with N = 0.
    book.setNumber(4, 2, 1);
    book.setSelection(1, 1, 4, 1);
    ASSERT_TRUE(FetchWorksheetData(3, 1, 1, "Select DATA", false));
    const ColumnRecord& rec = analysisData().ColumnRecords[0];
    EXPECT_EQ(rec.CategoryCount, 0);
    EXPECT_EQ(rec.N, 0);
    EXPECT_EQ(analysisData().Bounds.DataMinRows, 0);
}

// A category is the text a cell shows, whatever holds it: numbers in two formats, a logical
// beside the numbers 0 and 1, a text that reads as a number, a formula's result and an error.
// Each label is the one the grid displays (formattedText), in order of first appearance.
TEST_F(WorksheetTest, CategoricalFetchLabelsAreTheShownTexts) {
    grid::Workbook& book = newBook()->book();
    book.setText(1, 1, QStringLiteral("Dose"));
    // These fill rows 2 to 16, so the entry at index i is in row i + 2.
    const std::vector<QString> entries{"1",   "0",    "TRUE",   "2.5", "1",    "FALSE", "0", "1",
                                       "2.5", "=1/0", "=2+0.5", "1",   "TRUE", "-0.25", "1"};
    putColumn(book, 1, 2, entries);
    book.setText(17, 1, QStringLiteral("1"));  // a text "1": the same label as the number 1
    // Rows 9 and 10 hold a 1 and a 2.5 that also occur in General, so equal values must fall into
    // separate categories when their formats show different texts.
    book.setNumberFormat(grid::CellRange{9, 1, 10, 1}, QStringLiteral("0.00"));
    book.setNumberFormat(grid::CellRange{16, 1, 16, 1}, QStringLiteral("0.0"));
    book.setSelection(1, 1, 17, 1);
    ASSERT_TRUE(FetchWorksheetData(3, 1, 1, "Select DATA", false));
    // The labels as the grid shows them (formattedText, trimmed), in order of first appearance.
    QStringList want;
    std::vector<int32_t> wantCodes;
    for (int32_t row = 2; row <= 17; ++row) {
        const QString t = book.formattedText(row, 1).trimmed();
        qsizetype at = -1;
        for (qsizetype i = 0; i < want.size(); ++i)
            if (want[i].compare(t, Qt::CaseInsensitive) == 0) at = i;
        // A text joins the list only when no earlier one matches without regard to letter case, so
        // the search above finds one match at most.
        if (at < 0) {
            want << t;
            at = want.size() - 1;
        }
        wantCodes.push_back(int32_t(at) + 1);
    }
    // Written out: 1 and 2.5 under "0.00" are "1.00" and "2.50", the formula 2+0.5 in General
    // is "2.5", and the 1 under "0.0" is "1.0".
    EXPECT_EQ(want, (QStringList{"1", "0", "TRUE", "2.5", "FALSE", "1.00", "2.50", "#DIV/0!",
                                 "-0.25", "1.0"}));
    // This refers to the shared data, which the second fetch below fills again, so flags is taken
    // anew after that fetch.
    const ColumnRecord& rec = analysisData().ColumnRecords[0];
    EXPECT_EQ(rec.Title, "Dose");
    // Rows 2 to 17 all count: the error cell is a category with the label "#DIV/0!", not a missing
    // value.
    ASSERT_EQ(rec.N, 16);
    ASSERT_EQ(rec.CategoryCount, int32_t(want.size()));
    for (qsizetype i = 0; i < want.size(); ++i)
        EXPECT_EQ(rec.CategoryLabels[size_t(i) + 1], want[i]) << i;
    for (size_t i = 0; i < wantCodes.size(); ++i)
        EXPECT_EQ(analysisData().DataMatrix[0][i + 1], double(wantCodes[i])) << i + 1;
    EXPECT_EQ(rec.CategoryCounts[1], 4);  // the number 1 in General three times, the text "1"
    EXPECT_EQ(rec.CategoryCounts[4], 2);  // 2.5 typed and 2+0.5

    // Every number in one format: a logical still shows TRUE or FALSE beside 1 and 0.
    putColumn(
        book, 2, 1,
        {"Flag", "1", "TRUE", "0", "FALSE", "1", "true", "0", "3", "70000", "3", "2.5", "70000"});
    book.setSelection(1, 2, 13, 2);
    ASSERT_TRUE(FetchWorksheetData(3, 1, 1, "Select DATA", false));
    const ColumnRecord& flags = analysisData().ColumnRecords[0];
    ASSERT_EQ(flags.CategoryCount, 7);
    EXPECT_EQ(flags.CategoryLabels[1], "1");
    EXPECT_EQ(flags.CategoryLabels[2], "TRUE");
    EXPECT_EQ(flags.CategoryLabels[3], "0");
    EXPECT_EQ(flags.CategoryLabels[4], "FALSE");
    EXPECT_EQ(flags.CategoryLabels[5], "3");
    EXPECT_EQ(flags.CategoryLabels[6], "70000");
    EXPECT_EQ(flags.CategoryLabels[7], "2.5");
    // The entry "true" falls into category 2 with TRUE, and 3, 70000 and 2.5 get codes 5, 6 and 7
    // as they are first met.
    const std::vector<double> codes{1, 2, 3, 4, 1, 2, 3, 5, 6, 5, 7, 6};
    for (size_t i = 0; i < codes.size(); ++i)
        EXPECT_EQ(analysisData().DataMatrix[0][i + 1], codes[i]) << i + 1;
}
