// Saving workbooks and reports.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/document_save.h"

#include <QFileInfo>
#include <functional>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/xls_writer.h"
#include "platform/runtime/app_folders.h"
#include "reporteditor/rich_text_editor.h"
#include "shell/document_shell.h"
#include "shell/window_naming.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::shell::files {

namespace dlg = platform::dialogs;
namespace grid = platform::grid;

namespace {

// Every pattern with its dot: a pattern "*tab" would also list a file named "vocab".
const QString kWorkbookFilter = QStringLiteral(
    "Korvane (*.kvw)|*.kvw|Excel 8/97 (*.xls)|*.xls|Excel 5 and 7/95 (*.xls)|*.xls|Tabbed Text "
    "(*.tab)|*.tab|Tabbed Text values only (*.tab)|*.tab|HTML (write only) (*.htm)|*.htm|HTML "
    "data only (write only) (*.htm)|*.htm");

bool containsExcelCopy(const QString& text) {
    return text.contains(QLatin1String("~excel"), Qt::CaseInsensitive);
}

// The starting folder of Save As: the selected tab's target up to its last "/", or the data
// folder for a document without a file.
QString saveAsFolder(const QString& target) {
    const QString folder = target.left(target.lastIndexOf(u'/') + 1);
    if (target.contains(QLatin1String("(not saved)")) || folder.isEmpty()) return dlg::DataFolder();
    return folder;
}

// Forces the extension on the chosen name and path. A forced name that lands on another,
// existing file is only taken when the user agrees to replace it.
bool forceExtensionAsked(const QString& extension, const QString& title) {
    dlg::FileDialogRequestRecord& r = dlg::FileDialogRequest();
    const QString chosen = dlg::CurrentFilePath();
    r.FilePattern = ForceExtension(r.FilePattern, extension);
    dlg::CurrentFilePath() = r.Folder + r.FilePattern;
    const QString forced = dlg::CurrentFilePath();
    if (forced == chosen || !platform::runtime::FileExists(forced)) return true;
    return dlg::ShowCenteredMessage(
               forced + QStringLiteral(" already exists.\r\nDo you want to replace it?"),
               dlg::kStyleYesNoQuestionNoDefault, title) == dlg::kResultYes;
}

// The HTML types are exports: the window never takes one as its own type.
bool writtenOnly(int16_t fileType) {
    return fileType == grid::kFileHtml || fileType == grid::kFileHtmlData;
}

// The Excel 5 and 7/95 type holds only Windows-1252 texts of up to 255 characters: the cells
// it would change are named, and the user may keep the file as it is.
bool biff5LossesAccepted(const grid::Workbook& book) {
    const grid::XlsLosses losses = grid::biff5Losses(book, 5);
    if (losses.count == 0) return true;
    QString where = losses.first.join(QStringLiteral(", "));
    if (losses.count > losses.first.size())
        where += QStringLiteral(" and %1 more").arg(losses.count - losses.first.size());
    return dlg::ShowCenteredMessage(
               QStringLiteral("These cells cannot be stored in the Excel 5 and 7/95 type: ") +
                   where +
                   QStringLiteral(".\r\nIts texts hold only Western European characters, any "
                                  "other is written as \"?\", and at most 255 characters.\r\n\r\n"
                                  "Save in this type anyway?"),
               dlg::kYesNo + dlg::kExclamation + dlg::kDefaultButton2,
               QStringLiteral("Saving Workbook")) == dlg::kResultYes;
}

// Formulas the Excel types have no tokens for are written as their values: the cells are
// named, and the user may keep the file as it is.
bool xlsFormulaLossesAccepted(const grid::Workbook& book, int16_t fileType) {
    if (fileType != grid::kFileXls5 && fileType != grid::kFileXls8) return true;
    const grid::XlsLosses losses =
        grid::xlsFormulaLosses(book, fileType == grid::kFileXls8 ? 8 : 5, 5);
    if (losses.count == 0) return true;
    QString where = losses.first.join(QStringLiteral(", "));
    if (losses.count > losses.first.size())
        where += QStringLiteral(" and %1 more").arg(losses.count - losses.first.size());
    const QString type = fileType == grid::kFileXls8 ? QStringLiteral("Excel 8/97")
                                                     : QStringLiteral("Excel 5 and 7/95");
    return dlg::ShowCenteredMessage(
               QStringLiteral("The formulas of these cells cannot be stored in the ") + type +
                   QStringLiteral(" type: ") + where +
                   QStringLiteral(".\r\nThey are written as their values.\r\n\r\nSave in "
                                  "this type anyway?"),
               dlg::kYesNo + dlg::kExclamation + dlg::kDefaultButton2,
               QStringLiteral("Saving Workbook")) == dlg::kResultYes;
}

// Sheet names the Excel types cannot hold are written changed: each change is named, and the
// user may keep the file as it is.
bool xlsSheetNamesAccepted(const grid::Workbook& book, int16_t fileType) {
    if (fileType != grid::kFileXls5 && fileType != grid::kFileXls8) return true;
    const QStringList held = grid::xlsSheetNames(book);
    QStringList changes;
    int count = 0;
    for (int k = 1; k <= book.sheetCount(); ++k)
        if (held[k - 1] != book.sheetName(k) && count++ < 5)
            changes << QStringLiteral("\"%1\" becomes \"%2\"").arg(book.sheetName(k), held[k - 1]);
    if (count == 0) return true;
    QString where = changes.join(QStringLiteral(", "));
    if (count > changes.size()) where += QStringLiteral(" and %1 more").arg(count - changes.size());
    const QString type = fileType == grid::kFileXls8 ? QStringLiteral("Excel 8/97")
                                                     : QStringLiteral("Excel 5 and 7/95");
    return dlg::ShowCenteredMessage(
               QStringLiteral("These sheet names cannot be stored in the ") + type +
                   QStringLiteral(" type (at most 31 characters, none of / \\ * ? [ ] :): ") +
                   where + QStringLiteral(".\r\n\r\nSave in this type anyway?"),
               dlg::kYesNo + dlg::kExclamation + dlg::kDefaultButton2,
               QStringLiteral("Saving Workbook")) == dlg::kResultYes;
}

bool delimitedType(int16_t fileType) {
    return fileType == grid::kFileTabText || fileType == grid::kFileTabValues ||
           fileType == grid::kFileCommaText;
}

QString namedCells(const QStringList& first, qsizetype count) {
    QString where = first.join(QStringLiteral(", "));
    if (count > first.size()) where += QStringLiteral(" and %1 more").arg(count - first.size());
    return where;
}

// The delimited types write formulas as their values and (but for values only) numbers as they
// are shown: the cells are named, and the user may keep the file as it is. `lossy`: the file
// will not give the workbook back.
bool delimitedLossesAccepted(const grid::Workbook& book, int16_t fileType, bool& lossy) {
    lossy = false;
    if (!delimitedType(fileType)) return true;
    const grid::DelimitedLosses losses =
        grid::delimitedLosses(book, fileType == grid::kFileTabValues, 5);
    if (losses.formulaCount == 0 && losses.roundedCount == 0) return true;
    lossy = true;
    const QString type = fileType == grid::kFileTabText ? QStringLiteral("Tabbed Text")
                         : fileType == grid::kFileTabValues
                             ? QStringLiteral("Tabbed Text values only")
                             : QStringLiteral("CSV");
    QString text;
    if (losses.formulaCount > 0)
        text += QStringLiteral("The formulas of these cells are written as their values in the ") +
                type + QStringLiteral(" type: ") +
                namedCells(losses.formulas, losses.formulaCount) + QStringLiteral(".\r\n");
    if (losses.roundedCount > 0)
        text += QStringLiteral(
                    "Numbers are written as they are shown, so these cells keep only "
                    "the digits shown: ") +
                namedCells(losses.rounded, losses.roundedCount) + QStringLiteral(".\r\n");
    text += QStringLiteral(
        "The workbook stays unsaved until it is saved in a type that keeps "
        "them.\r\n\r\nSave in this type anyway?");
    return dlg::ShowCenteredMessage(text, dlg::kYesNo + dlg::kExclamation + dlg::kDefaultButton2,
                                    QStringLiteral("Saving Workbook")) == dlg::kResultYes;
}

// Writes the workbook to the window's file in the window's type; a file that does not hold all
// of it (`lossy`) leaves the window counted as changed, so closing it still asks.
bool writeWorkbook(const grid::Workbook& book, worksheet::WindowRecord& record,
                   bool lossy = false) {
    dlg::SetBusyCursor();
    const grid::FileResult written = grid::writeGridFile(book, record.FilePath, record.FileType);
    dlg::ClearBusyCursor();
    if (!written.ok) {
        dlg::ShowCenteredMessage(QStringLiteral("Error saving ") + record.FilePath +
                                     QStringLiteral("\r\n") + written.error,
                                 dlg::kStyleOkExclamation, QStringLiteral("Saving Workbook"));
        return false;
    }
    record.Changed = lossy;
    return true;
}

bool saveWorkbook() {
    worksheet::WorkbookTable& table = worksheet::workbookTable();
    worksheet::WorksheetForm* form = table.currentWorkbook();
    worksheet::WindowRecord* rec = form ? form->record() : nullptr;
    if (!rec) return false;
    // Save writes a type the workbook can be read back from, and only to a file of that type.
    if (rec->FileFolder.isEmpty() || containsExcelCopy(documentShell().SelectedTabTarget()) ||
        !grid::gridWritesFileType(rec->FileType) || writtenOnly(rec->FileType))
        return SaveDocumentAs();
    if (form->inp()) form->inp()->commitEdit();
    if (rec->FileType == grid::kFileXls5 && !biff5LossesAccepted(form->book())) return false;
    if (!xlsFormulaLossesAccepted(form->book(), rec->FileType)) return false;
    if (!xlsSheetNamesAccepted(form->book(), rec->FileType)) return false;
    bool lossy = false;
    if (!delimitedLossesAccepted(form->book(), rec->FileType, lossy)) return false;
    return writeWorkbook(form->book(), *rec, lossy);
}

bool saveReport() {
    const int32_t index = worksheet::workbookTable().CurrentWindowIndex;
    worksheet::WindowRecord* rec = CurrentDocumentRecord();
    RichTextEditor* control = documentShell().ReportControl(index);
    if (!rec || !control) return false;
    if (rec->FileFolder.isEmpty()) return SaveDocumentAs();
    dlg::SetBusyCursor();
    QString path = rec->FilePath;
    const int32_t error = control->SaveFileRTF(path);
    dlg::ClearBusyCursor();
    if (error != 0) {
        const QFileInfo info(rec->FilePath);
        const QString systemReason = control->LastFileError();
        const QString reason = info.exists() && !(info.permissions() & QFileDevice::WriteOwner)
                                   ? QStringLiteral("File is read only")
                               : systemReason.isEmpty() ? FileErrorDescription(error)
                                                        : systemReason;
        dlg::ShowCenteredMessage(
            QStringLiteral("Error saving ") + rec->FilePath + QStringLiteral("\r\n") + reason,
            dlg::kStyleOkExclamation, QStringLiteral("Saving Report"));
        return false;
    }
    bool changed = false;
    control->setChanged(changed);
    return true;
}

// Shows the prepared Save As dialog until a usable name is chosen; false on cancel.
bool chooseSaveName(QWidget* owner, const QString& title,
                    const std::function<QString()>& extension) {
    for (;;) {
        if (!dlg::ChooseFile(owner)) return false;
        // The spreadsheet application's temporary copy is never a save target.
        if (containsExcelCopy(dlg::FileDialogRequest().FilePattern)) continue;
        if (forceExtensionAsked(extension(), title)) return true;
    }
}

bool saveReportAs() {
    DocumentShell& shell = documentShell();
    RichTextEditor* control = shell.ReportControl(worksheet::workbookTable().CurrentWindowIndex);
    if (!control) return false;
    dlg::FileDialogRequestRecord& r = dlg::FileDialogRequest();
    r.HelpContext = 21600;
    r.Title = QStringLiteral("Save Report As");
    r.Folder = saveAsFolder(shell.SelectedTabTarget());
    r.Filter = QStringLiteral("RTF File (*.rtf)|*.rtf");
    r.DefaultExtension = QStringLiteral("rtf");
    r.FilePattern = shell.SelectedTabCaption();
    r.Action = dlg::kFileDialogSave;
    if (!chooseSaveName(control->window(), QStringLiteral("Save Report As"),
                        [] { return QStringLiteral("rtf"); }))
        return false;
    // A save that writes nothing leaves the window's name and file as they were.
    const WindowName before = CurrentWindowName();
    SetWindowFileName();
    const bool saved = SaveDocument();
    worksheet::WindowRecord* rec = CurrentDocumentRecord();
    if (saved && rec) shell.AddRecentFile(rec->FilePath);
    if (!saved) RestoreWindowName(before);
    return saved;
}

bool saveWorkbookAs() {
    worksheet::WorkbookTable& table = worksheet::workbookTable();
    worksheet::WorksheetForm* form = table.currentWorkbook();
    if (!form) return false;
    DocumentShell& shell = documentShell();
    dlg::FileDialogRequestRecord& r = dlg::FileDialogRequest();
    r.HelpContext = 11600;
    r.Title = QStringLiteral("Save Workbook As");
    const QString target = shell.SelectedTabTarget();
    r.Folder = saveAsFolder(target);
    const SaveProposal proposal = ProposeWorkbookSaveName(shell.SelectedTabCaption());
    r.FilterIndex = proposal.filterIndex;
    r.DefaultExtension = proposal.defaultExtension;
    r.FilePattern = proposal.fileName;
    if (containsExcelCopy(target)) {
        r.Folder = dlg::DataFolder();
        r.FilePattern = QStringLiteral("copy of excel workbook.xls");
    }
    r.Filter = kWorkbookFilter;
    r.Action = dlg::kFileDialogSave;
    if (!chooseSaveName(form, QStringLiteral("Save Workbook As"), [] {
            return WorkbookSaveTypeOf(dlg::FileDialogRequest().FilterIndex).extension;
        }))
        return false;
    const int32_t filterIndex = r.FilterIndex;
    const int16_t chosenType = WorkbookSaveTypeOf(filterIndex).fileType;
    // An export: the window keeps its name, file, type and changed state, so the next Save
    // writes the workbook where it can be read back from (or asks where).
    if (writtenOnly(chosenType)) {
        if (form->inp()) form->inp()->commitEdit();
        const QString path = dlg::CurrentFilePath();
        dlg::SetBusyCursor();
        const grid::FileResult written = grid::writeGridFile(form->book(), path, chosenType);
        dlg::ClearBusyCursor();
        if (!written.ok)
            dlg::ShowCenteredMessage(
                QStringLiteral("Error saving ") + path + QStringLiteral("\r\n") + written.error,
                dlg::kStyleOkExclamation, QStringLiteral("Saving Workbook"));
        return written.ok;
    }
    if (form->inp()) form->inp()->commitEdit();
    // Asked before the window takes the new name: No leaves it as it was.
    if (chosenType == grid::kFileXls5 && !biff5LossesAccepted(form->book())) return false;
    if (!xlsFormulaLossesAccepted(form->book(), chosenType)) return false;
    if (!xlsSheetNamesAccepted(form->book(), chosenType)) return false;
    bool lossy = false;
    if (!delimitedLossesAccepted(form->book(), chosenType, lossy)) return false;
    // A save that writes nothing (refused by the type, or failed) leaves the window's name,
    // file and type as they were: it is not named after a file that does not hold it.
    const WindowName before = CurrentWindowName();
    SetWindowFileName();
    worksheet::WindowRecord* rec = table.record(table.CurrentWindowIndex);
    if (rec) rec->FileType = chosenType;
    const bool saved = rec && writeWorkbook(form->book(), *rec, lossy);
    if (saved && rec) shell.AddRecentFile(rec->FilePath);
    if (!saved) RestoreWindowName(before);
    return saved;
}

}  // namespace

WorkbookSaveType WorkbookSaveTypeOf(int32_t filterIndex) {
    switch (filterIndex) {
        case 2:
            return {QStringLiteral("xls"), grid::kFileXls8};
        case 3:
            return {QStringLiteral("xls"), grid::kFileXls5};
        case 4:
            return {QStringLiteral("tab"), grid::kFileTabText};
        case 5:
            return {QStringLiteral("tab"), grid::kFileTabValues};
        case 6:
            return {QStringLiteral("htm"), grid::kFileHtml};
        case 7:
            return {QStringLiteral("htm"), grid::kFileHtmlData};
        default:
            return {QStringLiteral("kvw"), grid::kFileWorkbook};
    }
}

QString ForceExtension(const QString& fileName, const QString& extension) {
    const qsizetype n = fileName.size();
    if (n >= 4 && fileName[n - 4] == u'.') return fileName.left(n - 3) + extension;
    return fileName + u'.' + extension;
}

SaveProposal ProposeWorkbookSaveName(const QString& caption) {
    const qsizetype dot = caption.lastIndexOf(u'.');
    if (dot < 0) return {1, QStringLiteral("kvw"), caption};
    const QString ext = caption.mid(dot + 1);
    if (ext.size() == 3) {
        if (ext.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
            return {2, QStringLiteral("xls"), caption};
        if (ext.compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0 ||
            ext.compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
            return {4, ext, caption};
    }
    return {1, QStringLiteral("kvw"), caption.left(dot) + QStringLiteral(".kvw")};
}

QString FileErrorDescription(int32_t error) {
    switch (error) {
        case 53:
            return QStringLiteral("File not found");
        case 57:
            return QStringLiteral("Device I/O error");
        case 61:
            return QStringLiteral("Disk full");
        case 70:
            return QStringLiteral("Permission denied");
        case 75:
            return QStringLiteral("Path/File access error");
        case 76:
            return QStringLiteral("Path not found");
        default:
            return QStringLiteral("Error %1").arg(error);
    }
}

bool SaveDocument() {
    switch (worksheet::workbookTable().CurrentWindowKind) {
        case 0:
            return saveWorkbook();
        case 1:
            return saveReport();
        default:
            return false;
    }
}

bool SaveDocumentAs() {
    switch (worksheet::workbookTable().CurrentWindowKind) {
        case 0:
            return saveWorkbookAs();
        case 1:
            return saveReportAs();
        default:
            return false;
    }
}

}  // namespace korvane::shell::files
