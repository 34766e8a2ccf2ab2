// The worksheet data fetch in its numeric modes: titles, first rows, packing and in-place
// reading, the analysis data it leaves, and the selection panel ending the wait.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/worksheet_fetch.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "platform/dialogs/dialog_context.h"
#include "tests/support/test_values.h"
#include "worksheet/analysis_data.h"
#include "worksheet/cell_access.h"
#include "worksheet_fixture.h"

using namespace korvane::worksheet;
using namespace korvane::worksheet::testing;
using namespace korvane::platform;
namespace dialogs = korvane::platform::dialogs;
using Action = ScriptedSelection::Action;

namespace {
using korvane::testing::M;
}

TEST_F(WorksheetTest, NumericFetchOfOneColumn) {
    struct Case {
        const char* name;
        int32_t mode;
        int32_t firstRow;              // worksheet row of the first entry
        std::vector<QString> entries;  // from firstRow down
        std::vector<QString> above;    // rows firstRow-2, firstRow-1 ("" for empty)
        int32_t selTop, selBottom;
        QString title;
        int32_t first;               // FirstRow
        std::vector<double> values;  // rows 1..N
        double sum;
    };
    std::vector<QString> twenty{"Weight"};
    std::vector<double> numbers;
    for (int i = 1; i <= 20; ++i) {
        twenty.push_back(QString::number(i * 1.5));
        numbers.push_back(i * 1.5);
    }
    const Case cases[] = {
        {"title cell on top", 1, 3, twenty, {}, 3, 23, "Weight", 4, numbers, 315},
        {"title two rows above", 1, 3, {"4", "6"}, {"Height", ""}, 3, 4, "Height", 3, {4, 6}, 10},
        {"no title: column letters", 1, 1, {"4", "6"}, {}, 1, 2, "AB", 1, {4, 6}, 10},
        {"mode 1 drops marks and empties",
         1,
         2,
         {"5", "*", "", "7"},
         {},
         2,
         5,
         "AB",
         2,
         {5, 7},
         12},
        {"mode 2 keeps positions", 2, 2, {"5", "*", "", "7"}, {}, 2, 5, "AB", 2, {5, M, M, 7}, 12},
        {"mode 2 trim stops at a mark",
         2,
         2,
         {"5", "7", "*", "", ""},
         {},
         2,
         6,
         "AB",
         2,
         {5, 7, M},
         12},
        {"mode 2 lower-case missing",
         2,
         2,
         {"5", "missing", "7"},
         {},
         2,
         4,
         "AB",
         2,
         {5, M, 7},
         12},
        // Empty cells at the top are missing values in their rows, as further down.
        {"mode 2 leading empties", 2, 2, {"", "", "8", "9"}, {}, 2, 5, "AB", 2, {M, M, 8, 9}, 17},
        {"mode 2 no value", 2, 2, {"", "", ""}, {}, 2, 4, "AB", 2, {}, 0},
    };
    grid::Workbook& book = newBook()->book();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        book.clearAll();
        constexpr int32_t column = 28;  // AB
        putColumn(book, column, c.firstRow, c.entries);
        if (!c.above.empty()) putColumn(book, column, c.firstRow - 2, c.above);
        book.setNumber(30, 30, 0);  // keeps the used area around the selection
        book.setSelection(c.selTop, column, c.selBottom, column);
        ASSERT_TRUE(FetchWorksheetData(c.mode, 1, 1, "Select DATA", false));
        const AnalysisData& d = analysisData();
        const ColumnRecord& rec = d.ColumnRecords[0];
        EXPECT_EQ(rec.Title, c.title);
        EXPECT_EQ(rec.FirstRow, c.first);
        ASSERT_EQ(rec.N, int32_t(c.values.size()));
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(d.DataMatrix[0][i + 1], c.values[i]) << i + 1;
        EXPECT_EQ(d.DataMatrix[0][0], 0);
        EXPECT_DOUBLE_EQ(rec.Sum, c.sum);
        EXPECT_EQ(d.Bounds.DataLastColumn, 0);
        EXPECT_EQ(d.Bounds.DataMinRows, rec.N);
        EXPECT_EQ(d.Bounds.DataMaxRows, rec.N);
        EXPECT_TRUE(messages->Shown().empty());
        ReleaseAnalysisData();
    }
}

TEST_F(WorksheetTest, NumericFetchOfSeveralColumnsAndItsFailures) {
    grid::Workbook& book = newBook()->book();
    std::vector<QString> ten, six;
    for (int i = 1; i <= 10; ++i) ten.push_back(QString::number(i));
    for (int i = 1; i <= 6; ++i) six.push_back(QString::number(i * 10));
    putColumn(book, 1, 1, ten);
    putColumn(book, 3, 1, six);
    putColumn(book, 4, 1, {"a", "b", "c"});
    book.setSelection(1, 1, 10, 1);
    book.addSelection(1, 3, 6, 3);
    ASSERT_TRUE(FetchWorksheetData(1, 1, 2, "Select DATA", false));
    const AnalysisData& d = analysisData();
    ASSERT_EQ(d.DataMatrix.size(), 2u);
    ASSERT_EQ(d.DataMatrix[1].size(), 11u);  // R = 10
    EXPECT_EQ(d.DataMatrix[1][6], 60);
    EXPECT_EQ(d.DataMatrix[1][7], M);
    EXPECT_EQ(d.DataMatrix[1][10], M);
    EXPECT_EQ(d.Bounds.DataMinRows, 6);
    EXPECT_EQ(d.Bounds.DataMaxRows, 10);
    EXPECT_EQ(d.Bounds.DataLastColumn, 1);
    EXPECT_EQ(dialogs::ScreenPointer(), 11);  // busy until the analysis ends
    ReleaseAnalysisData();
    EXPECT_EQ(dialogs::ScreenPointer(), 0);

    // In place (mode 2), each column keeps its own count, sum and rows.
    book.setSelection(1, 1, 10, 1);
    book.addSelection(1, 3, 10, 3);
    ASSERT_TRUE(FetchWorksheetData(2, 1, 2, "Select DATA", false));
    EXPECT_EQ(d.ColumnRecords[0].N, 10);
    EXPECT_EQ(d.ColumnRecords[1].N, 6);
    EXPECT_EQ(d.ColumnRecords[0].Sum, 55);
    EXPECT_EQ(d.ColumnRecords[1].Sum, 210);
    EXPECT_EQ(d.DataMatrix[0][10], 10);
    EXPECT_EQ(d.DataMatrix[1][6], 60);
    EXPECT_EQ(d.DataMatrix[1][7], M);
    ReleaseAnalysisData();

    // A text-only second column in mode 1: the message after the first column was read.
    book.setSelection(1, 1, 3, 1);
    book.addSelection(1, 4, 3, 4);
    EXPECT_FALSE(FetchWorksheetData(1, 2, 2, "Select DATA", false));
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, "You must select numerical data for this function");
    EXPECT_EQ(messages->Shown()[0].caption, "Worksheet Data Selection");
    EXPECT_EQ(messages->Shown()[0].style, 48);
    EXPECT_EQ(d.ColumnRecords[0].N, 3);
    EXPECT_EQ(dialogs::ScreenPointer(), 0);
    EXPECT_EQ(workbookTable().currentWorkbook()->inp()->mousePointer(), 0);

    // The read-error exit's text.
    messages->ClearShown();
    ShowReadError("Out of memory");
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, "Error reading data from worksheet: Out of memory");
    EXPECT_EQ(messages->Shown()[0].caption, "Worksheet Data Selection");
}

// Mode 2 reads a column block by block; the same figures as reading it cell by cell, on a
// column of every kind of cell, down across several blocks and with a tail past the last number.
TEST_F(WorksheetTest, InPlaceFetchReadsAMixedColumnAsCellByCell) {
    grid::Workbook& book = newBook()->book();
    book.setNumber(1, 1, 3);
    constexpr int32_t column = 2, top = 1000, lastNumber = 3100;
    const QString pattern[] = {"1.5",     "abc",  "",     "=A1*2",  "*",      ".",
                               "MISSING", "TRUE", "=1/0", "=\"x\"", "=\"*\"", "FALSE"};
    for (int32_t r = top; r <= lastNumber; ++r) {
        const QString& e = pattern[(r - top) % 12];
        if (!e.isEmpty()) book.setEntry(r, column, e);
    }
    book.setNumber(2000, column, MissingMarkerValue);  // a number that reads as the mark
    book.setNumber(lastNumber, column, -2);
    // The tail: a mark keeps its row; text and blanks after it do not.
    putColumn(book, column, lastNumber + 1, {"", "*", "text", "", "=\"*\""});
    const int32_t bottom = lastNumber + 7;
    book.setNumber(bottom + 3, 5, 0);  // keeps the used area around the selection
    book.setSelection(top, column, bottom, column);
    ASSERT_TRUE(FetchWorksheetData(2, 1, 1, "Select DATA", false));

    // The cell-by-cell read: trailing cells read as MissingValue are dropped, marks stored as
    // missing values.
    int32_t last = bottom;
    while (last >= top && ReadCellNumber(book, last, column) == MissingValue) --last;
    std::vector<double> expected;
    for (int32_t r = top; r <= last; ++r) {
        const double v = ReadCellNumber(book, r, column);
        expected.push_back(v == MissingMarkerValue ? MissingValue : v);
    }
    const AnalysisData& d = analysisData();
    const ColumnRecord& rec = d.ColumnRecords[0];
    EXPECT_EQ(rec.FirstRow, top);
    ASSERT_EQ(rec.N, lastNumber + 2 - top + 1);  // down to the "*" after the last number
    ASSERT_EQ(expected.size(), size_t(rec.N));
    double sum = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(d.DataMatrix[0][i + 1], expected[i]) << top + int32_t(i);
        if (expected[i] != MissingValue) sum += expected[i];
    }
    EXPECT_EQ(rec.Sum, sum);
    // By hand: number, formula result, TRUE, FALSE; text, blank, marks, errors and formula
    // texts are missing.
    const std::vector<double> firstTwelve{1.5, M, M, 6, M, M, M, 1, M, M, M, 0};
    for (size_t i = 0; i < firstTwelve.size(); ++i)
        EXPECT_EQ(d.DataMatrix[0][i + 1], firstTwelve[i]) << i;
    EXPECT_EQ(d.DataMatrix[0][size_t(2000 - top + 1)], M);
    EXPECT_EQ(d.DataMatrix[0][size_t(lastNumber - top + 1)], -2);
    EXPECT_EQ(d.DataMatrix[0][size_t(rec.N)], M);
    EXPECT_EQ(d.Bounds.DataMaxRows, rec.N);
    // The column holds a row for each selected, element 0 aside, missing below the data.
    const size_t selected = size_t(bottom - top + 1);
    ASSERT_EQ(d.DataMatrix[0].size(), selected + 1);
    EXPECT_EQ(d.DataMatrix[0][0], 0);
    for (size_t i = size_t(rec.N) + 1; i <= selected; ++i) EXPECT_EQ(d.DataMatrix[0][i], M) << i;
    EXPECT_TRUE(messages->Shown().empty());
    ReleaseAnalysisData();

    // The packed read of the same cells: the values alone, in row order, then missing values.
    book.setSelection(top, column, bottom, column);
    ASSERT_TRUE(FetchWorksheetData(1, 1, 1, "Select DATA", false));
    std::vector<double> values;
    for (const double v : expected)
        if (v != MissingValue) values.push_back(v);
    const AnalysisData& packed = analysisData();
    ASSERT_EQ(packed.ColumnRecords[0].N, int32_t(values.size()));
    ASSERT_EQ(packed.DataMatrix[0].size(), selected + 1);
    EXPECT_EQ(packed.DataMatrix[0][0], 0);
    for (size_t i = 1; i <= selected; ++i)
        EXPECT_EQ(packed.DataMatrix[0][i], i <= values.size() ? values[i - 1] : M) << i;
    EXPECT_EQ(packed.ColumnRecords[0].Sum, sum);
    ReleaseAnalysisData();
}

// The real panel, its buttons pressed by hand, ends the fetch's wait three ways.
TEST_F(WorksheetTest, SelectionPanelEndsTheFetchWait) {
    selectionScript().active = false;
    WorksheetForm* form = newBook();
    grid::Workbook& book = form->book();
    putColumn(book, 1, 1, {"1", "2", "3"});
    putColumn(book, 2, 1, {"4", "5", "6"});
    SelectionPanel& panel = worksheetHost().Panel();
    struct Case {
        const char* name;
        std::function<void()> press;
        bool result;
        bool switched;
    };
    const Case cases[] = {
        {"OK", [&] { panel.okButton()->click(); }, true, false},
        {"Cancel", [&] { panel.cancelButton()->click(); }, false, false},
        {"grouping switch", [&] { panel.byIdentifierOption()->click(); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        analysisData().ColumnRecords.assign(1, ColumnRecord{});
        analysisData().ColumnRecords[0].Title = "before";
        host.SetUseGroupID(false);
        worksheetState().GroupingModeSwitched = false;
        book.setActiveCell(1, 2);
        QString shownPrompt;
        bool shownVisible = false;
        QTimer::singleShot(0, [&] {
            shownPrompt = panel.prompt();
            shownVisible = panel.isVisible() && panel.groupingOptionsShown();
            book.setSelection(1, 2, 3, 2);
            c.press();
        });
        EXPECT_EQ(FetchWorksheetData(1, 1, 1, "Select DATA", true), c.result);
        EXPECT_EQ(shownPrompt, "Select DATA (1 column)");
        EXPECT_TRUE(shownVisible);
        EXPECT_FALSE(panel.isVisible());
        EXPECT_EQ(worksheetState().GroupingModeSwitched, c.switched);
        const AnalysisData& d = analysisData();
        if (c.result) {
            EXPECT_EQ(d.DataMatrix[0][3], 6);
        } else {
            EXPECT_EQ(d.ColumnRecords[0].Title, "before");  // a cancelled selection leaves the data
            EXPECT_EQ(dialogs::ScreenPointer(), 0);
        }
        ReleaseAnalysisData();
    }
    EXPECT_TRUE(host.UseGroupID());
}
