// The workbook window: two workbooks, edits, the close question, keys, the pop-up Close,
// the template and Undo Last.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFileInfo>
#include <QTest>

#include "platform/grid/grid_files.h"
#include "worksheet_fixture.h"

using namespace korvane::worksheet;
using namespace korvane::worksheet::testing;
using namespace korvane::platform;

TEST_F(WorksheetTest, TwoWorkbooksEditAndCloseWithTheSaveQuestion) {
    WorksheetForm* first = newBook();
    WorksheetForm* second = newBook();
    WorkbookTable& table = workbookTable();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Caption(), "Book 1");
    EXPECT_EQ(second->Caption(), "Book 2");
    EXPECT_EQ(table.OpenWorkbookCount, 2);
    EXPECT_EQ(table.CurrentWindowIndex, 1);

    // A cell typed in the grid marks only that workbook changed.
    auto* model = second->inp()->table()->model();
    ASSERT_TRUE(model->setData(model->index(0, 0), "42"));
    EXPECT_TRUE(table.WorkbookRecords[1].Changed);
    EXPECT_FALSE(table.WorkbookRecords[0].Changed);

    // The unchanged workbook closes without a question; its slot stays for reuse.
    QPointer<WorksheetForm> firstGuard(first);
    EXPECT_TRUE(first->closeWithQuestion());
    EXPECT_TRUE(messages->Shown().empty());
    EXPECT_EQ(table.OpenWorkbookCount, 1);
    EXPECT_EQ(table.WorkbookRecords.size(), 2u);
    EXPECT_FALSE(table.WorkbookRecords[0].InUse);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstGuard.isNull());

    // Cancel keeps the changed workbook open; Yes without a file name (Save As fails) too.
    messages->Queue(dialogs::kResultCancel);
    EXPECT_FALSE(second->closeWithQuestion());
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, "Save changes to Book 2?");
    EXPECT_EQ(messages->Shown()[0].caption, "Korvane Close-Down");
    EXPECT_EQ(messages->Shown()[0].style, dialogs::kStyleYesNoCancelQuestion);
    messages->Queue(dialogs::kResultYes);
    EXPECT_FALSE(second->closeWithQuestion());
    EXPECT_TRUE(table.WorkbookRecords[1].InUse);

    // Yes with a file saves it and closes; a free slot below keeps the table's size.
    QTemporaryDir dir;
    table.WorkbookRecords[1].FileFolder = dir.path();
    table.WorkbookRecords[1].FilePath = dir.filePath("second.kvw");
    messages->Queue(dialogs::kResultYes);
    EXPECT_TRUE(second->closeWithQuestion());
    EXPECT_EQ(table.OpenWorkbookCount, 0);
    EXPECT_EQ(table.WorkbookRecords.size(), 2u);
    EXPECT_EQ(table.CurrentWindowIndex, -1);
    grid::Workbook saved;
    ASSERT_TRUE(grid::loadWorkbookFile(saved, dir.filePath("second.kvw")).ok);
    EXPECT_EQ(saved.number(1, 1), 42);

    // The table never shrinks below one slot, and the lowest free slot is reused.
    WorksheetForm* again = newBook();
    EXPECT_EQ(again->Tag, "0");
    EXPECT_EQ(again->Caption(), "Book 1");
    // Closing the highest slot with every lower one in use shrinks the table by one.
    WorksheetForm* top = newBook();
    EXPECT_EQ(top->Tag, "1");
    EXPECT_TRUE(top->closeWithQuestion());
    EXPECT_EQ(table.WorkbookRecords.size(), 1u);
    EXPECT_TRUE(again->closeWithQuestion());
    EXPECT_EQ(table.WorkbookRecords.size(), 1u);
}

TEST_F(WorksheetTest, CalculationRunningKeepsTheWindowOpen) {
    WorksheetForm* form = newBook();
    host.progressShown = true;
    messages->Queue(dialogs::kResultNo);
    EXPECT_FALSE(form->closeWithQuestion(0));
    messages->Queue(dialogs::kResultYes);
    EXPECT_FALSE(form->closeWithQuestion(0));
    EXPECT_EQ(host.progressCancels, 1);
    ASSERT_EQ(messages->Shown().size(), 2u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              "A calculation is running, are you sure you want to quit?");
    EXPECT_EQ(messages->Shown()[0].style, dialogs::kStyleYesNoQuestionNoDefault);
    EXPECT_TRUE(workbookTable().WorkbookRecords[0].InUse);
}

TEST_F(WorksheetTest, PopupCloseAsksAndCancelKeepsTheWindow) {
    WorksheetForm* form = newBook();
    form->book().setEntry(1, 1, "data");
    // As the menu does: the chosen item runs, and is returned.
    form->showPopup = [form](QMenu&, QPoint) {
        form->P_Close->trigger();
        return form->P_Close;
    };
    messages->Queue(dialogs::kResultCancel);
    form->onRightClick(QPoint(5, 5));
    EXPECT_TRUE(workbookTable().WorkbookRecords[0].InUse);
    EXPECT_EQ(workbookTable().CurrentWindowKind, 0);
    messages->Queue(dialogs::kResultNo);
    form->onRightClick(QPoint(5, 5));
    EXPECT_FALSE(workbookTable().WorkbookRecords[0].InUse);
    EXPECT_EQ(messages->Shown().size(), 2u);
}

TEST_F(WorksheetTest, KeysOfTheGrid) {
    WorksheetForm* form = newBook();
    SelectionPanel& panel = worksheetHost().Panel();
    struct Case {
        int key;
        int shift;
        bool waiting;
        const char* tag;
        bool swallowed;
    };
    const Case cases[] = {
        {13, 0, false, "", false},      {27, 0, false, "", false}, {13, 0, true, "OK", false},
        {27, 0, true, "Cancel", false}, {46, 0, false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        panel.setOutcomeTag(QString());
        worksheetState().MainWindowTag = c.waiting ? "sel" : "";
        int key = c.key;
        form->onKeyDown(key, c.shift);
        EXPECT_EQ(panel.outcomeTag(), QString(c.tag));
        EXPECT_EQ(key == 0, c.swallowed);
    }
    worksheetState().MainWindowTag.clear();
    // Ctrl+Insert copies, Shift+Insert pastes, both do both; Shift+Delete cuts.
    grid::Workbook& book = form->book();
    book.setEntry(1, 1, "x");
    book.setSelection(1, 1, 1, 1);
    int key = 45;
    form->onKeyUp(key, 2);
    EXPECT_EQ(key, 0);
    book.setSelection(2, 1, 2, 1);
    key = 45;
    form->onKeyUp(key, 1);
    EXPECT_EQ(book.formattedText(2, 1), "x");
    key = 46;
    form->onKeyUp(key, 1);
    EXPECT_EQ(book.cellType(2, 1), grid::kTypeEmpty);
    // Delete typed into the grid clears nothing.
    book.setSelection(1, 1, 1, 1);
    QTest::keyClick(form->inp()->table(), Qt::Key_Delete);
    EXPECT_EQ(book.formattedText(1, 1), "x");
}

TEST_F(WorksheetTest, TemplateAndUndoLast) {
    WorksheetForm* form = newBook();
    form->book().setEntry(1, 1, "header");
    workbookTable().WorkbookRecords[0].Changed = false;
    messages->Queue(dialogs::kResultNo);
    form->SaveWorkbookTemplate();
    EXPECT_FALSE(QFileInfo::exists(settings.filePath("Korvane.kvw")));
    messages->Queue(dialogs::kResultYes);
    form->SaveWorkbookTemplate();
    EXPECT_TRUE(QFileInfo::exists(settings.filePath("Korvane.kvw")));
    EXPECT_TRUE(
        messages->Shown()[1].prompt.startsWith("Do you wish to save this workbook as a template"));
    EXPECT_EQ(messages->Shown()[1].caption, "Workbook Template");
    EXPECT_FALSE(workbookTable().WorkbookRecords[0].Changed);
    // New workbooks start as copies of the template, unchanged.
    WorksheetForm* fresh = newBook();
    EXPECT_EQ(fresh->book().formattedText(1, 1), "header");
    EXPECT_FALSE(workbookTable().WorkbookRecords[1].Changed);

    // Undo Last takes back the last user edit.
    auto* model = fresh->inp()->table()->model();
    model->setData(model->index(1, 0), "1");
    model->setData(model->index(2, 0), "2");
    fresh->UndoLast();
    EXPECT_EQ(fresh->book().number(2, 1), 1);
    EXPECT_EQ(fresh->book().cellType(3, 1), grid::kTypeEmpty);
}
