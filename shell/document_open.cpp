// Opening documents by file type.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/document_open.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/grid_file_errors.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/workbook.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/runtime/app_folders.h"
#include "reporteditor/rich_text_editor.h"
#include "services/busy_state.h"
#include "shell/document_shell.h"
#include "shell/text_import.h"
#include "shell/window_naming.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"
#include "worksheet/worksheet_host.h"

namespace korvane::shell::files {

namespace dlg = platform::dialogs;
namespace grid = platform::grid;

namespace {

WorkbookConverter& converter() {
    static WorkbookConverter c;
    return c;
}

// The grid's failure is worth a conversion only when the file itself could be read: a file
// system failure would fail the conversion the same way.
bool conversionWorthTrying(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

// The file starts like rich text; anything else the report control takes as plain text.
bool looksLikeRichText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(64).trimmed();
    return head.startsWith('{');
}

using Importer = ImportResult (*)(grid::Workbook&, const QString&);

// Runs an import on the new workbook. A failure is shown; a workbook that received nothing
// is closed again rather than left as an empty success.
bool runImport(Importer importer) {
    worksheet::WorksheetForm* form = worksheet::workbookTable().currentWorkbook();
    if (!form) return false;
    const QString path = dlg::CurrentFilePath();
    documentShell().HideOpeningDialog();
    services::ShowProgress(QStringLiteral("Importing data"));
    form->book().setRepaint(false);
    MarkImportRunning(form, path);
    const ImportResult result = importer(form->book(), path);
    MarkImportEnded(form, result);
    services::ShowProgress(QString());
    form->book().setRepaint(true);
    form->setFocus();
    ReportImportResult(result, path);
    if (!result.ok && result.linesRead == 0) {
        form->Unload();
        return false;
    }
    return true;
}

bool hasCells(const grid::Workbook& book) {
    for (int s = 1; s <= book.sheetCount(); ++s)
        if (book.sheet(s).lastRow() > 0) return true;
    return false;
}

// The window of an opened file holds that file only: the template serves New Workbook.
bool newWindow(int16_t kind) { return worksheet::worksheetHost().NewFileWindow(kind); }

}  // namespace

QString FileClassKey(const QString& fileName) { return fileName.right(3).toLower(); }

FileClass ClassifyFile(const QString& fileName) {
    // The grid reads .xlsx workbooks itself; their key "lsx" alone would not say so.
    if (fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) return FileClass::Workbook;
    const QString key = FileClassKey(fileName);
    static const QStringList workbook = {
        QStringLiteral("xls"), QStringLiteral("tmx"), QStringLiteral("kvw"), QStringLiteral("bxw"),
        QStringLiteral("bzw"), QStringLiteral("bvw"), QStringLiteral("tab")};
    if (workbook.contains(key)) return FileClass::Workbook;
    if (key == QLatin1String("prn") || key == QLatin1String("csv")) return FileClass::Delimited;
    if (key == QLatin1String("rtf") || key == QLatin1String("rtt")) return FileClass::Report;
    return FileClass::Other;
}

void SetWorkbookConverter(WorkbookConverter c) { converter() = std::move(c); }

int32_t ConvertWorkbookWithSpreadsheetApp(const QString& sourcePath, const QString& targetPath) {
    if (!converter()) return kSpreadsheetAppUnavailable;
    if (QFile::exists(targetPath)) QFile::remove(targetPath);
    return converter()(sourcePath, targetPath);
}

bool ReadWorkbookFile() {
    services::SetBusyCursor();
    worksheet::WorksheetForm* form = worksheet::workbookTable().currentWorkbook();
    if (!form) {
        services::ClearBusyCursor();
        return false;
    }
    const QString path = dlg::CurrentFilePath();
    int16_t fileType = grid::kFileWorkbook;
    int32_t readError = 0;
    grid::FileResult read = grid::readGridFile(form->book(), path, fileType, readError);
    QString conversionPath;
    int32_t conversion = 0;
    // A file the grid recognised and refused keeps the grid's reason; a converter would only
    // hide it.
    bool refused = readError == grid::kReadErrorRefused;
    if (!read.ok && !refused && conversionWorthTrying(path)) {
        conversionPath = platform::runtime::PrivateTempDir() + QStringLiteral("~xl2xl5.tmp");
        // The conversion takes seconds while the windows repaint (and a repaint of the new
        // window ends the hourglass): the progress window says the program is busy meanwhile.
        services::ShowProgress(QStringLiteral("Converting workbook"));
        conversion = ConvertWorkbookWithSpreadsheetApp(path, conversionPath);
        services::ShowProgress(QString());
        if (conversion == 0) read = grid::readGridFile(form->book(), conversionPath, fileType);
        // A file with something in it that converts to a workbook without a single cell was
        // not understood: opening the empty workbook would invite saving it over the file.
        if (conversion == 0 && read.ok && !hasCells(form->book()) && QFileInfo(path).size() > 0) {
            read = grid::FileResult::failure(
                QStringLiteral("The spreadsheet application found no cells in it."));
            refused = true;
        }
    }
    bool result = false;
    if (!read.ok || conversion != 0) {
        form->Unload();
        QApplication::processEvents();
        services::ClearBusyCursor();
        QString text = path + QStringLiteral(" could not be read.");
        if (refused) {
            text += QStringLiteral("\r\n") + read.error;
        } else if (path.contains(QLatin1String(".bxw"), Qt::CaseInsensitive) ||
                   path.contains(QLatin1String(".xls"), Qt::CaseInsensitive))
            text += QStringLiteral(
                "\r\n\r\nIn order to read some older types of workbook in Korvane, Microsoft Excel "
                "must be installed on "
                "this computer.");
        dlg::ShowCenteredMessage(text, dlg::kStyleOkExclamation,
                                 QStringLiteral("Reading Workbook File"));
    } else {
        if (worksheet::WindowRecord* rec = form->record()) rec->FileType = fileType;
        SetWindowFileName();
        // A converted copy is in another type than the file it came from, the grid writes no
        // file of some types it reads, and a damaged file was read only in part: the first Save
        // asks for a name (and type) instead of writing over the original.
        if (!conversionPath.isEmpty() || !grid::gridWritesFileType(fileType) || read.damaged)
            if (worksheet::WindowRecord* rec = form->record()) rec->FileFolder.clear();
        result = true;
        form->book().options().title = dlg::kProgramTitle;
        form->refreshLockMark();
        if (read.damaged) {
            services::ClearBusyCursor();
            dlg::ShowCenteredMessage(
                path + QStringLiteral(" is damaged and was read only in part.\r\n") + read.error +
                    QStringLiteral(
                        "\r\n\r\nSave it under a new name: the first Save asks for one."),
                dlg::kStyleOkExclamation, QStringLiteral("Reading Workbook File"));
        } else if (!read.error.isEmpty()) {
            // Read whole, with something the user should know (formulas kept as values,
            // columns left out).
            services::ClearBusyCursor();
            dlg::ShowCenteredMessage(path + QStringLiteral("\r\n") + read.error,
                                     dlg::kOkOnly + dlg::kInformation,
                                     QStringLiteral("Reading Workbook File"));
        }
    }
    if (!conversionPath.isEmpty() && QFile::exists(conversionPath)) QFile::remove(conversionPath);
    services::ClearBusyCursor();
    return result;
}

bool ReadReportFile() {
    DocumentShell& shell = documentShell();
    const int32_t index = worksheet::workbookTable().CurrentWindowIndex;
    RichTextEditor* control = shell.ReportControl(index);
    QString path = dlg::CurrentFilePath();
    const int32_t error = control ? control->OpenFileRTF(path) : 53;
    if (error == 0) {
        if (worksheet::WindowRecord* rec = CurrentDocumentRecord()) rec->FileType = 1;
        SetWindowFileName();
        // Saving writes rich text, so a plain text file is never the target of the first Save.
        if (!looksLikeRichText(path))
            if (worksheet::WindowRecord* rec = CurrentDocumentRecord()) rec->FileFolder.clear();
        // A damaged file opens with what could be read and says what is wrong with it; the
        // first Save asks for a name instead of writing over the original.
        if (const QString damage = control->LastReadDamage(); !damage.isEmpty()) {
            if (worksheet::WindowRecord* rec = CurrentDocumentRecord()) rec->FileFolder.clear();
            services::ClearBusyCursor();
            dlg::ShowCenteredMessage(
                path + QStringLiteral(" is damaged and was read only in part.\r\n") + damage +
                    QStringLiteral(
                        "\r\n\r\nSave it under a new name: the first Save asks for one."),
                dlg::kStyleOkExclamation, QStringLiteral("Reading Rich Text File"));
        } else if (const QString note = control->LastReadNote(); !note.isEmpty()) {
            services::ClearBusyCursor();
            dlg::ShowCenteredMessage(path + QStringLiteral("\r\n") + note,
                                     dlg::kOkOnly + dlg::kInformation,
                                     QStringLiteral("Reading Rich Text File"));
        }
        return true;
    }
    // A document refused as too long says so; any other failure is a file we cannot read.
    const QString reason = control ? control->LastFileError() : QString();
    services::EndCalculation();
    shell.UnloadReport(index);
    services::ClearBusyCursor();
    // A read given up because the system asks the program to end: the close follows at once.
    if (reason == QLatin1String(platform::richtext::kRtfReadStoppedMessage)) return false;
    dlg::ShowCenteredMessage(reason.isEmpty()
                                 ? path + QStringLiteral("\r\n is not a valid (rich) text file")
                                 : path + QStringLiteral("\r\n") + reason,
                             dlg::kStyleOkExclamation, QStringLiteral("Reading Rich Text File"));
    return false;
}

bool OpenDocumentFile() {
    services::BeginCalculation();
    bool result = false;
    switch (ClassifyFile(dlg::FileDialogRequest().FilePattern)) {
        case FileClass::Workbook:
            if (newWindow(0)) result = ReadWorkbookFile();
            break;
        case FileClass::Delimited:
            if (newWindow(0)) result = runImport(&ReadDelimitedTextFile);
            break;
        case FileClass::Report:
            if (newWindow(1)) result = ReadReportFile();
            break;
        case FileClass::Other: {
            const QString tag = documentShell().ChooseFileType().trimmed();
            bool number = false;
            const int value = tag.toInt(&number);
            if (!number || value < 0) break;
            if (value <= 2) {
                if (newWindow(0)) result = ReadWorkbookFile();
            } else if (value == 3) {
                if (newWindow(0)) result = runImport(&ReadDelimitedTextFile);
            } else if (value == 4) {
                if (newWindow(0)) result = runImport(&ReadBriselDosFile);
            } else if (newWindow(1)) {
                result = ReadReportFile();
            }
            break;
        }
    }
    services::EndCalculation();
    services::ClearBusyCursor();
    worksheet::WorkbookTable& table = worksheet::workbookTable();
    if (result && table.CurrentWindowKind == 1)
        if (RichTextEditor* control = documentShell().ReportControl(table.CurrentWindowIndex)) {
            bool changed = false;
            control->setChanged(changed);
        }
    return result;
}

bool OpenDocumentPath(const QString& path) {
    dlg::CurrentFilePath() = path;
    dlg::SplitChosenPath();
    return OpenDocumentFile();
}

void ShowOpenFileDialog(QWidget* owner) {
    dlg::FileDialogRequestRecord& r = dlg::FileDialogRequest();
    r.HelpContext = 10300;
    r.Title = QStringLiteral("Open File");
    r.Filter = QStringLiteral(
        "Korvane Workbooks (*.kvw)|*.kvw;*.bxw|Rich Text Reports (*.rtf)|*.rtf|Comma Separated "
        "Vector File "
        "(*.csv)|*.csv|Tabbed Text Workbook (*.tab)|*.tab|Excel Workbooks (*.xls)|*.xls|Excel "
        "Workbooks (*.xlsx)|*.xlsx|All files (*.*)|*");
    r.FilePattern = QStringLiteral("*.kvw;*.bxw;*.csv;*.tab;*.xls;*.xlsx;*.rtf");
    r.Action = dlg::kFileDialogOpen;
    if (r.Folder.isEmpty()) r.Folder = dlg::DataFolder();
    if (!dlg::ChooseFile(owner)) return;
    services::SetBusyCursor();
    const QString path = dlg::CurrentFilePath();
    if (!platform::runtime::FileExists(path)) {
        QApplication::beep();
        services::ClearBusyCursor();
        dlg::ShowCenteredMessage((path + QStringLiteral(" is not available")).toUpper(),
                                 dlg::kStyleOkExclamation, QStringLiteral("File Open"));
        return;
    }
    const bool opened = OpenDocumentFile();
    services::ClearBusyCursor();
    if (opened) documentShell().AddRecentFile(dlg::CurrentFilePath());
}

}  // namespace korvane::shell::files
