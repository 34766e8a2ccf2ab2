// close_down.cpp: the close-down questions and the tidying up after them.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/close_down.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <vector>

#include "calculator/calculator_routines.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/app_folders.h"
#include "report/report_form.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "reporteditor/rich_text_editor.h"
#include "services/busy_state.h"
#include "services/help_calls.h"
#include "services/settings.h"
#include "shell/document_windows.h"
#include "worksheet/worksheet_form.h"

namespace korvane::shell {

namespace dlg = platform::dialogs;

namespace {

// Closing runs in two stages: QueryCloseDown asks about changed documents and unloads their
// windows, then FinishCloseDown deletes temporary files, stores the settings and closes what is
// left. The changed marks in the workbook and report tables serve as working state during the
// questions, so they are copied first and written back when the user cancels. Events are processed
// between steps, which is why records and forms are looked up again for each slot.
// CloseProgramOnRequest enters through the main window's normal close and refuses to do so twice
// at once.
const QString kCloseTitle = QStringLiteral("Korvane Close-Down");

void Yield() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// The changed marks as they stood before the first question, indexed by table slot. If slots 0 and
// 2 are changed, a No for slot 0 clears its mark; a Cancel at slot 2 then sets slot 0 back to true
// from this copy.
struct SavedStates {
    std::vector<bool> books;
    std::vector<bool> reports;

    void restoreBooks() const {
        worksheet::WorkbookTable& table = worksheet::workbookTable();
        // The second bound matters when the table has grown since the copy was taken: added slots
        // have no saved mark and keep their own.
        for (size_t i = 0; i < table.WorkbookRecords.size() && i < books.size(); ++i)
            if (table.WorkbookRecords[i].InUse) table.WorkbookRecords[i].Changed = books[i];
    }
    void restoreReports() const {
        report::ReportTable& table = report::reportTable();
        for (size_t i = 0; i < table.ReportRecords.size() && i < reports.size(); ++i)
            if (table.ReportRecords[i].InUse)
                if (report::ReportForm* w = table.form(int32_t(i))) {
                    bool changed = reports[i];
                    w->Out->setChanged(changed);
                }
    }
};

int AskSave(const QString& caption, QWidget* owner) {
    return dlg::ShowCenteredMessage(QStringLiteral("Save changes to ") + caption + u'?',
                                    dlg::kStyleYesNoCancelQuestion, kCloseTitle, std::nullopt,
                                    std::nullopt, owner);
}

// Saves the document in slot of the given kind as the current one; the current window is put
// back afterwards.
bool SaveSlot(int32_t kind, int32_t slot) {
    worksheet::WorkbookTable& books = worksheet::workbookTable();
    const int32_t oldKind = books.CurrentWindowKind;
    // SaveCurrentDocument takes no argument and works on the current window, so kind (0 workbook,
    // 1 report) and slot must both be set before the call.
    books.CurrentWindowKind = kind;
    books.CurrentWindowIndex = slot;
    const bool saved = SaveCurrentDocument();
    if (saved) books.CurrentWindowKind = oldKind;
    return saved;
}

}  // namespace

bool CloseProgramOnRequest(QWidget& mainWindow) {
    static bool closing = false;
    if (closing || QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr || services::CalculationRunning())
        return false;
    // The questions run while close() is still on the stack and process events, so another request
    // can arrive here before it returns; the flag turns that one away.
    closing = true;
    const bool closed = mainWindow.close();
    closing = false;
    return closed;
}

QStringList CloseDownTemporaryFiles() {
    return {QStringLiteral("~place.wmf"), QStringLiteral("~tmp.wmf"), QStringLiteral("~report.tmp"),
            QStringLiteral("~excel.xls")};
}

bool QueryCloseDown() {
    if (services::ProgressShown()) {
        const int answer = dlg::ShowCenteredMessage(
            QStringLiteral("A calculation is running, are you sure you want to quit?"),
            dlg::kStyleYesNoQuestionNoDefault);
        // Either answer cancels this close. Yes only marks the calculation as cancelled and hides
        // its progress window, so the program has to be closed again afterwards.
        if (answer == dlg::kResultYes) {
            services::SetProgressCancelled(true);
            if (services::ProgressWindow* p = services::CurrentProgressWindow()) p->hide();
        }
        return true;
    }
    // The calculator's closing question may send its results to a report, which must then
    // still be open and asked about.
    if (calculator::CalculatorWindow* calc = calculator::OpenedCalculatorWindow()) calc->close();
    worksheet::WorkbookTable& books = worksheet::workbookTable();
    report::ReportTable& reports = report::reportTable();
    SavedStates saved;
    // Sized to the whole table, so that an index here is the slot number; slots not in use stay
    // false.
    saved.books.assign(books.WorkbookRecords.size(), false);
    saved.reports.assign(reports.ReportRecords.size(), false);

    if (books.OpenWorkbookCount > 0) {
        // All marks are copied before the first question, because each No clears one.
        for (size_t i = 0; i < books.WorkbookRecords.size(); ++i)
            if (books.WorkbookRecords[i].InUse) saved.books[i] = books.WorkbookRecords[i].Changed;
        for (size_t i = 0; i < saved.books.size(); ++i) {
            Yield();
            // Looked up only after Yield, since the events it handles may have closed this window
            // or changed its record.
            worksheet::WindowRecord* rec = books.record(int32_t(i));
            worksheet::WorksheetForm* form = books.form(int32_t(i));
            if (!rec || !rec->InUse || !rec->Changed || !form) continue;
            ActivateDocumentWindow(form);
            services::ClearBusyCursor();
            Yield();
            const int answer = AskSave(rec->Caption, form);
            if (answer == dlg::kResultCancel) {
                // No report has been asked about yet, so only the workbook marks need to go back.
                saved.restoreBooks();
                return true;
            }
            if (answer == dlg::kResultYes) {
                // A save that does not go through stops the close just as Cancel does; going on
                // would unload the window and lose the changes.
                if (!SaveSlot(0, int32_t(i))) {
                    saved.restoreBooks();
                    return true;
                }
            } else {
                rec->Changed = false;
            }
        }
    }

    if (reports.OpenReportCount > 0) {
        for (size_t i = 0; i < reports.ReportRecords.size(); ++i)
            if (reports.ReportRecords[i].InUse)
                if (report::ReportForm* w = reports.form(int32_t(i)))
                    saved.reports[i] = w->Out->Changed();
        for (size_t i = 0; i < saved.reports.size(); ++i) {
            Yield();
            worksheet::WindowRecord* rec = reports.record(int32_t(i));
            report::ReportForm* w = reports.form(int32_t(i));
            // HasUnsavedResults decides whether to ask, not the plain changed mark that was copied
            // above.
            if (!rec || !rec->InUse || !w || !report::HasUnsavedResults(w->Out)) continue;
            ActivateDocumentWindow(w);
            services::ClearBusyCursor();
            Yield();
            const int answer = AskSave(rec->Caption, w);
            if (answer == dlg::kResultCancel) {
                // The workbook answers came first and may have cleared marks, so both kinds are
                // restored here.
                saved.restoreBooks();
                saved.restoreReports();
                return true;
            }
            if (answer == dlg::kResultYes) {
                if (!SaveSlot(1, int32_t(i))) {
                    saved.restoreBooks();
                    saved.restoreReports();
                    return true;
                }
            } else {
                bool unchanged = false;
                w->Out->setChanged(unchanged);
            }
        }
    }

    // The program may close: nothing is left to ask about.
    if (ShellFrame* f = CurrentShellFrame())
        if (QWidget* main = f->FrameWindow()) main->hide();
    // From here on nothing can cancel the close: the marks are no longer needed and the windows
    // are unloaded without further questions.
    services::EndCalculation();
    for (size_t i = 0; i < reports.ReportForms.size(); ++i)
        if (report::ReportForm* w = reports.form(int32_t(i))) {
            w->Unload();
            Yield();
        }
    for (size_t i = 0; i < books.Forms.size(); ++i)
        if (worksheet::WorksheetForm* f = books.form(int32_t(i))) {
            f->Unload();
            Yield();
        }
    return false;
}

void FinishCloseDown() {
    if (ShellFrame* f = CurrentShellFrame())
        if (QWidget* main = f->FrameWindow()) main->hide();
    const QString temp = platform::runtime::PrivateTempDir();
    // With an empty folder the bare names would be looked up in the working directory, and files
    // there deleted. The name is appended without a separator, so the folder has to end in one.
    if (!temp.isEmpty())
        for (const QString& name : CloseDownTemporaryFiles()) {
            const QFileInfo info(temp + name);
            if (info.isFile()) QFile::remove(info.filePath());
        }
    services::SaveSettings();
    Yield();
    // QueryCloseDown has already unloaded the forms it found; this pass takes any document window
    // still open.
    for (QWidget* w : OpenDocumentWindows()) {
        if (auto* form = qobject_cast<worksheet::WorksheetForm*>(w))
            form->Unload();
        else if (auto* r = qobject_cast<report::ReportForm*>(w))
            r->Unload();
        Yield();
    }
    // Whatever windows are left (tool windows, dialogs), bounded so none can hold the program.
    QWidget* main = CurrentShellFrame() ? CurrentShellFrame()->FrameWindow() : nullptr;
    int unloads = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Only windows that were asked to close count towards the 22; the main window and hidden
        // ones do not. A window that refuses is counted too and not tried again.
        if (unloads >= 22) break;
        if (w == main || !w->isVisible()) continue;
        w->close();
        ++unloads;
        Yield();
    }
    services::CloseAllHelpWindows();
    // The folder goes last, after the windows and help that might still use files in it.
    platform::runtime::RemovePrivateTempDir();
    Yield();
}

}  // namespace korvane::shell
