// The workbook window driven from the keyboard and its menus as a user does: cut, paste and
// fill with the undo each leaves, sorting part of a table in place, Ctrl+Home and Ctrl+End, and
// a reopened workbook's view and keyboard.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QHeaderView>
#include <QTest>

#include "platform/grid/grid_dialogs.h"
#include "platform/grid/grid_files.h"
#include "worksheet/worksheet_commands.h"
#include "worksheet_fixture.h"

using namespace korvane::worksheet;
using namespace korvane::worksheet::testing;
using namespace korvane::platform;

namespace {

class KeysTest : public WorksheetTest {
protected:
    void SetUp() override {
        WorksheetTest::SetUp();
        form = newBook();
        ASSERT_TRUE(form);
        form->resize(1000, 700);
        form->show();
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        table()->setFocus();
    }
    grid::Workbook& book() { return form->book(); }
    grid::GridTableView* table() { return form->inp()->table(); }
    // The key goes where the keyboard is: the grid, or the editor of a cell being typed. The
    // editor hands its text over in a posted event.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : table(), k, modifiers);
        QCoreApplication::processEvents();
    }
    void type(const QString& text) {
        for (QChar c : text) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : table(), c.toLatin1());
        }
    }
    void click(int32_t row, int32_t column, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QModelIndex index = table()->model()->index(row - 1, column - 1);
        table()->scrollTo(index);
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, modifiers,
                          table()->visualRect(index).center());
    }
    // Clicks the first cell and extends the selection with Shift+Down.
    void selectDown(int32_t row1, int32_t column, int32_t row2) {
        click(row1, column);
        for (int32_t r = row1; r < row2; ++r) key(Qt::Key_Down, Qt::ShiftModifier);
    }
    QStringList entries(int32_t column, int32_t row1, int32_t row2) {
        QStringList out;
        for (int32_t r = row1; r <= row2; ++r) out << book().entry(r, column);
        return out;
    }
    WorksheetForm* form = nullptr;
    grid::ScopedScriptedGridDialogs gridDialogs;
};

const QStringList kEmpty3{"", "", ""};

}  // namespace

// Undo Last after a cut puts the cut cells back; after a cut and its paste it moves the values
// back where they were, so a move is never lost.
TEST_F(KeysTest, UndoTakesBackACutAndTheMoveItStarted) {
    putColumn(book(), 3, 2, {"1", "2", "3"});
    const QStringList values{"1", "2", "3"};
    selectDown(2, 3, 4);
    ASSERT_EQ(book().selectionText(), "C2:C4");
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(entries(3, 2, 4), kEmpty3);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(entries(3, 2, 4), values);

    selectDown(2, 3, 4);
    key(Qt::Key_X, Qt::ControlModifier);
    click(2, 10);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(entries(10, 2, 4), values);
    EXPECT_EQ(entries(3, 2, 4), kEmpty3);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(entries(3, 2, 4), values);
    EXPECT_EQ(entries(10, 2, 4), kEmpty3);

    // A second paste of the same cells is a copy of its own: Undo takes back that copy alone.
    selectDown(2, 3, 4);
    key(Qt::Key_X, Qt::ControlModifier);
    click(2, 10);
    key(Qt::Key_V, Qt::ControlModifier);
    click(2, 12);
    key(Qt::Key_V, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(entries(12, 2, 4), kEmpty3);
    EXPECT_EQ(entries(10, 2, 4), values);
    EXPECT_EQ(entries(3, 2, 4), kEmpty3);
}

// A fill is one step: Undo Last takes it back and keeps the formula typed just before it.
TEST_F(KeysTest, UndoAfterAFillKeepsTheEntryTypedBeforeIt) {
    const struct {
        const char* name;
        Qt::Key fill;
        int32_t row2, column2;  // the block filled from H2
        int32_t lastRow, lastColumn;
        const char* lastEntry;
    } cases[] = {
        {"Fill Down", Qt::Key_D, 9, 8, 9, 8, "=A9+B9"},
        {"Fill Right", Qt::Key_R, 2, 10, 2, 10, "=C2+D2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        book().clearAll();
        for (int32_t r = 2; r <= 9; ++r) {
            book().setNumber(r, 1, r);
            book().setNumber(r, 2, 10 * r);
        }
        click(2, 8);
        type(QStringLiteral("=A2+B2"));
        key(Qt::Key_Return);
        ASSERT_EQ(book().entry(2, 8), "=A2+B2");
        click(2, 8);
        click(c.row2, c.column2, Qt::ShiftModifier);
        key(c.fill, Qt::ControlModifier);
        EXPECT_EQ(book().entry(c.lastRow, c.lastColumn), c.lastEntry);
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(book().entry(2, 8), "=A2+B2");
        EXPECT_EQ(book().number(2, 8), 22);
        EXPECT_EQ(book().cellType(c.lastRow, c.lastColumn), grid::kTypeEmpty);
    }
}

// Sorting a table from one of its cells asks whether the whole block is meant; the default
// answer sorts whole rows, No sorts the selected column alone, Cancel sorts nothing.
TEST_F(KeysTest, SortingPartOfATableAsksForTheWholeBlock) {
    // Eight records of six fields; field 1 is the key, every other field names its record.
    const char* const keys[] = {"5", "3", "8", "1", "7", "2", "6", "4"};
    auto fillTable = [&] {
        book().clearAll();
        for (int32_t r = 1; r <= 8; ++r) {
            book().setEntry(r, 1, QString::fromLatin1(keys[r - 1]));
            for (int32_t c = 2; c <= 6; ++c)
                book().setEntry(r, c, QStringLiteral("r%1c%2").arg(keys[r - 1]).arg(c));
        }
    };
    const QString prompt =
        "The cells beside the selection A1:A8 hold data.\r\n\r\nSort the whole block A1:F8, so "
        "that each row keeps its values together?\r\n\r\nYes sorts the whole block, No sorts "
        "only the selected cells.";
    const struct {
        const char* name;
        std::optional<int32_t> answer;  // none: the default button
        bool sorted;
        grid::CellRange dialogRange;
        const char* f1;  // F1 afterwards
    } cases[] = {
        {"the default, the whole block", std::nullopt, true, {1, 1, 8, 6}, "r1c6"},
        {"No, the selection alone", dialogs::kResultNo, true, {1, 1, 8, 1}, "r5c6"},
        {"Cancel", dialogs::kResultCancel, false, {}, "r5c6"},
    };
    QAction* sort = form->menuAction(QStringLiteral("M_Sort_Manip"));
    ASSERT_NE(sort, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fillTable();
        messages->ClearShown();
        if (c.answer) messages->Queue(*c.answer);
        const size_t dialogs = gridDialogs->Shown().size();
        if (c.sorted)
            gridDialogs->Queue([](grid::GridDialogData& d) { d.keys = {grid::SortKey{1, true}}; });
        click(1, 1);
        sort->trigger();
        ASSERT_EQ(messages->Shown().size(), 1u);
        EXPECT_EQ(messages->Shown()[0].prompt, prompt);
        EXPECT_EQ(messages->Shown()[0].style, dialogs::kYesNoCancel | dialogs::kQuestion);
        EXPECT_EQ(messages->Shown()[0].caption, "Korvane Workbook");
        if (!c.sorted) {
            EXPECT_EQ(gridDialogs->Shown().size(), dialogs);
            EXPECT_EQ(entries(1, 1, 8), (QStringList{"5", "3", "8", "1", "7", "2", "6", "4"}));
            continue;
        }
        ASSERT_EQ(gridDialogs->Shown().size(), dialogs + 1);
        EXPECT_EQ(gridDialogs->Shown().back().second.range, c.dialogRange);
        EXPECT_EQ(entries(1, 1, 8), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
        EXPECT_EQ(book().entry(1, 6), c.f1);
        // Undo Last brings the table back as it was typed.
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(book().entry(1, 1), "5");
        EXPECT_EQ(book().entry(1, 6), "r5c6");
    }

    // A column with nothing beside it is sorted without a question.
    book().clearAll();
    putColumn(book(), 2, 1, {"3", "1", "2"});
    messages->ClearShown();
    gridDialogs->Queue([](grid::GridDialogData& d) { d.keys = {grid::SortKey{2, true}}; });
    click(1, 2);
    sort->trigger();
    EXPECT_TRUE(messages->Shown().empty());
    EXPECT_EQ(entries(2, 1, 3), (QStringList{"1", "2", "3"}));
}

// The block around a range: columns beside it and rows below it that hold data, never the
// rows above.
TEST_F(KeysTest, TheDataBlockAroundARange) {
    putColumn(book(), 2, 2, {"x", "1", "2", "3"});
    putColumn(book(), 3, 1, {"t", "y", "4", "5", "6", "7"});  // one row longer, a title above
    putColumn(book(), 5, 2, {"apart"});                       // beyond an empty column
    const struct {
        grid::CellRange range, block;
    } cases[] = {
        {{2, 2, 5, 2}, {2, 2, 6, 3}},  // B2:B5 grows to C and then down to row 6
        {{3, 3, 4, 3}, {3, 2, 6, 3}},  // from inside the block
        {{2, 5, 2, 5}, {2, 5, 2, 5}},  // a lone cell
        {{8, 2, 9, 2}, {8, 2, 9, 2}},  // nothing there
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataBlockAround(book(), c.range), c.block)
            << grid::Workbook::rangeAddress(c.range).toStdString();
}

// Ctrl+Home selects A1 and Ctrl+End the last used cell (last used row, last used column),
// each shown, wherever the view was.
TEST_F(KeysTest, CtrlHomeAndCtrlEndSelectA1AndTheLastUsedCell) {
    putColumn(book(), 2, 1, {"y", "6", "7"});
    book().setEntry(19, 20, QStringLiteral("z"));
    book().setEntry(4, 22, QStringLiteral("w"));
    const auto shown = [&](int32_t row, int32_t column) {
        const QRect cell = table()->visualRect(table()->model()->index(row - 1, column - 1));
        return table()->viewport()->rect().contains(cell);
    };
    click(5, 3);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(book().activeCell(), (grid::CellRef{19, 22}));
    EXPECT_EQ(book().selectionText(), "V19");
    EXPECT_TRUE(shown(19, 22));
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(book().activeCell(), (grid::CellRef{1, 1}));
    EXPECT_EQ(book().selectionText(), "A1");
    EXPECT_EQ(table()->rowAt(0), 0);
    EXPECT_EQ(table()->columnAt(0), 0);
    // From far down and right.
    form->inp()->goToCell(5000, 60);
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(book().selectionText(), "A1");
    EXPECT_EQ(table()->rowAt(0), 0);
    EXPECT_EQ(table()->columnAt(0), 0);
}

// A workbook saved with its active cell far to the right opens at A1, and the keyboard the
// window is given reaches its grid: Ctrl+End and Ctrl+Home work at once.
TEST_F(KeysTest, AReopenedWorkbookShowsA1AndTakesTheKeys) {
    putColumn(book(), 1, 1, {"x", "1", "2"});
    book().setEntry(19, 20, QStringLiteral("z"));
    click(20, 20);
    QTemporaryDir dir;
    const QString path = dir.filePath("wide.kvw");
    ASSERT_TRUE(grid::saveWorkbookFile(book(), path).ok);

    // As the program opens a file: a new window, the file read into it, the keyboard given to
    // the window.
    ASSERT_TRUE(worksheetHost().NewDocumentWindow(0));
    WorksheetForm* opened = workbookTable().currentWorkbook();
    ASSERT_TRUE(opened != nullptr && opened != form);
    opened->resize(1000, 700);
    QApplication::setActiveWindow(opened);
    ASSERT_TRUE(QTest::qWaitForWindowActive(opened));
    int16_t type = 0;
    ASSERT_TRUE(grid::readGridFile(opened->book(), path, type).ok);
    opened->setFocus();
    QCoreApplication::processEvents();
    grid::GridTableView* view = opened->inp()->table();
    EXPECT_EQ(opened->book().activeCell(), (grid::CellRef{20, 20}));
    EXPECT_EQ(view->columnAt(0), 0);
    EXPECT_EQ(view->rowAt(0), 0);
    EXPECT_EQ(QApplication::focusWidget(), view);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(opened->book().selectionText(), "T19");
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(opened->book().selectionText(), "A1");
    EXPECT_EQ(view->columnAt(0), 0);
}
