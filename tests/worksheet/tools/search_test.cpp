// search_test.cpp: Search & Replace from its Data menu item: the criterion and cell test, the
// count's label, replacing, deleting cells and rows from the bottom up, and Undo.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "tests/worksheet/tools/data_tools_fixture.h"
#include "worksheet/tools/search_computation.h"
#include "worksheet/tools/search_window.h"

namespace korvane::worksheet::tools::testing {
namespace {

// Checks the search command at two levels. The SearchCriterion tests call BuildSearchCriterion and
// CellPasses directly, with no window, while the SearchTest cases work the real window from its
// Data menu item. There, Book fills the sheet, Snapshot records it, and answers to the coming
// questions are queued before InWindow opens the window and runs a callback on its controls. The
// label and the cells are then compared with the case, and where a command changed the sheet, a
// single Undo must bring the snapshot back.
TEST(SearchCriterion, RemappingAndRefusals) {
    struct Case {
        SearchMode mode;
        int32_t comparison;
        const char* text;
        int32_t fault;
        int32_t applied;
        bool missing;
    };
    // A search for missing data knows only equal (0) and not equal (5) in these rows: 3 with an
    // empty text becomes 0, while 1 and 6 with a missing value word become 5. With the number 5,
    // comparison 2 stays as it is. "abc" is refused for comparison 0, but text mode takes it.
    const Case cases[] = {
        {SearchMode::Numerical, 3, "", 0, 0, true},
        {SearchMode::Numerical, 1, "Missing", 0, 5, true},
        {SearchMode::Numerical, 6, "empty cell", 0, 5, true},
        {SearchMode::Numerical, 2, "5", 0, 2, false},
        {SearchMode::Numerical, 0, "abc", kSearchNotANumber, 0, false},
        {SearchMode::Numerical, 6, "x-5", 0, 6, false},
        {SearchMode::Text, 6, "abc", 0, 6, false},
    };
    for (const Case& c : cases) {
        SearchCriterion k;
        EXPECT_EQ(BuildSearchCriterion(c.mode, c.comparison, QString::fromLatin1(c.text), k),
                  c.fault)
            << c.text;
        // A refused criterion is not looked at further, so the last two values of the "abc" row
        // are only fillers.
        if (c.fault != 0) continue;
        EXPECT_EQ(k.comparison, c.applied) << c.text;
        EXPECT_EQ(k.missing, c.missing) << c.text;
    }
}

TEST(SearchCriterion, FormulaTakesTheWholeValueAndOnlyAFreeX) {
    SearchCriterion k;
    // A formula hits when its result is not zero. 1.2345 - 1.23 leaves 0.0045, which would vanish
    // if the cell were first rounded to two decimals; 1.23 itself leaves 0.
    ASSERT_EQ(BuildSearchCriterion(SearchMode::Numerical, 6, QStringLiteral("x-1.23"), k), 0);
    SearchCell cell{SearchCell::Kind::Number, 1.2345, {}};
    EXPECT_TRUE(CellPasses(k, cell));
    cell.number = 1.23;
    EXPECT_FALSE(CellPasses(k, cell));
    // The X of EXP stays: EXP(0) - 1 is 0, EXP(1) - 1 is not.
    ASSERT_EQ(BuildSearchCriterion(SearchMode::Numerical, 6, QStringLiteral("EXP(x)-1"), k), 0);
    cell.number = 0;
    EXPECT_FALSE(CellPasses(k, cell));
    cell.number = 1;
    EXPECT_TRUE(CellPasses(k, cell));
    // A negative value keeps its sign under a power; a formula that fails is no hit.
    ASSERT_EQ(BuildSearchCriterion(SearchMode::Numerical, 6, QStringLiteral("x^2-4"), k), 0);
    // (-2)^2 - 4 is 0, so there is no hit. Put in as bare text, -2^2 - 4 can be read as -8, which
    // would pass.
    cell.number = -2;
    EXPECT_FALSE(CellPasses(k, cell));
    ASSERT_EQ(BuildSearchCriterion(SearchMode::Numerical, 6, QStringLiteral("LOG(x)"), k), 0);
    cell.number = -1;
    EXPECT_FALSE(CellPasses(k, cell));
}

class SearchTest : public DataToolsTest {
protected:
    // Opens the window over the block, lets act work it, then closes it.
    void InWindow(int32_t row1, int32_t column1, int32_t row2, int32_t column2,
                  std::function<void(SearchForm&)> act) {
        Select(row1, column1, row2, column2);
        // The handler has to be registered before Trigger, which does not come back until the
        // modal window is closed. If some other widget turns up, act is not run, so a label the
        // caller wants to read stays empty and its comparison fails.
        korvane::testing::WhenModalShown([act](QWidget* w) {
            auto* f = qobject_cast<SearchForm*>(w);
            if (f == nullptr) return;
            act(*f);
            f->reject();
        });
        Trigger("M_Datax_8");
    }
    // Mode 0 searches text and mode 1 numbers. Both texts are set every time, even to nothing,
    // because the window remembers earlier choices and a leftover would carry into the next case.
    static void Set(SearchForm& f, int mode, int comparison, const char* value,
                    const char* replacement = "") {
        f.mode(mode)->setChecked(true);
        f.comparison(comparison)->setChecked(true);
        f.searchFor()->setText(QString::fromLatin1(value));
        f.replaceWith()->setText(QString::fromLatin1(replacement));
    }
};

TEST_F(SearchTest, CountLabels) {
    struct Case {
        std::vector<const char*> cells;
        int mode, comparison;
        const char* value;
        const char* label;
    };
    // In the first list "", "*", "missing" and "." make the 4 missing entries. Not equal to
    // missing then counts only 4 and 7: "abc" is neither missing nor a number. For x-5 the cells 4
    // and 6 give -1 and 1 and count, 5 gives 0 and does not. Text is compared without regard to
    // case, so "abc" has 3 hits. A refused search value puts its message in the label instead of a
    // count.
    const Case cases[] = {
        {{"4", "", "*", "missing", ".", "abc", "7"}, 1, 0, "", "4 entries equal to {missing data}"},
        {{"4", "", "*", "missing", ".", "abc", "7"},
         1,
         1,
         "missing",
         "2 entries not equal to {missing data}"},
        {{"4", "5", "6", "abc", ""}, 1, 4, "5", "2 entries less than or equal to 5"},
        {{"4", "5", "6", "abc"}, 1, 6, "x-5", "2 entries match expression x-5"},
        {{"abc", "ABC", "Abc", "123"}, 0, 0, "abc", "3 entries equal to \"abc\""},
        {{"c", "banana", "a", ""}, 0, 1, "b", "2 entries greater than \"b\""},
        {{"abc", "1"}, 0, 6, "x", "0 entries match expression \"x\""},
        {{"1", "2"}, 1, 0, "two", "The search value must be a number or a missing value word"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Book({c.cells});
        const QStringList before = Snapshot();
        QString label;
        InWindow(1, 1, int32_t(c.cells.size()), 1, [&](SearchForm& f) {
            Set(f, c.mode, c.comparison, c.value);
            f.countButton()->click();
            // The label is read while the window is still up, since InWindow closes it as soon as
            // this callback returns.
            label = f.countLabel()->text();
        });
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(Snapshot(), before);
    }
    // The window remembers its last choices for its next opening.
    EXPECT_EQ(searchSettings().SearchText, "two");
    // The last case was refused, yet its text and mode are kept all the same.
    EXPECT_EQ(searchSettings().ModeIndex, 1);
}

TEST_F(SearchTest, ReplaceAndDeleteThenOneUndo) {
    struct Case {
        std::vector<std::vector<const char*>> columns;
        int32_t row1, row2;
        int mode, comparison;
        const char *value, *replacement;
        bool deleteButton;
        std::vector<int32_t> answers;  // the questions' answers, Yes 6 and No 7
        const char* label;
        std::vector<QStringList> after;  // each column from row 1, 7 rows
    };
    // Numbers match by value, so 0 also hits "0.0"; text must match the whole entry, so
    // "yesterday" stays. For deletions the first 6 agrees to delete, and the last answer picks
    // whole rows (6) or single cells (7). Deleting upwards keeps the rows still to be visited in
    // place: removing the 7 in row 3 first would move the 9 from row 5 to row 4.
    const Case cases[] = {
        {{{"0", "0.0", "5", "abc"}},
         1,
         4,
         1,
         0,
         "0",
         "1",
         false,
         {},
         "2 entries equal to 0 replaced",
         {{"1", "1", "5", "abc", "", "", ""}}},
        {{{"4", "", "*", ".", "abc"}},
         1,
         5,
         1,
         0,
         "",
         "0",
         false,
         {},
         "3 entries equal to  replaced",
         {{"4", "0", "0", "0", "abc", "", ""}}},
        {{{"yes", "YES", "yesterday"}},
         1,
         3,
         0,
         0,
         "yes",
         "1",
         false,
         {},
         "2 entries equal to \"yes\" replaced",
         {{"1", "1", "yesterday", "", "", "", ""}}},
        // Bottom-up deletion of single cells; the neighbouring column stays.
        {{{"t", "3", "7", "4", "9", "5"}, {"a", "b", "c", "d", "e", "f"}},
         2,
         6,
         1,
         1,
         "5",
         "",
         true,
         {6, 7},
         "2 entries greater than 5 deleted",
         {{"t", "3", "4", "5", "", "", ""}, {"a", "b", "c", "d", "e", "f", ""}}},
        // Whole rows of the selection.
        {{{"t", "1", "2", "3", "4"}, {"u", "10", "20", "30", "40"}},
         2,
         5,
         1,
         0,
         "2",
         "",
         true,
         {6, 6},
         "1 entries equal to 2 deleted",
         {{"t", "1", "3", "4", "", "", ""}, {"u", "10", "30", "40", "", "", ""}}},
        // An empty replacement asks first; the last row of the selection goes when it is hit.
        {{{"1", "2", "3", "2"}},
         1,
         4,
         1,
         0,
         "2",
         "",
         false,
         {6, 6, 7},
         "2 entries equal to 2 deleted",
         {{"1", "3", "", "", "", "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Book(c.columns);
        const QStringList before = Snapshot();
        for (int32_t a : c.answers) messages->Queue(a);
        QString label;
        bool open = false;
        InWindow(c.row1, 1, c.row2, int32_t(c.columns.size()), [&](SearchForm& f) {
            Set(f, c.mode, c.comparison, c.value, c.replacement);
            (c.deleteButton ? f.deleteButton() : f.replaceButton())->click();
            label = f.countLabel()->text();
            // The window stays up, ready for the next command.
            open = f.isVisible() && f.isEnabled();
        });
        EXPECT_TRUE(open);
        EXPECT_EQ(label, c.label);
        // Seven rows are read, more than any case fills, so the cells freed at the bottom must
        // show up as empty.
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(ColumnEntries(int32_t(i) + 1, 1, 7), c.after[i]) << i;
        EXPECT_TRUE(form_->record()->Changed);
        // No answer may be left over: that proves the number of questions asked, and a leftover
        // would answer a question of the next case.
        EXPECT_EQ(messages->PendingAnswers(), 0u);
        Undo();
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(SearchTest, NoToADeletionQuestionChangesNothing) {
    // The first list says No at once; the second agrees to the first question and says No to the
    // next one.
    for (const std::vector<int32_t>& answers :
         {std::vector<int32_t>{7}, std::vector<int32_t>{6, 7}}) {
        Book({{"1", "2"}});
        const QStringList before = Snapshot();
        // Cleared after the sheet is filled, so that a flag found set at the end can only come
        // from the command.
        form_->record()->Changed = false;
        for (int32_t a : answers) messages->Queue(a);
        InWindow(1, 1, 2, 1, [](SearchForm& f) {
            Set(f, 1, 0, "2", "");
            f.replaceButton()->click();
        });
        EXPECT_EQ(Snapshot(), before);
        EXPECT_FALSE(form_->record()->Changed);
    }
}

}  // namespace
}  // namespace korvane::worksheet::tools::testing
