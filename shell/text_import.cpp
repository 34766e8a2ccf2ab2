// Import of delimited text and of the older DOS worksheet files.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/text_import.h"

#include <QFile>
#include <algorithm>

#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_types.h"
#include "platform/grid/workbook.h"
#include "reporteditor/rich_text_editor.h"
#include "services/busy_state.h"
#include "shell/document_shell.h"
#include "worksheet/overwrite_question.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::shell {

namespace dlg = platform::dialogs;
namespace grid = platform::grid;

namespace {

// Brings delimited text and DOS worksheet files into a workbook, and text files into a report.
// ImportTextData is the command: for a workbook it has a file chosen, tells the format from the
// content, asks before data are overwritten, runs the matching reader and reports the outcome.
// Both readers fill the sheet from the active cell and hand back an ImportResult, whose flags
// decide what is shown and whether the window stays marked as a partial import. The mark has to be
// set before the reader starts and settled after it ends.
ImportResult failure(const QString& text) {
    ImportResult r;
    r.ok = false;
    r.error = text;
    return r;
}

// Reads at most `limit` bytes of a file that the text imports accept.
bool readFile(const QString& path, QByteArray& bytes, QString& error, qint64 limit = -1) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    // The refusal is settled from the first bytes and the size, before the whole file is loaded.
    // peek leaves the read position at the start, so the read below still begins with byte 0.
    error = grid::textImportRefusal(path, file.peek(grid::kTextProbeBytes), file.size());
    if (!error.isEmpty()) return false;
    bytes = limit < 0 ? file.readAll() : file.read(limit);
    // readAll and read return what they got even when the device fails midway, so only the error
    // state tells a broken read from a complete one.
    if (file.error() != QFile::NoError) {
        error = file.errorString();
        return false;
    }
    return true;
}

grid::Workbook* currentBook() {
    worksheet::WorksheetForm* form = worksheet::workbookTable().currentWorkbook();
    return form ? &form->book() : nullptr;
}

}  // namespace

// The callback hands UpdateProgress's answer back to the reader on each report of progress. The
// grid's own result is copied field by field, so the callers handle both formats through one type.
ImportResult ReadDelimitedTextFile(grid::Workbook& book, const QString& path) {
    const grid::DelimitedImport read = grid::importDelimitedFile(
        book, path, book.activeCell(),
        [](double fraction) { return services::UpdateProgress(fraction); });
    ImportResult result;
    result.ok = read.ok;
    result.error = read.error;
    result.note = read.note;
    result.linesRead = read.linesRead;
    result.dataDropped = read.dataDropped;
    result.cancelled = read.cancelled;
    return result;
}

ImportResult ReadBriselDosFile(grid::Workbook& book, const QString& path) {
    QByteArray bytes;
    QString error;
    // A file that cannot be read ends here, before the workbook is touched.
    if (!readFile(path, bytes, error)) return failure(error);
    QString encoding;
    const QString text = grid::decodeText(bytes, &encoding);
    ImportResult result = ReadBriselDosText(
        book, text, [](double fraction) { return services::UpdateProgress(fraction); });
    // The encoding is added to the note of a successful import only; a note "A" and an encoding
    // "B" become "A B".
    if (result.ok && !encoding.isEmpty())
        result.note = result.note.isEmpty() ? encoding : result.note + u' ' + encoding;
    return result;
}

ImportResult ReadDelimitedTextFile() {
    grid::Workbook* book = currentBook();
    if (!book) return failure(QStringLiteral("No workbook is open"));
    return ReadDelimitedTextFile(*book, dlg::CurrentFilePath());
}

ImportResult ReadBriselDosFile() {
    grid::Workbook* book = currentBook();
    if (!book) return failure(QStringLiteral("No workbook is open"));
    return ReadBriselDosFile(*book, dlg::CurrentFilePath());
}

// A file that cannot be read counts as not being of this format. ImportTextData then passes it to
// the delimited reader, whose own failure carries the reason to the user.
bool LooksLikeBriselDosFile(const QString& path) {
    QByteArray bytes;
    QString error;
    // Three items are enough to tell; the rest of the file is not read here.
    if (!readFile(path, bytes, error, 4096)) return false;
    return LooksLikeBriselDosText(grid::decodeText(bytes));
}

// Failure is tested first, then dropped data, then a bare note, so at most one message appears; a
// note that comes with dropped data is joined to that message. A success with neither shows
// nothing.
void ReportImportResult(const ImportResult& result, const QString& path) {
    if (!result.ok) {
        dlg::ShowCenteredMessage(
            QStringLiteral("Error - ") + result.error + QStringLiteral(" reading\r\n") + path,
            dlg::kStyleOkExclamation, QStringLiteral("File Import"));
    } else if (result.dataDropped) {
        dlg::ShowCenteredMessage(
            QStringLiteral("Some of the data in\r\n") + path +
                QStringLiteral(
                    "\r\nlay beyond the last column or row of the sheet and were not read.") +
                (result.note.isEmpty() ? QString() : QStringLiteral("\r\n") + result.note),
            dlg::kStyleOkExclamation, QStringLiteral("File Import"));
    } else if (!result.note.isEmpty()) {
        dlg::ShowCenteredMessage(path + QStringLiteral("\r\n") + result.note,
                                 dlg::kStyleOkExclamation, QStringLiteral("File Import"));
    }
}

void MarkImportRunning(worksheet::WorksheetForm* form, const QString& path) {
    // Set before the first cell is entered, so a close that comes during the import already finds
    // the path. A missing form or record is passed over.
    if (worksheet::WindowRecord* rec = form ? form->record() : nullptr) rec->PartialImportOf = path;
}

void MarkImportEnded(worksheet::WorksheetForm* form, const ImportResult& result) {
    // Cut short, the workbook holds part of the file for as long as it is open.
    const bool partial = result.cancelled || (!result.ok && result.linesRead > 0);
    // A cancelled import keeps its path, and so does one that failed after 40 lines. One that
    // failed with no line read has it cleared, as a complete import does.
    if (worksheet::WindowRecord* rec = form ? form->record() : nullptr)
        if (!partial) rec->PartialImportOf.clear();
}

namespace {

// Asks before the file is entered over cells that hold data, naming them; true to go on. The
// file fills a block from the active cell; only when data lie at or right of and below it is
// the file read once aside to find that block.
bool ConfirmImportOverData(worksheet::WorksheetForm& form, const QString& path, bool brisel) {
    grid::Workbook& book = form.book();
    // The size of the file is not known yet, so the first test takes everything from the active
    // cell to the last row and column. With no data there, nothing can be overwritten and the
    // second read is saved.
    const grid::CellRef from = book.activeCell();
    const grid::CellRange room{from.row, from.column, grid::kMaxRows, grid::kMaxColumns};
    if (worksheet::DataIn(book, room).cells == 0) return true;
    grid::Workbook aside;
    const ImportResult sized =
        brisel ? ReadBriselDosFile(aside, path) : ReadDelimitedTextFile(aside, path);
    // A cancel during this trial read counts as a refusal of the whole import.
    if (sized.cancelled) return false;
    // A file that cannot be read is named by the import itself, which writes nothing.
    if (!sized.ok) return true;
    // Lines whose fields are all empty leave no used row in the scratch workbook, yet they would
    // clear cells in the real one. With a last used row of 10 and 12 lines read, the block is
    // therefore 12 rows high.
    const int32_t rows = std::max(aside.lastUsedRow(), sized.linesRead);
    const int32_t columns = aside.lastUsedColumn();
    if (rows < 1 || columns < 1) return true;
    // The progress window would stand over the question.
    services::ShowProgress(QString());
    // Both ends of the block belong to it: 10 rows from row 5 end at row 5 + 10 - 1 = 14. The sums
    // are made in 64 bits, so they cannot overflow before they are cut to the sheet's limits.
    const grid::CellRange block{
        from.row, from.column,
        int32_t(std::min<int64_t>(grid::kMaxRows, int64_t(from.row) + rows - 1)),
        int32_t(std::min<int64_t>(grid::kMaxColumns, int64_t(from.column) + columns - 1))};
    return worksheet::ConfirmWriteOverData(book, block, QStringLiteral("the import"),
                                           QStringLiteral("File Import"), &form);
}

}  // namespace

// Works on the current window: kind 0 is a workbook, kind 1 a report, and for other kinds nothing
// happens. The dialog request is a shared record, so its fields are filled in before ChooseFile is
// called.
void ImportTextData() {
    worksheet::WorkbookTable& table = worksheet::workbookTable();
    dlg::FileDialogRequestRecord& r = dlg::FileDialogRequest();
    if (table.CurrentWindowKind == 0) {
        worksheet::WorksheetForm* form = table.currentWorkbook();
        if (!form) return;
        // A locked sheet is refused before the file is asked for, not after it is read.
        const grid::CellRef from = form->book().activeCell();
        if (form->book().refuseChangeOf({from.row, from.column, grid::kMaxRows, grid::kMaxColumns}))
            return;
        r.HelpContext = 11200;
        r.Title = QStringLiteral("Import worksheet data");
        r.Filter = QStringLiteral(
            "Comma delimited (*.csv)|*.csv|Tab delimited (*.tab)|*.tab|Text file "
            "(*.txt)|*.txt|Brisel DOS (*.*)|*.*|"
            "All files (*.*)|*.*");
        r.FilePattern = QStringLiteral("*.csv;*.tab;*.txt");
        r.Action = dlg::kFileDialogOpen;
        if (!dlg::ChooseFile(form)) {
            services::ClearBusyCursor();
            return;
        }
        const QString path = dlg::CurrentFilePath();
        // The content decides the format, not the filter picked in the dialog; the Brisel DOS
        // filter shows the same files as the one for all files.
        const bool brisel = LooksLikeBriselDosFile(path);
        services::ShowProgress(QStringLiteral("Importing data"));
        if (!ConfirmImportOverData(*form, path, brisel)) {
            services::ShowProgress(QString());
            services::ClearBusyCursor();
            return;
        }
        // Shown again because ConfirmImportOverData may have taken the progress window down for
        // its question.
        services::ShowProgress(QStringLiteral("Importing data"));
        // Repainting stays off while the cells are filled. No path returns between here and the
        // call that turns it on again, and that has to stay so.
        form->book().setRepaint(false);
        MarkImportRunning(form, path);
        const ImportResult result = brisel ? ReadBriselDosFile(form->book(), path)
                                           : ReadDelimitedTextFile(form->book(), path);
        MarkImportEnded(form, result);
        services::ShowProgress(QString());
        form->book().setRepaint(true);
        // Set whatever the result, since a cancelled or failed import may already have entered
        // some lines.
        if (worksheet::WindowRecord* rec = form->record()) rec->Changed = true;
        services::ClearBusyCursor();
        ReportImportResult(result, path);
        return;
    }
    if (table.CurrentWindowKind == 1) {
        RichTextEditor* control = documentShell().ReportControl(table.CurrentWindowIndex);
        if (!control) return;
        r.HelpContext = 21100;
        r.Title = QStringLiteral("Import Text");
        r.Filter = QStringLiteral("ASCII Text (*.txt)|*.txt|All files (*.*)|*.*");
        r.FilePattern = QStringLiteral("*.txt");
        r.Action = dlg::kFileDialogOpen;
        if (dlg::ChooseFile(control->window())) {
            QString path = dlg::CurrentFilePath();
            // This handle serves only the check of the file; it is closed before InsertFileRTF is
            // given the path.
            QFile file(path);
            QString refusal;
            if (!file.open(QIODevice::ReadOnly))
                refusal = path + QStringLiteral("\r\n") + file.errorString();
            else
                refusal =
                    grid::textImportRefusal(path, file.peek(grid::kTextProbeBytes), file.size());
            file.close();
            QString find;
            // A negative return means failure. Its text goes into the same variable as a refusal,
            // so one message below serves both.
            if (refusal.isEmpty() && control->InsertFileRTF(path, find) < 0) {
                const QString reason = control->LastFileError();
                refusal = QStringLiteral("Error reading ") + path +
                          (reason.isEmpty() ? QString() : QStringLiteral("\r\n") + reason);
            }
            if (!refusal.isEmpty())
                dlg::ShowCenteredMessage(refusal, dlg::kStyleOkExclamation,
                                         QStringLiteral("Import Text"));
            control->setFocus();
        }
        services::ClearBusyCursor();
    }
}

}  // namespace korvane::shell
