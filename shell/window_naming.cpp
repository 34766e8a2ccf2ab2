// Naming a document window after its file.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/window_naming.h"

#include <vector>

#include "platform/dialogs/file_dialog.h"
#include "platform/runtime/app_folders.h"
#include "reporteditor/rich_text_editor.h"
#include "shell/document_shell.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::shell {

namespace {

// Case is ignored, so Trial.kvw and trial.kvw count as one name, both in the duplicate check and
// in the search for a free variant.
bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

QString NumberedVariantName(const QString& fileName, int counter) {
    const QString suffix = QStringLiteral("~") + QString::number(counter);
    // The split is at the first dot, so a name that begins with one gets the suffix in front: .kvw
    // and 2 give ~2.kvw.
    const qsizetype dot = fileName.indexOf(u'.');
    if (dot < 0) return fileName + suffix;
    return fileName.left(dot) + suffix + fileName.mid(dot);
}

// The record is written first, then the tab, the window caption and the modified flag follow from
// the caption finally chosen. With no current window in range nothing is changed.
void SetWindowFileName() {
    worksheet::WorkbookTable& table = worksheet::workbookTable();
    DocumentShell& shell = documentShell();
    // Kind 0 is a workbook and any other value a report; the index counts within that kind's own
    // list.
    const bool report = table.CurrentWindowKind != 0;
    std::vector<worksheet::WindowRecord>& records =
        report ? shell.ReportRecords() : table.WorkbookRecords;
    const int32_t index = table.CurrentWindowIndex;
    if (index < 0 || size_t(index) >= records.size()) return;

    const platform::dialogs::FileDialogRequestRecord& request =
        platform::dialogs::FileDialogRequest();
    const QString name = request.FilePattern;
    const QString folder = request.Folder;

    bool duplicate = false;
    // The window's own record is left out, so saving again under its present name is not a
    // duplicate.
    for (size_t k = 0; k < records.size(); ++k)
        if (int32_t(k) != index && sameText(records[k].Caption, name)) duplicate = true;

    worksheet::WindowRecord& rec = records[size_t(index)];
    // The plain name goes in first; a duplicate then replaces path and caption below, while the
    // folder stays.
    rec.FilePath = platform::dialogs::CurrentFilePath();
    rec.Caption = name;
    rec.FileFolder = folder;

    QString caption = name;
    if (duplicate) {
        // Counting starts at 2 and stops at the first free name: with trial.kvw and trial~2.kvw
        // held by other windows, this one becomes trial~3.kvw unless that file exists on disk.
        for (int counter = 2;; ++counter) {
            const QString variant = NumberedVariantName(name, counter);
            // Folder and name are joined as they stand, so the folder must bring its own trailing
            // separator.
            const QString variantPath = folder + variant;
            bool taken = false;
            for (const worksheet::WindowRecord& other : records)
                if (sameText(other.Caption, variant) || sameText(other.FilePath, variantPath))
                    taken = true;
            // The variant becomes this window's save target, so a file of that name that no
            // window remembers must not be overwritten by the next Save.
            if (!taken && platform::runtime::FileExists(variantPath)) taken = true;
            if (taken) continue;
            rec.FilePath = variantPath;
            rec.Caption = variant;
            caption = variant;
            break;
        }
    }

    worksheet::WorksheetForm* form = report ? nullptr : table.form(index);
    // The old caption is read before it is overwritten below, because the tab rename needs both
    // old and new.
    const QString present =
        report ? shell.ReportCaption(index) : (form ? form->Caption() : QString());
    shell.RenameWindowTab(present, caption, folder + caption);
    // A report keeps its modified flag in its editor control, a workbook in its record.
    if (report) {
        shell.SetReportCaption(index, caption);
        if (reporteditor::RichTextEditor* control = shell.ReportControl(index)) {
            bool changed = false;
            control->setChanged(changed);
        }
    } else {
        if (form) form->SetCaption(caption);
        rec.Changed = false;
    }
}

// An index out of range returns early with valid still false, which makes RestoreWindowName do
// nothing.
WindowName CurrentWindowName() {
    worksheet::WorkbookTable& table = worksheet::workbookTable();
    DocumentShell& shell = documentShell();
    WindowName out;
    out.report = table.CurrentWindowKind != 0;
    out.index = table.CurrentWindowIndex;
    std::vector<worksheet::WindowRecord>& records =
        out.report ? shell.ReportRecords() : table.WorkbookRecords;
    if (out.index < 0 || size_t(out.index) >= records.size()) return out;
    const worksheet::WindowRecord& rec = records[size_t(out.index)];
    out.valid = true;
    out.filePath = rec.FilePath;
    out.caption = rec.Caption;
    out.fileFolder = rec.FileFolder;
    out.fileType = rec.FileType;
    // This comes from the selected tab, not from the index, so the snapshot belongs to a moment
    // when the window's tab is selected.
    out.tabTarget = shell.SelectedTabTarget();
    if (!out.report) {
        out.changed = rec.Changed;
    } else if (reporteditor::RichTextEditor* control = shell.ReportControl(out.index)) {
        out.changed = control->Changed();
    }
    return out;
}

// The window is found by the saved index, not by the current one, so the records must not have
// shifted since the snapshot.
void RestoreWindowName(const WindowName& name) {
    if (!name.valid) return;
    worksheet::WorkbookTable& table = worksheet::workbookTable();
    DocumentShell& shell = documentShell();
    std::vector<worksheet::WindowRecord>& records =
        name.report ? shell.ReportRecords() : table.WorkbookRecords;
    if (size_t(name.index) >= records.size()) return;
    worksheet::WindowRecord& rec = records[size_t(name.index)];
    // A copy, since rec.Caption is overwritten two lines on and the tab rename still needs the old
    // caption.
    const QString present = rec.Caption;
    rec.FilePath = name.filePath;
    rec.Caption = name.caption;
    rec.FileFolder = name.fileFolder;
    rec.FileType = name.fileType;
    shell.RenameWindowTab(present, name.caption, name.tabTarget);
    if (name.report) {
        shell.SetReportCaption(name.index, name.caption);
        if (reporteditor::RichTextEditor* control = shell.ReportControl(name.index)) {
            bool changed = name.changed;
            control->setChanged(changed);
        }
    } else {
        if (worksheet::WorksheetForm* form = table.form(name.index)) form->SetCaption(name.caption);
        rec.Changed = name.changed;
    }
}

}  // namespace korvane::shell
