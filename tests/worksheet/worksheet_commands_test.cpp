// The workbook window's commands on the grid model: one undo step per command, sheets,
// protection, frozen panes, auto-fit, sorting in place, print areas, export and the close
// question after an edit made through a command.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/worksheet_commands.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTest>
#include <algorithm>
#include <functional>

#include "platform/dialogs/colour_dialog.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/print_dialog.h"
#include "platform/grid/grid_dialogs.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_printer.h"
#include "platform/help/help_service.h"
#include "platform/runtime/locale_provider.h"
#include "tests/qt_test_app.h"
#include "worksheet/worksheet_menus.h"
#include "worksheet_fixture.h"

using namespace korvane::worksheet;
using namespace korvane::worksheet::testing;
using namespace korvane::platform;
using grid::CellRange;

namespace {

class CommandsTest : public WorksheetTest {
protected:
    void SetUp() override {
        WorksheetTest::SetUp();
        form = newBook();
        ASSERT_TRUE(form);
    }
    grid::Workbook& book() { return form->book(); }
    bool changed() { return form->record()->Changed; }
    void unchange() { form->record()->Changed = false; }
    void column(int32_t c, std::initializer_list<const char*> values, int32_t row = 1) {
        for (const char* v : values) book().setEntry(row++, c, QString::fromLatin1(v));
    }
    WorksheetForm* form = nullptr;
    grid::ScopedScriptedGridDialogs gridDialogs;
};

}  // namespace

TEST_F(CommandsTest, UndoTakesBackTheLastCommandAlone) {
    column(1, {"1", "2", "3"});
    unchange();
    QGuiApplication::clipboard()->setText(QStringLiteral("9\r\n"));
    book().setSelection(1, 2, 1, 2);
    EditCommand(*form, 3);  // Paste
    EXPECT_EQ(book().number(1, 2), 9);
    EXPECT_TRUE(changed());
    book().setSelection(1, 2, 3, 2);
    EditCommand(*form, 5);  // Fill Down is a step of its own
    EXPECT_EQ(book().number(3, 2), 9);
    EditCommand(*form, 7);  // Undo Last
    EXPECT_EQ(book().number(1, 2), 9);
    EXPECT_EQ(book().cellType(3, 2), grid::kTypeEmpty);
    EditCommand(*form, 7);  // one step deep: the paste stays
    EXPECT_EQ(book().number(1, 2), 9);

    // Undo Last right after Cut puts the cut cell back; the cut text stays on the clipboard.
    book().setSelection(1, 1, 1, 1);
    EditCommand(*form, 1);
    EXPECT_EQ(book().cellType(1, 1), grid::kTypeEmpty);
    EditCommand(*form, 7);
    EXPECT_EQ(book().number(1, 1), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text().trimmed(), "1");

    // A format, a lock and a replacement are each a step of their own too: Undo Last after
    // each takes back that command and keeps the entry typed before it.
    const struct {
        const char* name;
        std::function<void()> command;
        std::function<bool()> done;
    } commands[] = {
        {"Format Cells",
         [&] {
             gridDialogs->Queue([](grid::GridDialogData& d) {
                 d.style.bold = true;
                 d.fields = grid::kStyleBold;
             });
             FormatCellsCommand(*form);
         },
         [&] { return book().cellStyle(2, 1).bold; }},
        {"Hide Row", [&] { FormatRowCommand(*form, 1); }, [&] { return book().isRowHidden(2); }},
        {"Lock Sheet", [&] { LockSheetCommand(*form); },
         [&] { return book().isProtected() && form->M_Lock->isChecked(); }},
        {"Replace All",
         [&] {
             gridDialogs->Queue([](grid::GridDialogData& d) {
                 d.findText = QStringLiteral("3");
                 d.replaceText = QStringLiteral("5");
                 d.replaceAll = true;
             });
             SearchCommand(*form, 2);
         },
         [&] { return book().number(3, 1) == 5; }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        book().setSelection(2, 1, 2, 1);
        auto* model = form->inp()->table()->model();
        ASSERT_TRUE(model->setData(model->index(1, 0), "7"));  // typed into A2
        book().setSelection(2, 1, 2, 1);
        c.command();
        EXPECT_TRUE(c.done());
        EditCommand(*form, 7);
        EXPECT_FALSE(c.done());
        EXPECT_FALSE(form->M_Lock->isChecked());
        EXPECT_EQ(book().number(2, 1), 7);
    }
}

TEST_F(CommandsTest, PastedFormulasFollowTheirCellsAndUndoTogether) {
    // Cut A1:A2 and pasted at D1, by Paste and by Paste Special as typed: the cells move and
    // B1 reads them where they went (LibreOffice Calc 7.4 gives "=D1+D2" and 11 too).
    for (const int16_t paste : {int16_t(3), int16_t(4)}) {
        SCOPED_TRACE(paste);
        book().setNumber(1, 1, 5);
        book().setNumber(2, 1, 6);
        book().setEntry(1, 2, "=A1+A2");
        book().setSelection(1, 1, 2, 1);
        EditCommand(*form, 1);  // Cut
        EXPECT_EQ(book().number(1, 2), 0);
        book().setActiveCell(1, 4);
        if (paste == 4)
            gridDialogs->Queue([](grid::GridDialogData& d) { d.paste = grid::PasteKind::AsTyped; });
        EditCommand(*form, paste);
        EXPECT_EQ(book().entry(1, 2), "=D1+D2");
        EXPECT_EQ(book().number(1, 2), 11);
        EXPECT_EQ(book().number(2, 4), 6);
        // The other programs read the cells as shown.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "5\r\n6\r\n");
        EditCommand(*form, 7);  // Undo Last takes back the paste and the cut
        EXPECT_EQ(book().entry(1, 2), "=A1+A2");
        EXPECT_EQ(book().number(1, 2), 11);
        EXPECT_EQ(book().number(1, 1), 5);
        EXPECT_EQ(book().cellType(1, 4), grid::kTypeEmpty);
    }
    // Copied, the formula moves its relative references by the paste's offset; as plain text
    // it is the value shown.
    book().setSelection(1, 2, 1, 2);
    EditCommand(*form, 2);  // Copy
    book().setNumber(3, 2, 1);
    book().setNumber(4, 2, 2);
    book().setActiveCell(3, 3);
    gridDialogs->Queue([](grid::GridDialogData& d) { d.paste = grid::PasteKind::AsTyped; });
    EditCommand(*form, 4);
    EXPECT_EQ(book().entry(3, 3), "=B3+B4");
    EXPECT_EQ(book().number(3, 3), 3);
    book().setActiveCell(5, 3);
    gridDialogs->Queue([](grid::GridDialogData& d) { d.paste = grid::PasteKind::AsText; });
    EditCommand(*form, 4);
    EXPECT_EQ(book().cellType(5, 3), grid::kTypeText);
    EXPECT_EQ(book().entry(5, 3), "11");
}

TEST_F(CommandsTest, AFillMarksTheWorkbookChanged) {
    column(1, {"5"});
    unchange();
    book().setSelection(1, 1, 1, 3);
    EditCommand(*form, 6);  // Fill Right
    EXPECT_EQ(book().number(1, 3), 5);
    EXPECT_TRUE(changed());
}

TEST_F(CommandsTest, SheetsRowsColumnsAndProtection) {
    unchange();
    // The only sheet cannot go; the message says so and the workbook still counts as changed.
    DeleteCommand(*form, 5);
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              "Could not delete sheet.\r\n\r\nYou can not delete the last worksheet.");
    EXPECT_EQ(messages->Shown()[0].caption, "Korvane Workbook");
    EXPECT_EQ(messages->Shown()[0].style, dialogs::kExclamation);
    EXPECT_EQ(book().sheetCount(), 1);
    EXPECT_TRUE(changed());

    InsertCommand(*form, 4);
    EXPECT_EQ(book().sheetCount(), 2);
    column(1, {"a", "b", "c"});
    book().setSelection(2, 1, 2, 1);
    InsertCommand(*form, 2);  // whole row above row 2
    EXPECT_EQ(book().entry(3, 1), "b");
    DeleteCommand(*form, 3);
    EXPECT_EQ(book().entry(2, 1), "b");
    EditCommand(*form, 7);  // the delete was its own undo step
    EXPECT_EQ(book().entry(3, 1), "b");

    // Lock Sheet twice returns to the first state, the check mark following.
    LockSheetCommand(*form);
    EXPECT_TRUE(book().isProtected());
    EXPECT_TRUE(form->M_Lock->isChecked());
    LockSheetCommand(*form);
    EXPECT_FALSE(book().isProtected());
    EXPECT_FALSE(form->M_Lock->isChecked());
}

// Format > Default Font changes the grid and the workbook: saved and read back, the font is the
// workbook's again, and a grid made for the workbook read shows it.
TEST_F(CommandsTest, TheDefaultFontIsKeptInTheWorkbook) {
    dialogs::ScopedScriptedColourFont fonts;
    dialogs::FontChoice choice;
    choice.faceName = QStringLiteral("Courier New");
    choice.size = 14;
    choice.weight = 700;
    fonts->QueueFont(choice);
    unchange();
    DefaultFontCommand(*form);
    EXPECT_TRUE(changed());
    const grid::GridOptions& o = book().options();
    EXPECT_EQ(o.defaultFontFamily, form->inp()->table()->font().family());
    EXPECT_EQ(o.defaultFontSize, 14);
    EXPECT_TRUE(o.defaultFontBold);
    QByteArray file;
    ASSERT_TRUE(grid::saveWorkbookBytes(book(), file).ok);
    grid::Workbook read;
    ASSERT_TRUE(grid::loadWorkbookBytes(read, file).ok);
    EXPECT_EQ(read.options().defaultFontFamily, o.defaultFontFamily);
    grid::GridWidget view(&read);
    EXPECT_EQ(view.table()->font().family(), o.defaultFontFamily);
    EXPECT_EQ(view.table()->font().pointSizeF(), 14);
    EXPECT_TRUE(view.table()->font().bold());
}

TEST_F(CommandsTest, FreezePanesByTheSelection) {
    // (range) -> first column, columns, first row, rows; the examples of the freeze rule.
    const struct {
        CellRange range;
        bool ok;
        FreezePanes panes;
    } cases[] = {
        {{5, 3, 5, 3}, true, {1, 2, 1, 4}},      // C5: columns A-B, rows 1-4
        {{1, 1, 1, 1}, true, {1, 0, 1, 0}},      // A1: nothing
        {{1, 2, 16384, 4}, true, {2, 3, 1, 0}},  // whole columns B-D
        {{1, 1, 2, 256}, true, {1, 0, 1, 2}},    // whole rows 1-2
        {{2, 2, 4, 4}, false, {}},               // neither
    };
    for (const auto& c : cases) {
        FreezePanes p;
        EXPECT_EQ(FreezePanesFor(c.range, p), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(p.firstColumn, c.panes.firstColumn);
        EXPECT_EQ(p.columns, c.panes.columns);
        EXPECT_EQ(p.firstRow, c.panes.firstRow);
        EXPECT_EQ(p.rows, c.panes.rows);
    }

    book().setSelection(5, 3, 5, 3);
    FreezePanesCommand(*form);
    EXPECT_EQ(book().current().layout().frozenColumns, 2);
    EXPECT_EQ(book().current().layout().frozenRows, 4);
    EXPECT_EQ(help::CurrentHelpContext(), 130770);
    // Again, wherever the selection is: everything unfreezes.
    book().setSelection(2, 2, 9, 9);
    FreezePanesCommand(*form);
    EXPECT_EQ(book().current().layout().frozenColumns, 0);
    EXPECT_EQ(book().current().layout().frozenRows, 0);
    EXPECT_TRUE(messages->Shown().empty());
    // With nothing frozen that selection gets the message.
    unchange();
    FreezePanesCommand(*form);
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_TRUE(messages->Shown()[0].prompt.startsWith(
        "Can not fix cells or freeze panes based on the current selection.  Try"));
    EXPECT_EQ(messages->Shown()[0].style, 16432);
    EXPECT_TRUE(changed());
    // Whole columns B-D stay in view through column D.
    book().setSelection(1, 2, grid::kMaxRows, 4);
    FreezePanesCommand(*form);
    EXPECT_EQ(book().current().layout().frozenColumns, 4);
    EXPECT_EQ(book().current().layout().frozenRows, 0);
}

TEST_F(CommandsTest, HideAndAutoFitUseTheirRanges) {
    column(1, {"1", "2", "3", "4"});
    book().setSelection(2, 1, 3, 1);
    book().addSelection(4, 1, 4, 1);
    FormatRowCommand(*form, 1);  // only the first range's rows
    EXPECT_TRUE(book().isRowHidden(2) && book().isRowHidden(3));
    EXPECT_FALSE(book().isRowHidden(4));
    FormatRowCommand(*form, 2);
    EXPECT_FALSE(book().isRowHidden(2));

    book().setSelection(1, 1, 1, 1);
    FormatColumnCommand(*form, 5);
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, "Please first select the column(s) to be auto-sized.");
    EXPECT_EQ(messages->Shown()[0].style, 16432);
    book().setEntry(1, 2, QStringLiteral("a rather long text for column B"));
    book().setSelection(1, 2, 1, 3);
    FormatColumnCommand(*form, 5);
    EXPECT_GT(book().columnWidth(2), grid::kDefaultColumnWidth);
}

// Width shows and sets the selected columns' width; Default Width the sheet's standard width,
// which every column not sized by hand takes. Undo takes back either.
TEST_F(CommandsTest, DefaultWidthShowsAndSetsTheSheetsStandardWidth) {
    book().setColumnWidth(2, 2, 150);  // sized by hand
    book().setSelection(1, 2, 1, 2);
    gridDialogs->Queue([](grid::GridDialogData& d) { d.size = 160; });
    FormatColumnCommand(*form, 3);
    ASSERT_EQ(gridDialogs->Shown().size(), 1u);
    EXPECT_EQ(gridDialogs->Shown()[0].first, grid::GridDialogKind::ColumnWidth);
    EXPECT_EQ(gridDialogs->Shown()[0].second.size, 150);
    EXPECT_EQ(book().columnWidth(2), 160);

    gridDialogs->Queue([](grid::GridDialogData& d) { d.size = 90; });
    FormatColumnCommand(*form, 4);
    ASSERT_EQ(gridDialogs->Shown().size(), 2u);
    EXPECT_EQ(gridDialogs->Shown()[1].first, grid::GridDialogKind::DefaultColumnWidth);
    EXPECT_EQ(gridDialogs->Shown()[1].second.size, grid::kDefaultColumnWidth)
        << "the sheet's standard width, not the selected column's 160";
    for (int32_t c : {1, 3, 100, grid::kMaxColumns}) EXPECT_EQ(book().columnWidth(c), 90) << c;
    EXPECT_EQ(book().columnWidth(2), 160);
    EditCommand(*form, 7);
    EXPECT_EQ(book().columnWidth(1), grid::kDefaultColumnWidth);
    EXPECT_EQ(book().columnWidth(2), 160);
    // Set again, the next time it shows the standard width it set.
    gridDialogs->Queue([](grid::GridDialogData& d) { d.size = 90; });
    FormatColumnCommand(*form, 4);
    gridDialogs->QueueCancel();
    FormatColumnCommand(*form, 4);
    ASSERT_EQ(gridDialogs->Shown().size(), 4u);
    EXPECT_EQ(gridDialogs->Shown()[3].second.size, 90);
}

// Printer Setup keeps the printer's settings: its dialog is confirmed with "OK", not "Print",
// and nothing is printed.
TEST_F(CommandsTest, PrinterSetupKeepsSettingsAndPrintsNothing) {
    column(1, {"1", "2", "3"});
    QTemporaryDir dir;
    dialogs::ScopedScriptedPrintDialog print;
    print->QueuePrint(dir.filePath("out.pdf"));
    PrintCommand(*form, 5);
    ASSERT_EQ(print->Shown().size(), 1u);
    EXPECT_EQ(print->Shown()[0].title, "Printer Setup");
    EXPECT_EQ(print->Shown()[0].acceptText, "OK");
    EXPECT_FALSE(QFile::exists(dir.filePath("out.pdf")));
    EXPECT_EQ(form->printer().outputFileName(), dir.filePath("out.pdf"))
        << "the setting is kept for the next print";
}

// Paste asks, as Import does, before it goes over cells that hold data; No leaves them.
TEST_F(CommandsTest, PasteOverDataAsksFirst) {
    column(1, {"1", "2"});
    column(2, {"3", "4"});
    QGuiApplication::clipboard()->setText(QStringLiteral("p\tq\r\nr\ts\r\n"));
    book().setSelection(1, 3, 1, 3);
    EditCommand(*form, 3);  // C1:D2 holds nothing
    EXPECT_TRUE(messages->Shown().empty());
    EXPECT_EQ(book().text(2, 4), "s");

    book().setSelection(2, 2, 2, 2);  // B2:C3: only B2 and C2 hold data
    messages->Queue(dialogs::kResultNo);
    EditCommand(*form, 3);
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              "The cells B2:C2 already hold data (2 cells), which the paste would replace.\r\n\r\n"
              "Do you want to replace them?");
    EXPECT_EQ(messages->Shown()[0].caption, "Korvane Workbook");
    EXPECT_EQ(book().number(2, 2), 4);
    messages->Queue(dialogs::kResultYes);
    EditCommand(*form, 3);
    EXPECT_EQ(book().text(2, 2), "p");
    EXPECT_EQ(book().text(3, 3), "s");
    EditCommand(*form, 7);
    EXPECT_EQ(book().number(2, 2), 4);
}

TEST_F(CommandsTest, SortInPlaceExtendsToTheDataAndUndoes) {
    for (int32_t r = 1; r <= 20; ++r) book().setNumber(r, 1, 21 - r);
    // Whole columns A-C: the dialog gets rows 1 to 20.
    gridDialogs->Queue([](grid::GridDialogData& d) { d.keys = {grid::SortKey{1, true}}; });
    book().setSelection(1, 1, grid::kMaxRows, 3);
    SortInPlaceCommand(*form);
    ASSERT_EQ(gridDialogs->Shown().size(), 1u);
    EXPECT_EQ(gridDialogs->Shown()[0].second.range, (CellRange{1, 1, 20, 3}));
    EXPECT_EQ(book().number(1, 1), 1);
    EXPECT_EQ(book().number(20, 1), 20);
    // Undo Last right after the sort restores the unsorted block.
    EditCommand(*form, 7);
    EXPECT_EQ(book().number(1, 1), 20);

    // Rows 1 to 5 selected grow to row 20; a cancelled dialog still marks the workbook changed.
    unchange();
    book().setSelection(1, 1, 5, 3);
    SortInPlaceCommand(*form);
    EXPECT_EQ(gridDialogs->Shown()[1].second.range, (CellRange{1, 1, 20, 3}));
    EXPECT_TRUE(changed());

    // Column A empty, B down to row 12: the bottom comes from B.
    EXPECT_EQ(LastDataRow(book(), CellRange{1, 4, 3, 4}), 0);
    for (int32_t r = 1; r <= 12; ++r) book().setNumber(r, 5, r);
    EXPECT_EQ(LastDataRow(book(), CellRange{1, 4, 3, 5}), 12);
}

// Each row step through the window's commands: the formulas follow their cells, and Undo Last
// right after the step puts back the sheet as it was, formulas and values.
TEST_F(CommandsTest, FormulasAndUndoRightAfterEachRowStep) {
    for (int32_t r = 1; r <= 6; ++r) {
        book().setNumber(r, 1, 7 - r);
        book().setEntry(r, 2, QStringLiteral("=A%1*10").arg(r));
    }
    book().setEntry(1, 4, QStringLiteral("=SUM(A1:A6)"));
    const auto sheet = [this] {
        QStringList cells;
        for (int32_t r = 1; r <= 10; ++r)
            for (int32_t c = 1; c <= 4; ++c)
                cells << book().entry(r, c) + u'|' + book().formattedText(r, c);
        return cells.join(u' ');
    };
    const struct {
        const char* name;
        std::function<void()> step;
        QString total;  // the formula of the total in D1
        int32_t row;    // a row whose B formula follows A
        double value;
    } steps[] = {
        {"sort by A",
         [this] {
             gridDialogs->Queue([](grid::GridDialogData& d) { d.keys = {grid::SortKey{1, true}}; });
             book().setSelection(1, 1, 6, 2);
             SortInPlaceCommand(*form);
         },
         QStringLiteral("=SUM(A1:A6)"), 2, 20},
        {"insert row 3",
         [this] {
             book().setSelection(3, 1, 3, 1);
             InsertCommand(*form, 2);
         },
         QStringLiteral("=SUM(A1:A7)"), 4, 40},
        {"delete row 2",
         [this] {
             book().setSelection(2, 1, 2, 1);
             DeleteCommand(*form, 3);
         },
         QStringLiteral("=SUM(A1:A5)"), 2, 40},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        const QString before = sheet();
        s.step();
        EXPECT_EQ(book().entry(1, 4), s.total);
        EXPECT_EQ(book().entry(s.row, 2), QStringLiteral("=A%1*10").arg(s.row));
        EXPECT_EQ(book().number(s.row, 2), s.value);
        EditCommand(*form, 7);  // Undo Last
        EXPECT_EQ(sheet(), before);
        EXPECT_EQ(book().number(1, 4), 21);
    }
}

// The window's open undo step over 600 row steps: one per command through the menus, and the
// steps a tool makes on the window's workbook between commands kept as one copy of the cells
// they reached (two copies a step piled up, some 240 KB a step on a sheet of 1,200 cells): each
// structural step keeps only the cells it takes off, and the sorts between them one copy.
TEST_F(CommandsTest, TheOpenUndoStepStaysOneCopyOfTheSheetOverRowSteps) {
    for (int32_t r = 1; r <= 40; ++r) {
        book().setNumber(r, 1, (r * 17) % 40);
        book().setEntry(r, 2, QStringLiteral("=A%1+1").arg(r));
    }
    // As a command begins its step: the cells entered leave the window's open step.
    book().commitUndoStep();
    book().beginUndoStep();
    const size_t cells = book().storedCells(1, CellRange{1, 1, grid::kMaxRows, 2}).size();
    const auto entries = [this] {
        QStringList cells;
        for (int32_t r = 1; r <= 41; ++r) cells << book().entry(r, 1) + u'|' + book().entry(r, 2);
        return cells.join(u' ');
    };
    const QString start = entries();
    size_t mostChanges = 0, mostCells = 0;
    for (int i = 0; i < 600; ++i) {
        switch (i % 3) {
            case 0:
                book().sortRange(CellRange{1, 1, 40, 2}, {grid::SortKey{1, i % 2 == 0}});
                break;
            case 1:
                book().insertRange(CellRange{10, 1, 10, 1}, grid::ShiftKind::WholeRows);
                break;
            default:
                book().deleteRange(CellRange{10, 1, 10, 1}, grid::ShiftKind::WholeRows);
                break;
        }
        mostChanges = std::max(mostChanges, book().undoStepChanges());
        mostCells = std::max(mostCells, book().undoStepCells());
    }
    EXPECT_LE(mostCells, cells);
    EditCommand(*form, 7);  // Undo Last takes back the 600 steps
    EXPECT_EQ(entries(), start);

    mostChanges = 0;
    for (int i = 0; i < 60; ++i) {
        book().setSelection(10, 1, 10, 1);
        if (i % 2 == 0)
            InsertCommand(*form, 2);
        else
            DeleteCommand(*form, 3);
        mostChanges = std::max(mostChanges, book().undoStepChanges());
    }
    EXPECT_EQ(mostChanges, 1u);
}

TEST_F(CommandsTest, PrintBorrowsThePrintAreaOnlyForTheSelection) {
    column(1, {"1", "2", "3"});
    column(2, {"1", "2", "3"});
    column(3, {"1", "2", "3"});
    int32_t count = 0;
    book().setSelection(1, 1, 1, 2);
    ClampSelectionToUsedArea(book(), count);
    EXPECT_EQ(count, 2);  // two cells in one row
    book().setSelection(1, 1, grid::kMaxRows, 3);
    ClampSelectionToUsedArea(book(), count);
    EXPECT_EQ(book().selectionText(), "A1:C3");  // whole columns A-C, down to the last used row
    EXPECT_EQ(count, 9);

    ASSERT_TRUE(book().setPrintArea(QStringLiteral("B2")));
    unchange();
    QTemporaryDir dir;
    dialogs::ScopedScriptedPrintDialog print;
    print->QueuePrint(dir.filePath("out.pdf"));
    book().setSelection(1, 1, 2, 2);
    PrintCommand(*form, 3);
    EXPECT_TRUE(QFile::exists(dir.filePath("out.pdf")));
    EXPECT_EQ(book().printArea(), "B2");
    EXPECT_FALSE(changed());

    // Set Print Area takes the selection, clamped.
    book().setSelection(1, 2, 50, 3);
    PrintCommand(*form, 2);
    EXPECT_EQ(book().printArea(), "B1:C3");
}

namespace {

runtime::LocaleSymbols Metric() {
    runtime::LocaleSymbols s = runtime::PointDecimalSymbols();
    s.metric = true;
    return s;
}

}  // namespace

// The workbook's page takes the report's rule: its margins must leave at least 1 cm of the
// paper across and down for the cells. A4 is 21.0 x 29.7 cm; margins are given in
// millimetres, as the page setup dialog types them.

TEST_F(CommandsTest, MarginsThatLeaveTheCellsNoRoomAreNamed) {
    runtime::ScopedLocaleProvider locale(Metric());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    struct Case {
        QMarginsF millimetres;  // left, top, right, bottom
        const char* problem;    // the start of the message; nullptr: room
    };
    const Case cases[] = {
        {{10, 10, 10, 10}, nullptr},
        {{150, 200, 150, 200},
         "The left and right margins (15.0 cm and 15.0 cm) leave no room for text across the "
         "page, which is 21.0 cm wide: together they must be at least 1.0 cm less than that.\n"
         "The top and bottom margins (20.0 cm and 20.0 cm) leave no room for text down the page, "
         "which is 29.7 cm high: together they must be at least 1.0 cm less than that."},
        // 21.0 cm less 19.9 cm leaves 1.1 cm; less 20.1 cm, 0.9 cm.
        {{99, 10, 100, 10}, nullptr},
        {{100, 10, 101, 10}, "The left and right margins (10.0 cm and 10.1 cm) leave no room"},
        {{10, 0, 10, 288}, "The top and bottom margins (0.0 cm and 28.8 cm) leave no room"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(printer.setPageMargins(c.millimetres, QPageLayout::Millimeter));
        const QString problem = PageRoomProblem(printer);
        SCOPED_TRACE(problem.toStdString());
        if (c.problem == nullptr)
            EXPECT_TRUE(problem.isEmpty());
        else
            EXPECT_TRUE(problem.startsWith(QString::fromUtf8(c.problem)));
    }
    // Inches where the regional settings measure in inches: 8.26 inch wide.
    runtime::LocaleSymbols imperial = Metric();
    imperial.metric = false;
    runtime::ScopedLocaleProvider inches(imperial);
    ASSERT_TRUE(printer.setPageMargins(QMarginsF(150, 10, 150, 10), QPageLayout::Millimeter));
    EXPECT_TRUE(PageRoomProblem(printer).startsWith(
        QStringLiteral("The left and right margins (5.91 inch and 5.91 inch)")));
}

// Page Setup refuses such margins, saying why, and opens again on them; Cancel then puts back
// the page as it was. Print and Print Preview refuse a page set up so (as an earlier version
// let it be) and print nothing.
TEST_F(CommandsTest, PageSetupPrintAndPreviewRefuseMarginsWithoutRoom) {
    runtime::ScopedLocaleProvider locale(Metric());
    column(1, {"1", "2", "3"});
    QPrinter& printer = form->printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_TRUE(printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    const QMarginsF before = printer.pageLayout().margins(QPageLayout::Millimeter);

    int rounds = 0;
    double reopenedLeft = 0;
    bool help = false;
    std::function<void(QWidget*)> answer = [&](QWidget* w) {
        auto* d = qobject_cast<QDialog*>(w);
        ASSERT_NE(d, nullptr);
        ++rounds;
        const auto spin = [d](const char* name) {
            return d->findChild<QDoubleSpinBox*>(QString::fromLatin1(name));
        };
        ASSERT_NE(spin("leftMargin"), nullptr);
        if (rounds == 1) {
            auto* unit = d->findChild<QComboBox*>(QStringLiteral("unitCombo"));
            ASSERT_NE(unit, nullptr);
            for (int i = 0; i < unit->count(); ++i)
                if (unit->itemText(i).startsWith(QLatin1String("Millimet")))
                    unit->setCurrentIndex(i);
            if (auto* box = d->findChild<QDialogButtonBox*>())
                help = box->button(QDialogButtonBox::Help) != nullptr;
            spin("leftMargin")->setValue(150);
            spin("rightMargin")->setValue(150);
            spin("topMargin")->setValue(200);
            spin("bottomMargin")->setValue(200);
            korvane::testing::WhenModalShown(answer);
            d->accept();
        } else {
            reopenedLeft = spin("leftMargin")->value();
            d->reject();
        }
    };
    korvane::testing::WhenModalShown(answer);
    PrintCommand(*form, 1);
    EXPECT_EQ(rounds, 2);
    EXPECT_TRUE(help);
    EXPECT_NEAR(reopenedLeft, 150, 0.5);
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].caption, QStringLiteral("Page Setup"));
    EXPECT_TRUE(messages->Shown()[0].prompt.startsWith(
        QStringLiteral("The left and right margins (15.0 cm and 15.0 cm) leave no room")))
        << messages->Shown()[0].prompt.toStdString();
    const QMarginsF after = printer.pageLayout().margins(QPageLayout::Millimeter);
    EXPECT_NEAR(after.left(), before.left(), 0.01);
    EXPECT_NEAR(after.bottom(), before.bottom(), 0.01);

    ASSERT_TRUE(printer.setPageMargins(QMarginsF(150, 200, 150, 200), QPageLayout::Millimeter));
    QTemporaryDir dir;
    dialogs::ScopedScriptedPrintDialog print;
    print->QueuePrint(dir.filePath("out.pdf"));
    PrintCommand(*form, 3);
    EXPECT_FALSE(QFile::exists(dir.filePath("out.pdf")));
    ASSERT_EQ(messages->Shown().size(), 2u);
    EXPECT_EQ(messages->Shown()[1].caption, QStringLiteral("Korvane Workbook"));
    bool previewShown = false;
    korvane::testing::WhenModalShown(
        [&](QWidget* w) {
            previewShown = true;
            qobject_cast<QDialog*>(w)->reject();
        },
        500);
    PrintCommand(*form, 4);
    QTest::qWait(600);
    EXPECT_FALSE(previewShown);
    ASSERT_EQ(messages->Shown().size(), 3u);
    EXPECT_TRUE(messages->Shown()[2].prompt.contains(QStringLiteral("down the page")));
    // The grid's own printing draws nothing on such a page either.
    EXPECT_FALSE(grid::printWorkbook(book(), printer));
}

TEST_F(CommandsTest, ExportWritesTheUsedAreaAndQuotesWhereNeeded) {
    // Last used cell C4; B2 empty; a comma, a quote and a line break in cells; a text keeps its
    // blanks, which it has again when the file is read.
    book().setEntry(1, 1, QStringLiteral("  name "));
    book().setText(1, 2, QStringLiteral("1,5"));
    book().setNumber(1, 3, 2.5);
    book().setEntry(2, 1, QStringLiteral("x"));
    book().setEntry(2, 3, QStringLiteral("y"));
    book().setText(3, 1, QStringLiteral("say \"hi\""));
    book().setText(4, 3, QStringLiteral("two\nlines"));
    const QString comma = ExportText(book(), u',');
    EXPECT_EQ(comma, "  name ,\"1,5\",2.5\r\nx,,y\r\n\"say \"\"hi\"\"\",,\r\n,,\"two\nlines\"\r\n");
    // Read back, every field is what the cell held.
    const auto rows = grid::parseDelimited(comma, u',');
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][1], "1,5");
    EXPECT_EQ(rows[3][2], "two\nlines");
    // A cancel in the progress window after the second of four rows keeps those two.
    EXPECT_EQ(ExportText(book(), u',', [](double done) { return done >= 0.5; }),
              "  name ,\"1,5\",2.5\r\nx,,y\r\n");
    // In a tab file the text "1,5" is marked as text: read with decimal commas it would be 1.5.
    EXPECT_EQ(ExportText(book(), u'\t').section(QStringLiteral("\r\n"), 0, 0),
              "  name \t'1,5\t2.5");

    EXPECT_EQ(ExportFileName(QStringLiteral("survey.kvw")), "survey.csv");
    EXPECT_EQ(ExportFileName(QStringLiteral("Book 1")), "Book 1.csv");

    QTemporaryDir dir;
    dialogs::ScopedScriptedFileDialogs files;
    files->QueueChoice(dir.filePath("data.TAB"));
    ExportCommand(*form);
    ASSERT_EQ(files->Shown().size(), 1u);
    EXPECT_EQ(files->Shown()[0].title, "Export Data");
    EXPECT_EQ(files->Shown()[0].fileName, "Book 1.csv");
    QFile tab(dir.filePath("data.TAB"));
    ASSERT_TRUE(tab.open(QIODevice::ReadOnly));
    EXPECT_TRUE(tab.readLine().startsWith("  name \t'1,5\t2.5\r\n"));

    files->QueueChoice(dir.filePath("data.txt"));
    ExportCommand(*form);
    QFile txt(dir.filePath("data.txt"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    EXPECT_TRUE(txt.readLine().startsWith("  name ,\"1,5\",2.5\r\n"));

    // A file that cannot be written is reported, not passed over.
    files->QueueChoice(dir.filePath("missing/folder/out.csv"));
    ExportCommand(*form);
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_TRUE(messages->Shown()[0].prompt.startsWith("Error writing "));
    EXPECT_EQ(messages->Shown()[0].caption, "Export Data");

    // In batch mode the dialog comes again; its Cancel ends the command.
    worksheetHost().Panel().setBatchMode(true);
    files->QueueChoice(dir.filePath("again.csv"));
    ExportCommand(*form);
    EXPECT_EQ(files->Shown().size(), 5u);
    EXPECT_TRUE(QFile::exists(dir.filePath("again.csv")));
    worksheetHost().Panel().setBatchMode(false);
}

TEST_F(CommandsTest, AnEditThroughTheMenusAsksToBeSavedOnClose) {
    unchange();
    form->menuAction(QStringLiteral("M_Insert_3"))->trigger();  // Insert Column
    EXPECT_TRUE(changed());
    messages->Queue(dialogs::kResultCancel);
    EXPECT_FALSE(form->closeWithQuestion());
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, "Save changes to Book 1?");

    // The sheet settings dialog marks the workbook changed even when cancelled.
    unchange();
    gridDialogs->QueueCancel();
    form->menuAction(QStringLiteral("M_Options"))->trigger();
    EXPECT_TRUE(changed());
    // Renaming the sheet through it.
    gridDialogs->Queue([](grid::GridDialogData& d) { d.sheetName = QStringLiteral("Data"); });
    form->menuAction(QStringLiteral("M_Options"))->trigger();
    EXPECT_EQ(book().sheetName(1), "Data");
}

TEST_F(CommandsTest, DescribeColumnTakesTheActiveCellsColumn) {
    int16_t column = 0;
    RegisterMenuRoutine(QStringLiteral("ShowQuickSummary"), [&](const MenuCall& c) {
        column = c.k;
        return false;
    });
    book().setActiveCell(3, 4);
    book().setSelection(1, 1, 9, 5);  // the active cell stays D3
    DescribeColumnCommand(*form);
    RegisterMenuRoutine(QStringLiteral("ShowQuickSummary"), {});
    EXPECT_EQ(column, 4);
}
