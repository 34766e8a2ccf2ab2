// The basic host: document creation and saving over the workbook table, for tests and a
// program without a shell window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/worksheet_host.h"

#include <QFileInfo>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/app_folders.h"
#include "worksheet/selection_step.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::worksheet {

namespace {

// Keeps one replaceable host and supplies the basic one, which creates and saves workbooks through
// the shared workbook table. Creating a document fills a table slot with a window and a fresh
// record and makes that slot current; saving then works on whichever workbook the table reports as
// current. The installed host is held as a plain pointer and is not deleted here, so it must
// outlive its use.
WorksheetHost*& installedHost() {
    static WorksheetHost* host = nullptr;
    return host;
}

}  // namespace

// The pointer is read on every call, so a newly set host takes effect at once and setting null
// brings back the basic one.
WorksheetHost& worksheetHost() {
    static WorksheetHost basic;
    WorksheetHost* host = installedHost();
    return host ? *host : basic;
}

void SetWorksheetHost(WorksheetHost* host) { installedHost() = host; }

void WorksheetHost::HideTabBarWhenEmpty() {
    WorkbookTable& table = workbookTable();
    if (table.OpenWorkbookCount > 0) return;
    table.CurrentWindowIndex = -1;
    table.CurrentWindowKind = -1;
}

QString WorksheetHost::SettingsFolder() const { return platform::runtime::DefaultSettingsFolder(); }

SelectionPanel& WorksheetHost::Panel() {
    // QPointer turns null when the panel is destroyed, for instance along with its parent window,
    // so the next call builds a new one instead of returning a dangling reference.
    static QPointer<SelectionPanel> panel;
    if (!panel) panel = new SelectionPanel(MainWindow());
    return *panel;
}

bool WorksheetHost::SaveDocument() {
    WorkbookTable& table = workbookTable();
    WorksheetForm* form = table.currentWorkbook();
    WindowRecord* rec = form ? form->record() : nullptr;
    if (!rec) return false;
    // A workbook without a folder or path has no file to write to yet, so the save goes through
    // SaveDocumentAs.
    if (rec->FileFolder.isEmpty() || rec->FilePath.isEmpty()) return SaveDocumentAs();
    platform::dialogs::SetBusyCursor();
    const platform::grid::FileResult r =
        platform::grid::writeGridFile(form->book(), rec->FilePath, rec->FileType);
    platform::dialogs::ClearBusyCursor();
    if (!r.ok) {
        platform::dialogs::ShowCenteredMessage(
            QStringLiteral("Error saving ") + rec->FilePath + QStringLiteral("\r\n") + r.error,
            platform::dialogs::kExclamation, QStringLiteral("Saving Workbook"));
        return false;
    }
    // Cleared only after a successful write; a failed save returns earlier and leaves the mark as
    // it was.
    rec->Changed = false;
    return true;
}

bool WorksheetHost::NewDocumentWindow(int16_t kind) {
    if (kind != 0) return false;
    WorkbookTable& table = workbookTable();
    WorksheetState& state = worksheetState();
    state.WindowsChanging = true;
    const int32_t slot = table.freeSlot();
    auto* form = new WorksheetForm(MainWindow());
    form->setWindowFlag(Qt::Window, true);
    form->Tag = QString::number(slot);
    table.Forms[size_t(slot)] = form;
    WindowRecord& rec = table.WorkbookRecords[size_t(slot)];
    // Resets the whole record, so nothing from an earlier workbook in this slot carries over.
    rec = WindowRecord{};
    rec.InUse = true;
    // Slots count from 0 but captions from 1: slot 0 becomes "Book 1".
    rec.Caption = QStringLiteral("Book %1").arg(slot + 1);
    form->SetCaption(rec.Caption);
    form->Load();
    const QString templatePath = SettingsFolder() + QStringLiteral("/Korvane.kvw");
    if (QFileInfo::exists(templatePath)) {
        // A damaged template leaves the new workbook empty.
        platform::grid::loadWorkbookFile(form->book(), templatePath);
    }
    ++table.OpenWorkbookCount;
    table.CurrentWindowIndex = slot;
    table.CurrentWindowKind = 0;
    form->show();
    form->Activate();
    return true;
}

}  // namespace korvane::worksheet
