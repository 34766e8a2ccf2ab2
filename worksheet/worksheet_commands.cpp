// The workbook window's own commands.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/worksheet_commands.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStringEncoder>
#include <QTimer>
#include <algorithm>

#include "platform/dialogs/colour_dialog.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/page_room.h"
#include "platform/dialogs/print_dialog.h"
#include "platform/grid/cell_clip.h"
#include "platform/grid/grid_dialogs.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_printer.h"
#include "platform/help/help_service.h"
#include "platform/runtime/locale_provider.h"
#include "worksheet/overwrite_question.h"
#include "worksheet/selection_step.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"
#include "worksheet/worksheet_host.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::worksheet {

using platform::grid::CellRange;
using platform::grid::ShiftKind;
using platform::grid::Workbook;
namespace dialogs = platform::dialogs;
namespace grid = platform::grid;

namespace {

const QString kWorkbookTitle = QStringLiteral("Korvane Workbook");

// The workbook the commands act on: the current one, or the window whose menu was used.
WorksheetForm& Target(WorksheetForm& form) {
    WorksheetForm* current = workbookTable().currentWorkbook();
    return current ? *current : form;
}

void MarkChanged(WorksheetForm& form) {
    if (WindowRecord* r = form.record()) r->Changed = true;
}

void Busy(WorksheetForm& form) { form.inp()->setMousePointer(11); }
void Idle(WorksheetForm& form) { form.inp()->setMousePointer(0); }

// Opened before a command's change, so that Undo Last takes back that command and nothing the
// user did before it.
void NewUndoStep(Workbook& book) {
    book.commitUndoStep();
    book.beginUndoStep();
}

CellRange FirstRange(const Workbook& book) { return book.selectionRange(0).normalized(); }

// The block a paste fills from the first selected range's first cell: the copied block's size,
// or the clipboard text's lines by their tab-separated fields.
CellRange PasteBlock(const Workbook& book) {
    const CellRange at = FirstRange(book);
    int32_t rows = 0, columns = 0;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    grid::CellClip clip;
    if (data && data->hasFormat(QLatin1String(grid::kCellClipMimeType)) &&
        grid::decodeCellClip(data->data(QLatin1String(grid::kCellClipMimeType)), clip)) {
        const CellRange s = clip.source.normalized();
        rows = s.row2 - s.row1 + 1;
        columns = s.column2 - s.column1 + 1;
    } else {
        QString text = QGuiApplication::clipboard()->text();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (text.endsWith(u'\n')) text.chop(1);
        if (text.isEmpty()) return CellRange{at.row1, at.column1, at.row1 - 1, at.column1 - 1};
        const QStringList lines = text.split(u'\n');
        rows = int32_t(lines.size());
        for (const QString& line : lines)
            columns = std::max(columns, int32_t(line.count(u'\t')) + 1);
    }
    return CellRange{at.row1, at.column1, std::min(grid::kMaxRows, at.row1 + rows - 1),
                     std::min(grid::kMaxColumns, at.column1 + columns - 1)};
}

// The paste's question before it goes over cells that hold data.
bool ConfirmPaste(WorksheetForm& f) {
    const CellRange block = PasteBlock(f.book());
    if (block.row2 < block.row1 || block.column2 < block.column1) return true;
    // A locked sheet says so before any question of what the paste would replace.
    if (f.book().refuseChangeOf(block)) return false;
    return ConfirmWriteOverData(f.book(), block, QStringLiteral("the paste"), kWorkbookTitle, &f);
}

// Writes the print area without an undo step or a change mark: printing only borrows it.
void BorrowPrintArea(Workbook& book, const QString& area) {
    grid::SheetLayout layout = book.current().layout();
    layout.printArea = area;
    book.setLayout(book.currentSheet(), layout);
}

}  // namespace

void EditCommand(WorksheetForm& form, int16_t index) {
    WorksheetForm& f = Target(form);
    Workbook& book = f.book();
    switch (index) {
        case 1:
            // The cut is a step of its own, so that Undo Last puts the cut cells back.
            Busy(f);
            NewUndoStep(book);
            f.inp()->cut();
            f.noteCut(QGuiApplication::clipboard()->text());
            MarkChanged(f);
            Idle(f);
            break;
        case 2:
            f.inp()->copy();
            break;
        case 3:
            // The paste of a cut's cells finishes a move: it joins the cut's step, so that
            // Undo Last brings the moved values back to where they were.
            if (!ConfirmPaste(f)) break;
            Busy(f);
            if (!f.takeCutFor(QGuiApplication::clipboard()->text())) NewUndoStep(book);
            f.inp()->paste();
            MarkChanged(f);
            Idle(f);
            break;
        case 4:
            // Entered as typed, the cut's cells finish the move as Paste does, in its step.
            if (!ConfirmPaste(f)) break;
            Busy(f);
            if (!f.takeCutFor(QGuiApplication::clipboard()->text())) NewUndoStep(book);
            grid::pasteSpecialDialog(book, QGuiApplication::clipboard()->text(), &f, 120310,
                                     [&f, &book] {
                                         const grid::CellRef at = book.activeCell();
                                         return f.inp()->pasteCopiedCells(at.row, at.column);
                                     });
            Idle(f);
            break;
        case 5:
        case 6:
            // A fill is a step of its own: Undo Last takes back the fill and nothing before it.
            // Changed cells mark the workbook changed through the workbook's own notice.
            NewUndoStep(book);
            for (int k = 0; k < book.selectionCount(); ++k) {
                const CellRange r = book.selectionRange(k).normalized();
                if (index == 5)
                    book.fillDown(r);
                else
                    book.fillRight(r);
            }
            break;
        case 7:
            Busy(f);
            book.undo();
            book.beginUndoStep();
            // An undone Lock Sheet shows in its check mark.
            f.refreshLockMark();
            Idle(f);
            break;
        default:
            break;
    }
}

void SearchCommand(WorksheetForm& form, int16_t index) {
    WorksheetForm& f = Target(form);
    if (index == 1) {
        grid::findDialog(f.book(), &f, 120470);
    } else if (index == 2) {
        // Replacing is a step of its own; finding and going to a cell change nothing.
        NewUndoStep(f.book());
        grid::replaceDialog(f.book(), &f, 120475);
    } else if (index == 3) {
        grid::goToCellDialog(f.book(), &f, 120480);
    }
}

void DeleteCommand(WorksheetForm& form, int16_t index) {
    WorksheetForm& f = Target(form);
    Workbook& book = f.book();
    Busy(f);
    NewUndoStep(book);
    Idle(f);
    switch (index) {
        case 1:
            grid::clearDialog(book, &f, 120400);
            break;
        case 2:
            grid::deleteCellsDialog(book, &f, 120650);
            break;
        case 3:
            book.deleteRange(FirstRange(book), ShiftKind::WholeRows);
            break;
        case 4:
            book.deleteRange(FirstRange(book), ShiftKind::WholeColumns);
            break;
        case 5:
            if (!book.deleteCurrentSheet())
                dialogs::ShowCenteredMessage(
                    QStringLiteral(
                        "Could not delete sheet.\r\n\r\nYou can not delete the last worksheet."),
                    dialogs::kExclamation, kWorkbookTitle, std::nullopt, std::nullopt, &f);
            break;
        default:
            break;
    }
    MarkChanged(f);
}

void InsertCommand(WorksheetForm& form, int16_t index) {
    WorksheetForm& f = Target(form);
    Workbook& book = f.book();
    Busy(f);
    NewUndoStep(book);
    switch (index) {
        case 1:
            grid::insertCellsDialog(book, &f);
            break;
        case 2:
            book.insertRange(FirstRange(book), ShiftKind::WholeRows);
            break;
        case 3:
            book.insertRange(FirstRange(book), ShiftKind::WholeColumns);
            break;
        case 4:
            book.insertSheets(book.currentSheet(), 1);
            break;
        default:
            break;
    }
    MarkChanged(f);
    Idle(f);
}

void LockSheetCommand(WorksheetForm& form) {
    WorksheetForm& f = Target(form);
    NewUndoStep(f.book());
    f.book().setProtected(!f.book().isProtected());
    f.refreshLockMark();
    if (&f != &form) form.refreshLockMark();
    MarkChanged(f);
}

void DescribeColumnCommand(WorksheetForm& form) {
    // The column comes from this window's own grid.
    CallMenuRoutine(QStringLiteral("ShowQuickSummary"),
                    MenuCall{0, int16_t(form.book().activeCell().column)});
}

void FormatCellsCommand(WorksheetForm& form) {
    WorksheetForm& f = Target(form);
    NewUndoStep(f.book());
    grid::formatCellsDialog(f.book(), &f);
}

void ColourPaletteCommand(WorksheetForm& form) {
    // Cells carry their colours directly; the palette offers the fill colour of the selection.
    WorksheetForm& f = Target(form);
    Workbook& book = f.book();
    const grid::CellStyle& now = book.cellStyle(book.activeCell().row, book.activeCell().column);
    const QColor before = now.fillColour ? QColor::fromRgba(now.fillColour) : QColor(Qt::white);
    const int32_t value = int32_t(dialogs::QColorToRgbValue(before));
    const int32_t chosen = dialogs::ChooseColour(&f, value);
    if (chosen != value) {
        NewUndoStep(book);
        grid::CellStyle style;
        style.fillColour = dialogs::RgbValueToQColor(chosen).rgba();
        for (int k = 0; k < book.selectionCount(); ++k)
            book.applyStyle(book.selectionRange(k), style, grid::kStyleFillColour);
    }
    MarkChanged(f);
}

void DefaultFontCommand(WorksheetForm& form) {
    WorksheetForm& f = Target(form);
    QFont font = f.inp()->table()->font();
    dialogs::FontChoice choice;
    choice.faceName = font.family();
    choice.size = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
    choice.weight = font.bold() ? 700 : 400;
    choice.italic = font.italic();
    choice.underline = font.underline();
    if (dialogs::ChooseFont(&f, choice, QStringLiteral("Default Font"))) {
        font.setFamily(choice.faceName);
        if (choice.size > 0) font.setPointSizeF(choice.size);
        font.setBold(choice.weight >= 600);
        font.setItalic(choice.italic);
        font.setUnderline(choice.underline);
        f.inp()->table()->setFont(font);
        // Kept in the workbook, so that its file and its template keep it too.
        grid::GridOptions& o = f.book().options();
        o.defaultFontFamily = font.family();
        o.defaultFontSize = font.pointSizeF() > 0 ? font.pointSizeF() : 0;
        o.defaultFontBold = font.bold();
        o.defaultFontItalic = font.italic();
        o.defaultFontUnderline = font.underline();
    }
    MarkChanged(f);
}

void FormatRowCommand(WorksheetForm& form, int16_t index) {
    WorksheetForm& f = Target(form);
    Workbook& book = f.book();
    NewUndoStep(book);
    const CellRange r = FirstRange(book);
    switch (index) {
        case 1:
            book.setRowsHidden(r.row1, r.row2, true);
            break;
        case 2:
            book.setRowsHidden(r.row1, r.row2, false);
            break;
        case 3:
            grid::rowHeightDialog(book, &f);
            break;
        case 4:
            grid::defaultRowHeightDialog(book, &f);
            break;
        default:
            break;
    }
    MarkChanged(f);
}

void FormatColumnCommand(WorksheetForm& form, int16_t index) {
    WorksheetForm& f = Target(form);
    Workbook& book = f.book();
    NewUndoStep(book);
    const CellRange r = FirstRange(book);
    switch (index) {
        case 1:
            book.setColumnsHidden(r.column1, r.column2, true);
            break;
        case 2:
            book.setColumnsHidden(r.column1, r.column2, false);
            break;
        case 3:
            grid::columnWidthDialog(book, &f);
            break;
        case 4:
            grid::defaultColumnWidthDialog(book, &f);
            break;
        case 5:
            if (SelectionIsRange()) {
                for (int k = 0; k < book.selectionCount(); ++k)
                    book.fitColumnWidths(book.selectionRange(k).normalized());
            } else {
                dialogs::ClearBusyCursor();
                dialogs::ShowCenteredMessage(
                    QStringLiteral("Please first select the column(s) to be auto-sized."),
                    dialogs::kExclamation | dialogs::kHelpButton, kWorkbookTitle, std::nullopt,
                    platform::help::CurrentHelpContext(), &f);
            }
            break;
        default:
            break;
    }
    MarkChanged(f);
}

bool FreezePanesFor(const CellRange& range, FreezePanes& out) {
    out = FreezePanes{};
    if (range.row1 == range.row2 && range.column1 == range.column2) {
        out.columns = range.column1 - 1;
        out.rows = range.row1 - 1;
        return true;
    }
    if (range.row2 >= 16384) {
        out.firstColumn = range.column1;
        out.columns = range.columnCount();
        return true;
    }
    if (range.column2 >= 256) {
        out.firstRow = range.row1;
        out.rows = range.rowCount();
        return true;
    }
    return false;
}

void FreezePanesCommand(WorksheetForm& form) {
    platform::help::SetCurrentHelpContext(130770);
    WorksheetForm& f = Target(form);
    Workbook& book = f.book();
    const CellRange r = FirstRange(book);
    const grid::SheetLayout& layout = book.current().layout();
    if (layout.frozenColumns >= 1 || layout.frozenRows >= 1) {
        NewUndoStep(book);
        book.setFrozen(0, 0);
        MarkChanged(f);
        return;
    }
    FreezePanes panes;
    if (!FreezePanesFor(r, panes)) {
        dialogs::ShowCenteredMessage(QStringLiteral("Can not fix cells or freeze panes based on "
                                                    "the current selection.  Try clicking on the "
                                                    "cell at the top left hand corner of the data "
                                                    "rectangle that you want to scroll (i.e. with "
                                                    "column labels above and/or row labels to the "
                                                    "left) and select freeze panes again."),
                                     dialogs::kExclamation | dialogs::kHelpButton, kWorkbookTitle,
                                     std::nullopt, platform::help::CurrentHelpContext(), &f);
        MarkChanged(f);
        return;
    }
    // The sheet freezes from its first row and column: everything up to the last frozen
    // line stays in view.
    const int32_t rows = panes.rows > 0 ? panes.firstRow - 1 + panes.rows : 0;
    const int32_t columns = panes.columns > 0 ? panes.firstColumn - 1 + panes.columns : 0;
    NewUndoStep(book);
    book.setFrozen(rows, columns);
    // Frozen panes are kept in the workbook file, so freezing from one cell counts as a change too.
    MarkChanged(f);
}

void ClampSelectionToUsedArea(Workbook& book, int32_t& cellCount) {
    const int32_t lastRow = book.lastUsedRow(), lastColumn = book.lastUsedColumn();
    CellRange r = book.selectionRange(book.selectionCount() - 1).normalized();
    r.row2 = std::min(r.row2, lastRow);
    r.column2 = std::min(r.column2, lastColumn);
    // A range wholly beyond the used area shrinks to its first cell.
    r.row2 = std::max(r.row2, r.row1);
    r.column2 = std::max(r.column2, r.column1);
    book.setSelection(r.row1, r.column1, r.row2, r.column2);
    cellCount = int32_t(std::min<int64_t>(r.cellCount(), INT32_MAX));
}

QString PageRoomProblem(const QPrinter& printer) {
    return dialogs::PrinterPageRoomProblem(printer,
                                           !platform::runtime::CurrentLocaleSymbols().metric);
}

void PrintCommand(WorksheetForm& form, int16_t index) {
    WorksheetForm& f = Target(form);
    Workbook& book = f.book();
    QPrinter& printer = f.printer();
    switch (index) {
        case 1: {
            // Margins that leave the cells no room are refused, saying why, and the dialog
            // opens again on them; Cancel puts back the page as it was.
            const QPageLayout before = printer.pageLayout();
            for (;;) {
                QPageSetupDialog dialog(&printer, &f);
                platform::help::GiveDialogHelp(&dialog, dialog.findChild<QDialogButtonBox*>(),
                                               130300);
                if (dialog.exec() != QDialog::Accepted) {
                    printer.setPageLayout(before);
                    break;
                }
                const QString problem = PageRoomProblem(printer);
                if (problem.isEmpty()) break;
                dialogs::ShowCenteredMessage(problem, dialogs::kExclamation | dialogs::kOkOnly,
                                             QStringLiteral("Page Setup"), std::nullopt,
                                             std::nullopt, &f);
            }
            break;
        }
        case 2: {
            bool chosen = SelectionIsRange();
            if (!chosen) {
                worksheetHost().Panel().setHintVisible(true);
                chosen = WaitForGridSelection(QStringLiteral("Select area(s) to be printed"));
            }
            if (chosen) {
                int32_t count = 0;
                ClampSelectionToUsedArea(book, count);
                NewUndoStep(book);
                book.setPrintAreaFromSelection();
            }
            f.inp()->table()->setFocus();
            break;
        }
        case 3:
        case 4: {
            const QString saved = book.printArea();
            int32_t count = 0;
            ClampSelectionToUsedArea(book, count);
            if (count > 1) BorrowPrintArea(book, book.selectionText());
            // A page without room for the cells, as an earlier Page Setup or the print
            // dialog may leave it, prints nothing and says why.
            const auto refused = [&f](const QPrinter& p) {
                const QString problem = PageRoomProblem(p);
                if (!problem.isEmpty())
                    dialogs::ShowCenteredMessage(problem, dialogs::kExclamation | dialogs::kOkOnly,
                                                 kWorkbookTitle, std::nullopt, std::nullopt, &f);
                return !problem.isEmpty();
            };
            if (index == 3) {
                if (dialogs::ChoosePrinter(printer, &f) && !refused(printer))
                    grid::printWorkbook(book, printer);
            } else if (!refused(printer)) {
                QPrintPreviewDialog preview(&printer, &f);
                // The preview's own page setup can take the room away too: the preview is then
                // left empty and told once the pages are asked for.
                QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                                 [&book, &preview](QPrinter* p) {
                                     const QString problem = PageRoomProblem(*p);
                                     if (problem.isEmpty()) {
                                         grid::printWorkbook(book, *p);
                                         return;
                                     }
                                     QTimer::singleShot(0, &preview, [problem, &preview] {
                                         dialogs::ShowCenteredMessage(
                                             problem, dialogs::kExclamation | dialogs::kOkOnly,
                                             kWorkbookTitle, std::nullopt, std::nullopt, &preview);
                                     });
                                 });
                preview.exec();
            }
            BorrowPrintArea(book, saved);
            break;
        }
        case 5:
            // Settings only: the dialog keeps the choices for the next print.
            dialogs::ChoosePrinterSettings(printer, &f, QStringLiteral("Printer Setup"));
            break;
        default:
            break;
    }
}

QString ExportFileName(const QString& caption) {
    return (caption.contains(u'.') ? caption.left(caption.size() - 4) : caption) +
           QStringLiteral(".csv");
}

QString ExportText(const Workbook& book, QChar delimiter,
                   const std::function<bool(double)>& progress) {
    const int32_t rows = book.lastUsedRow(), columns = book.lastUsedColumn();
    QString out;
    for (int32_t row = 1; row <= rows; ++row) {
        out += grid::delimitedEntryLine(book, row, columns, delimiter) + QStringLiteral("\r\n");
        if (progress && progress(double(row) / rows)) break;
    }
    return out;
}

void ExportCommand(WorksheetForm& form) {
    SelectionPanel& panel = worksheetHost().Panel();
    for (;;) {
        WorksheetForm& f = Target(form);
        dialogs::FileDialogRequestRecord& request = dialogs::FileDialogRequest();
        request.Title = QStringLiteral("Export Data");
        request.Filter =
            QStringLiteral("Comma delimited (*.csv)|*.csv|Tab delimited (*.tab)|*.tab");
        request.FilterIndex = 1;
        request.FilePattern = ExportFileName(f.Caption());
        request.DefaultExtension = QStringLiteral("csv");
        request.Action = dialogs::kFileDialogSave;
        request.HelpContext = 11100;
        // Cancel always ends the command, so batch mode cannot hold the user here.
        if (!dialogs::ChooseFile(&f)) return;
        const QString path = dialogs::CurrentFilePath();
        const QChar delimiter =
            path.right(3).compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0 ? u'\t' : u',';
        dialogs::SetBusyCursor();
        WorksheetHost& host = worksheetHost();
        host.ShowProgress(QStringLiteral("Exporting Worksheet"));
        // A cancel keeps the rows done so far.
        const QString text = ExportText(f.book(), delimiter,
                                        [&host](double done) { return host.UpdateProgress(done); });
        host.ShowProgress(QString());
        QStringEncoder encoder(QStringConverter::System);
        const QByteArray bytes = encoder.encode(text);
        const grid::FileResult written = grid::writeFileAtomically(path, bytes);
        dialogs::ClearBusyCursor();
        if (!written.ok) {
            dialogs::ShowCenteredMessage(
                QStringLiteral("Error writing ") + path + QStringLiteral("\r\n") + written.error,
                dialogs::kExclamation, QStringLiteral("Export Data"), std::nullopt, 11100, &f);
            return;
        }
        if (!panel.isBatchMode()) return;
        CollapseSelectionToActiveCell();
    }
}

int32_t LastDataRow(const Workbook& book, const CellRange& range) {
    const int32_t lastRow = book.lastUsedRow();
    for (int32_t c = range.column1; c <= range.column2; ++c)
        for (int32_t row = lastRow; row >= range.row1; --row)
            if (!book.text(row, c).isEmpty()) return row;
    return range.row1 - 1;
}

namespace {

bool HasDataInRows(const Workbook& book, int32_t column, int32_t row1, int32_t row2) {
    for (int32_t row = row1; row <= row2; ++row)
        if (book.cellType(row, column) != grid::kTypeEmpty) return true;
    return false;
}

bool HasDataInColumns(const Workbook& book, int32_t row, int32_t column1, int32_t column2) {
    for (int32_t c = column1; c <= column2; ++c)
        if (book.cellType(row, c) != grid::kTypeEmpty) return true;
    return false;
}

}  // namespace

CellRange DataBlockAround(const Workbook& book, const CellRange& range) {
    CellRange block = range.normalized();
    const int32_t lastRow = book.lastUsedRow(), lastColumn = book.lastUsedColumn();
    // Columns beside the block and rows under it join while they hold data; the rows above
    // stay out, as they may be the titles the user left out of the selection.
    for (bool grew = true; grew;) {
        grew = false;
        while (block.column1 > 1 &&
               HasDataInRows(book, block.column1 - 1, block.row1, block.row2)) {
            --block.column1;
            grew = true;
        }
        while (block.column2 < lastColumn &&
               HasDataInRows(book, block.column2 + 1, block.row1, block.row2)) {
            ++block.column2;
            grew = true;
        }
        while (block.row2 < lastRow &&
               HasDataInColumns(book, block.row2 + 1, block.column1, block.column2)) {
            ++block.row2;
            grew = true;
        }
    }
    return block;
}

void SortInPlaceCommand(WorksheetForm& form) {
    WorksheetForm& f = Target(form);
    Workbook& book = f.book();
    Busy(f);
    NewUndoStep(book);
    const CellRange r = FirstRange(book);
    const int32_t bottom = LastDataRow(book, r);
    // With no data from the first row down the selection is left for the dialog as it is.
    if (bottom != r.row2 && bottom >= r.row1)
        book.setSelection(r.row1, r.column1, bottom, r.column2);
    if (bottom >= r.row1) {
        // Sorting some columns of a table would tear its records apart: with data beside the
        // selection the user chooses between the whole block (the default) and the selection.
        const CellRange selected{r.row1, r.column1, bottom, r.column2};
        const CellRange whole = DataBlockAround(book, selected);
        if (!(whole == selected)) {
            Idle(f);
            const int32_t answer = dialogs::ShowCenteredMessage(
                QStringLiteral("The cells beside the selection %1 hold data.\r\n\r\n"
                               "Sort the whole block %2, so that each row keeps its values "
                               "together?\r\n\r\n"
                               "Yes sorts the whole block, No sorts only the selected cells.")
                    .arg(Workbook::rangeAddress(selected), Workbook::rangeAddress(whole)),
                dialogs::kYesNoCancel | dialogs::kQuestion, kWorkbookTitle, std::nullopt,
                std::nullopt, &f);
            if (answer == dialogs::kResultCancel) return;
            Busy(f);
            if (answer == dialogs::kResultYes)
                book.setSelection(whole.row1, whole.column1, whole.row2, whole.column2);
        }
    }
    grid::sortDialog(book, &f);
    MarkChanged(f);
    Idle(f);
}

void SortedColumnsCommand(WorksheetForm& form) {
    (void)form;
    MenuRow row;
    row.control = QStringLiteral("M_Sort_New");
    row.caption = QStringLiteral("&Create Sorted Columns");
    row.help = 140730;
    row.routine = QStringLiteral("RunSortColumns");
    row.args = MenuArgs::None;
    row.loop = true;
    RunMenuRow(row);
}

void SheetSettingsCommand(WorksheetForm& form) {
    WorksheetForm& f = Target(form);
    NewUndoStep(f.book());
    grid::sheetSettingsDialog(f.book(), &f);
    f.applyDisplaySettings();
    MarkChanged(f);
}

void WorkbookOptionsCommand(WorksheetForm& form) {
    WorksheetForm& f = Target(form);
    grid::workbookOptionsDialog(f.book(), &f);
    MarkChanged(f);
}

}  // namespace korvane::worksheet
