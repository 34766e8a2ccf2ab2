// The grid's dialogs through their scripted form: what each proposes and the edit it makes.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/grid_dialogs.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include "platform/dialogs/message_box.h"
#include "tests/qt_test_app.h"

using namespace korvane::platform::grid;

namespace {

class GridDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { korvane::testing::EnsureApp(); }
    void fillColumn(int32_t column, std::initializer_list<const char*> values, int32_t row = 1) {
        for (const char* v : values) book.setEntry(row++, column, QString::fromLatin1(v));
    }
    Workbook book;
    ScopedScriptedGridDialogs dialogs;
};

}  // namespace

TEST_F(GridDialogsTest, SortUsesTheSelectionAndCanLeaveAHeaderRow) {
    fillColumn(1, {"Name", "pear", "apple", "fig"});
    fillColumn(2, {"N", "3", "1", "2"});
    book.setSelection(1, 1, 4, 2);
    dialogs->Queue([](GridDialogData& d) {
        d.keys = {SortKey{2, false}};
        d.hasHeaderRow = true;
    });
    EXPECT_TRUE(sortDialog(book, nullptr));
    ASSERT_EQ(dialogs->Shown().size(), 1u);
    EXPECT_EQ(dialogs->Shown()[0].first, GridDialogKind::Sort);
    EXPECT_EQ(dialogs->Shown()[0].second.range, (CellRange{1, 1, 4, 2}));
    // Descending by column B below the heading row; rows move whole.
    EXPECT_EQ(book.entry(1, 1), "Name");
    EXPECT_EQ(book.entry(2, 1), "pear");
    EXPECT_EQ(book.entry(3, 1), "fig");
    EXPECT_EQ(book.entry(4, 1), "apple");
    EXPECT_EQ(book.number(4, 2), 1);

    // Cancel leaves the cells alone.
    dialogs->QueueCancel();
    EXPECT_FALSE(sortDialog(book, nullptr));
    EXPECT_EQ(book.entry(2, 1), "pear");
}

TEST_F(GridDialogsTest, FindWrapsRoundAndReplaceKeepsCaseRules) {
    fillColumn(1, {"alpha", "Beta", "gamma beta"});
    CellRef at;
    book.setActiveCell(2, 1);
    // From the cell after the active one, in row order, wrapping to the top.
    ASSERT_TRUE(findNextCell(book, "beta", false, false, at));
    EXPECT_EQ(at, (CellRef{3, 1}));
    book.setActiveCell(3, 1);
    ASSERT_TRUE(findNextCell(book, "beta", false, false, at));
    EXPECT_EQ(at, (CellRef{2, 1}));
    EXPECT_FALSE(findNextCell(book, "beta", true, true, at));
    EXPECT_FALSE(findNextCell(book, "delta", false, false, at));

    EXPECT_EQ(replaceInSheet(book, "beta", "B", true, false), 1);
    EXPECT_EQ(book.entry(2, 1), "Beta");
    EXPECT_EQ(book.entry(3, 1), "gamma B");
    // A whole-cell replacement is entered as typed: a number stays a number.
    EXPECT_EQ(replaceInSheet(book, "alpha", "12", false, true), 1);
    EXPECT_EQ(book.cellType(1, 1), kTypeNumber);

    dialogs->Queue([](GridDialogData& d) {
        d.findText = "gamma";
        d.replaceText = "g";
    });
    book.setActiveCell(1, 1);
    EXPECT_TRUE(replaceDialog(book, nullptr));
    EXPECT_EQ(book.entry(3, 1), "g B");
    EXPECT_EQ(book.activeCell(), (CellRef{3, 1}));
}

TEST_F(GridDialogsTest, InsertDeleteClearAndPasteSpecial) {
    fillColumn(1, {"1", "2", "3"});
    book.setSelection(2, 1, 2, 1);
    dialogs->Queue([](GridDialogData& d) { d.shift = ShiftKind::Vertical; });
    insertCellsDialog(book, nullptr);
    EXPECT_EQ(book.cellType(2, 1), kTypeEmpty);
    EXPECT_EQ(book.number(3, 1), 2);
    dialogs->Queue([](GridDialogData& d) { d.shift = ShiftKind::Vertical; });
    deleteCellsDialog(book, nullptr);
    EXPECT_EQ(book.number(2, 1), 2);

    book.setSelection(1, 1, 3, 1);
    dialogs->Queue([](GridDialogData& d) { d.clear = ClearKind::All; });
    clearDialog(book, nullptr);
    EXPECT_EQ(book.cellType(3, 1), kTypeEmpty);

    // Paste special as text keeps "007" and "=1+1" as the text they are.
    book.setActiveCell(1, 2);
    dialogs->Queue([](GridDialogData& d) { d.paste = PasteKind::AsText; });
    pasteSpecialDialog(book, "007\t=1+1\r\n", nullptr);
    EXPECT_EQ(book.cellType(1, 2), kTypeText);
    EXPECT_EQ(book.entry(1, 2), "007");
    EXPECT_EQ(book.cellType(1, 3), kTypeText);

    // Go to cell selects the address typed.
    dialogs->Queue([](GridDialogData& d) { d.address = "C7"; });
    goToCellDialog(book, nullptr);
    EXPECT_EQ(book.activeCell(), (CellRef{7, 3}));
}

TEST_F(GridDialogsTest, SheetSettingsRefusesANameInUseOrEmptyAndStaysOpen) {
    ASSERT_TRUE(book.insertSheets(2, 1));
    ASSERT_EQ(book.currentSheet(), 2);
    korvane::platform::dialogs::ScopedScriptedMessages messages;
    // The user tries the first sheet's name (in another case), then nothing, then a new name.
    for (const char* name : {"sheet1", "  ", "Data"})
        dialogs->Queue([name](GridDialogData& d) { d.sheetName = QString::fromLatin1(name); });
    EXPECT_TRUE(sheetSettingsDialog(book, nullptr));
    EXPECT_EQ(book.sheetName(2), "Data");
    EXPECT_EQ(book.sheetName(1), "Sheet1");
    ASSERT_EQ(messages->Shown().size(), 2u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              "The name \"sheet1\" is in use by another sheet. Choose another name.");
    EXPECT_EQ(messages->Shown()[1].prompt, "The sheet needs a name. Type a name for the sheet.");
    EXPECT_EQ(messages->Shown()[0].caption, "Sheet Settings");
    EXPECT_EQ(messages->Shown()[0].style, korvane::platform::dialogs::kExclamation);
    // Its own name is no refusal; a refused name and then Cancel leave the sheet as it was.
    dialogs->Queue([](GridDialogData& d) { d.sheetName = "Data"; });
    EXPECT_TRUE(sheetSettingsDialog(book, nullptr));
    dialogs->Queue([](GridDialogData& d) { d.sheetName = "Sheet1"; });
    EXPECT_FALSE(sheetSettingsDialog(book, nullptr));
    EXPECT_EQ(book.sheetName(2), "Data");
    EXPECT_EQ(messages->Shown().size(), 3u);
}

TEST(GridDialogsOnScreen, SheetSettingsStaysOpenAfterARefusedName) {
    korvane::testing::EnsureApp();
    Workbook sheets;
    ASSERT_TRUE(sheets.insertSheets(2, 1));
    korvane::platform::dialogs::ScopedScriptedMessages messages;
    bool stayedOpen = false;
    // Types a name in use and presses OK, then, with the dialog still up, a new name.
    korvane::testing::WhenModalShown(
        [&](QWidget* dialog) {
            auto* name = dialog->findChild<QLineEdit*>();
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            if (!name || !buttons) {
                ADD_FAILURE() << "the dialog has no name box or buttons";
                static_cast<QDialog*>(dialog)->reject();
                return;
            }
            name->setText("Sheet1");
            buttons->button(QDialogButtonBox::Ok)->click();
            stayedOpen = dialog->isVisible() && messages->Shown().size() == 1;
            name->setText("Results");
            buttons->button(QDialogButtonBox::Ok)->click();
        },
        30000, "Sheet Settings");
    EXPECT_TRUE(sheetSettingsDialog(sheets, nullptr));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(sheets.sheetName(2), "Results");
}
