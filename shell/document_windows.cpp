// document_windows.cpp: the document window tables, the tab list, recent files, the shell host.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/document_windows.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <cmath>
#include <new>

#include "graphics/image_export_window.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/grid_files.h"
#include "platform/help/help_service.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/runtime/app_folders.h"
#include "platform/runtime/program_state.h"
#include "report/report_form.h"
#include "report/report_table.h"
#include "reporteditor/rich_text_editor.h"
#include "services/busy_state.h"
#include "services/help_calls.h"
#include "services/settings.h"
#include "services/settings_file.h"
#include "shell/about_box.h"
#include "shell/document_save.h"
#include "shell/document_shell.h"
#include "shell/main_window.h"
#include "shell/text_import.h"
#include "shell/tools_menu.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_form.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::shell {

namespace dlg = platform::dialogs;
namespace rt = platform::runtime;
using worksheet::WindowRecord;
using worksheet::WorksheetForm;

namespace {

// The property's value is the entry's position: 0 on the leading separator, 1 and up on the files.
// Its mere presence marks an action as one that CopyRecentFilesMenu added and may remove.
const char* const kRecentProperty = "korvaneRecentFile";

// The state shared by the free functions and the host classes below. A null frame means that no
// shell window is installed, and the functions that use it then skip it or fall back. An empty
// opener, save or saveAs means that the basic routine for that job runs.
struct ShellState {
    ShellFrame* frame = nullptr;
    TabBarModel tabs;
    bool resizeSuppressed = false;
    DocumentOpener opener;
    std::function<bool()> save;
    std::function<bool()> saveAs;
};

// The object is built on the first call, so code that runs during static initialisation can reach
// it whatever the order of the source files.
ShellState& State() {
    static ShellState s;
    return s;
}

worksheet::WorkbookTable& Books() { return worksheet::workbookTable(); }
report::ReportTable& Reports() { return report::reportTable(); }

// Document windows start without a parent. ShowNewWindow then either hands them to the frame or
// makes them top-level windows.
QWidget* ParentForDocuments() { return nullptr; }

void TabsChanged() {
    if (ShellFrame* f = State().frame) f->TabsChanged();
}

// Gives up a slot's table entries at the end when the first free slot is the last one.
template <class Records, class Windows>
void ShrinkTable(Records& records, Windows& windows) {
    size_t firstFree = 0;
    while (firstFree < records.size() && records[firstFree].InUse) ++firstFree;
    if (firstFree + 1 == records.size() && firstFree > 0) {
        records.pop_back();
        windows.pop_back();
    }
}

// The free slot that NewDocumentWindow takes: the first one, or one past the end.
template <class Records, class Windows>
int32_t TakeSlot(Records& records, Windows& windows) {
    // With slots used, free, used this gives 1. With two slots, both used, it gives 2, and since 3
    // > 2 both tables grow to three entries. They grow together because one index addresses both.
    // The slot is not marked as used here; the caller does that.
    size_t i = 0;
    while (i < records.size() && records[i].InUse) ++i;
    if (i + 1 > records.size()) {
        records.resize(i + 1);
        windows.resize(i + 1);
    }
    return int32_t(i);
}

// The frame adopts the window before it is shown. Without a frame the window flag makes it a
// top-level window of its own.
void ShowNewWindow(QWidget* window) {
    if (ShellFrame* f = State().frame)
        f->AddDocumentWindow(window);
    else
        window->setWindowFlag(Qt::Window, true);
    window->show();
}

// Builds a workbook window in a free slot. The slot, the count and the caption are claimed first,
// the form is then made and loaded, and the record is marked as in use near the end. Running out
// of memory while the form is made or loaded is reported here and gives false.
bool WorkbookBranch(int32_t& slot, bool fromTemplate) {
    worksheet::WorkbookTable& table = Books();
    // The captions are gathered before the new slot is taken, so the list handed to
    // NextWorkbookCaption holds those of the windows already open and not the new one.
    QStringList open;
    for (size_t k = 0; k < table.WorkbookRecords.size(); ++k)
        if (table.WorkbookRecords[k].InUse)
            if (WorksheetForm* f = table.form(int32_t(k))) open << f->Caption();
    const int32_t i = TakeSlot(table.WorkbookRecords, table.Forms);
    slot = i;
    ++table.OpenWorkbookCount;
    const QString caption = NextWorkbookCaption(i, open);
    // This reference must be taken after TakeSlot, which may resize the vector and so move its
    // records.
    WindowRecord& rec = table.WorkbookRecords[size_t(i)];
    // A reused slot may still hold the folder of an earlier file. BasicSave treats an empty folder
    // as a document without a file and goes to Save As, so clearing it keeps the new workbook from
    // being saved over the old file.
    rec.FileFolder.clear();
    rec.Caption = caption;
    WorksheetForm* form = nullptr;
    try {
        form = new WorksheetForm(ParentForDocuments());
        form->setObjectName(QStringLiteral("Worksheet_Form"));
        form->inp()->setVisible(false);
        // The tag carries the slot number as text, matching the index under which the form is
        // stored in the table.
        form->Tag = QString::number(i);
        form->SetCaption(caption);
        // The form enters the table before Load, so code that runs during loading can already find
        // it by its slot.
        table.Forms[size_t(i)] = form;
        form->Load();
        // The template is optional: a missing or damaged one leaves the empty workbook. A window
        // made for a file starts empty, so that the file's cells and layout are all it shows.
        const QString templatePath = services::SettingsFolder() + QStringLiteral("/Korvane.kvw");
        if (fromTemplate && rt::FileExists(templatePath)) {
            // The type found in the template is dropped and does not reach the record, so the
            // template's format is not taken for the format of the user's document.
            int16_t type = 0;
            platform::grid::readGridFile(form->book(), templatePath, type);
        }
        // These options are set after the template has been read, so they hold whatever the
        // template contained.
        form->book().options().defaultCharSet = 0;
        rec.Changed = false;
        rec.InUse = true;
        platform::grid::GridOptions& options = form->book().options();
        options.enterMovesDown = true;
        options.title = dlg::kProgramTitle;
        options.showGridLines = true;
        options.showHeadings = true;
        // Cleared once more after the options are set, so that a fresh window does not count as
        // edited.
        rec.Changed = false;
    } catch (const std::bad_alloc&) {
        services::ClearBusyCursor();
        dlg::ShowCenteredMessage(QStringLiteral("Not enough memory to load Worksheet"),
                                 dlg::kExclamation, QStringLiteral("Loading Workbook"));
        // How much has to be undone depends on how far the work came. If the form was never made,
        // the caption and the count raised above are taken back here. If it exists, its own Unload
        // is called instead and the count is left alone here.
        rec.InUse = false;
        if (form)
            form->Unload();
        else {
            rec.Caption.clear();
            --table.OpenWorkbookCount;
        }
        return false;
    }
    ShowNewWindow(form);
    return true;
}

// Builds a report window. Unlike WorkbookBranch it picks no slot itself: the form arrives with
// one, and the slot argument is written only on success.
bool ReportBranch(int32_t& slot) {
    // The flag stays up just while the window is being made. The memory failure is caught inside
    // this stretch, so the flag comes down again on that path too.
    DocumentResizeSuppressed() = true;
    report::ReportForm* form = nullptr;
    try {
        form = report::CreateReportWindow(ParentForDocuments());
    } catch (const std::bad_alloc&) {
        form = nullptr;
    }
    DocumentResizeSuppressed() = false;
    // A null result and a failed allocation end up here alike and get the same message.
    if (form == nullptr) {
        services::ClearBusyCursor();
        dlg::ShowCenteredMessage(QStringLiteral("Not enough memory to load Report"),
                                 dlg::kExclamation, QStringLiteral("Loading Report"));
        return false;
    }
    slot = form->Slot();
    ShowNewWindow(form);
    return true;
}

}  // namespace

// ---- Tables -----------------------------------------------------------------------------

void ResetState() {
    // Puts the shell's state and the services it uses back to their starting values. It unloads no
    // windows and does not touch the workbook and report tables; ResetDocumentTables does that.
    ShellState& s = State();
    s.frame = nullptr;
    s.tabs = TabBarModel{};
    s.resizeSuppressed = false;
    // The program's own opening and saving by file type, installed at start-up, go with it.
    s.opener = {};
    s.save = {};
    s.saveAs = {};
    // Null brings back the basic document shell, so no pointer to an installed one stays behind.
    SetDocumentShell(nullptr);
    services::ResetSettings();
    services::SetSettingsMainWindow(nullptr);
    services::ResetHelpCalls();
    // The table is left with one default entry and not empty.
    ToolsTable() = {ToolEntry{}};
    SetToolLaunchers({});
    services::SetProgressCancelled(false);
}

namespace {
// The constant exists only so that the registration runs during static initialisation. Nothing
// reads it, hence the attribute.
[[maybe_unused]] const bool kStateResetRegistered =
    platform::runtime::RegisterStateReset(&ResetState);
}  // namespace

void SetShellFrame(ShellFrame* frame) { State().frame = frame; }
ShellFrame* CurrentShellFrame() { return State().frame; }
// Returns a reference, so callers raise and lower the flag by assigning to the result.
bool& DocumentResizeSuppressed() { return State().resizeSuppressed; }

namespace {

// The common path behind both ways of making a window: build it, add its tab, make it current,
// then bring it to the front. Kind 1 makes a report and any other value a workbook. The template
// flag matters for workbooks only.
bool MakeDocumentWindow(int16_t kind, bool fromTemplate) {
    services::SetBusyCursor();
    int32_t slot = -1;
    const bool made = kind == 1 ? ReportBranch(slot) : WorkbookBranch(slot, fromTemplate);
    if (!made) {
        services::ClearBusyCursor();
        return false;
    }
    QWidget* window = nullptr;
    QString caption;
    if (kind == 1) {
        report::ReportForm* w = Reports().form(slot);
        window = w;
        caption = w->Caption();
    } else {
        WorksheetForm* f = Books().form(slot);
        window = f;
        caption = f->Caption();
    }
    // Adding a tab does not tell the frame. The SelectWindowTab call below does, so the frame
    // hears of the change once the new tab is both present and selected.
    AddWindowTab(caption);
    worksheet::WorkbookTable& books = Books();
    // Index and kind belong together, since the same index can exist in both tables. They are set
    // before the window is activated, so code run by the activation already finds the new document
    // as the current one.
    books.CurrentWindowIndex = slot;
    books.CurrentWindowKind = kind == 1 ? 1 : 0;
    ShowTabBar();
    SelectWindowTab(caption);
    ActivateDocumentWindow(window);
    return true;
}

}  // namespace

bool NewDocumentWindow(int16_t kind) { return MakeDocumentWindow(kind, true); }
bool NewFileWindow(int16_t kind) { return MakeDocumentWindow(kind, false); }

// Lists the workbooks in slot order, then the reports, and skips slots without a window. The
// result is a separate vector, so a caller can close windows while walking through it, as
// ResetDocumentTables does.
std::vector<QWidget*> OpenDocumentWindows() {
    std::vector<QWidget*> out;
    const worksheet::WorkbookTable& books = Books();
    for (size_t k = 0; k < books.Forms.size(); ++k)
        if (WorksheetForm* f = books.form(int32_t(k))) out.push_back(f);
    const report::ReportTable& reports = Reports();
    for (size_t k = 0; k < reports.ReportForms.size(); ++k)
        if (report::ReportForm* w = reports.form(int32_t(k))) out.push_back(w);
    return out;
}

// Kind 0 looks in the workbook table and kind 1 in the report table. Any other kind, such as the
// -1 left when the last document closes, gives null.
QWidget* CurrentDocumentWindow() {
    const worksheet::WorkbookTable& books = Books();
    if (books.CurrentWindowKind == 0) return books.form(books.CurrentWindowIndex);
    if (books.CurrentWindowKind == 1) return Reports().form(books.CurrentWindowIndex);
    return nullptr;
}

// Brings a window to the front and gives it the keyboard. Null is accepted and does nothing, which
// ClickWindowTab relies on when no window matches a tab.
void ActivateDocumentWindow(QWidget* window) {
    if (window == nullptr) return;
    if (ShellFrame* f = State().frame) {
        f->AddDocumentWindow(window);  // brings its MDI window to the front
    } else {
        window->raise();
        window->activateWindow();
    }
    // Offscreen and under some window managers activation is not reported: make it current.
    // The keyboard goes with it, or the window that keeps the focus is activated again.
    if (auto* form = qobject_cast<WorksheetForm*>(window)) {
        form->Activate();
        form->inp()->setFocus();
    } else if (auto* report = qobject_cast<report::ReportForm*>(window)) {
        report->Activate();
        report->Out->setFocus();
    }
}

// ---- Tabs -------------------------------------------------------------------------------

TabBarModel& WindowTabs() { return State().tabs; }

// The frame is not notified here, unlike in the other tab functions, so a call that does so should
// follow.
void AddWindowTab(const QString& caption) { State().tabs.Add(caption); }

void SelectWindowTab(const QString& caption) {
    State().tabs.Select(caption);
    TabsChanged();
}

// Tabs are looked up by caption, so the caller must still know the old one when it renames a
// window.
void RenameWindowTab(const QString& oldCaption, const QString& newCaption, const QString& target) {
    State().tabs.Rename(oldCaption, newCaption, target);
    TabsChanged();
}

void RemoveWindowTab(const QString& caption) {
    State().tabs.Remove(caption);
    TabsChanged();
}

void ShowTabBar() {
    if (ShellFrame* f = State().frame) f->SetTabBarVisible(true);
}

// Looks at the records, not at the windows, so a closing window must have given up its record
// before this is called. One used record of either kind keeps the bar. Otherwise index and kind
// both become -1, meaning that there is no current document.
void HideTabBarWhenEmpty() {
    for (const WindowRecord& r : Books().WorkbookRecords)
        if (r.InUse) return;
    for (const WindowRecord& r : Reports().ReportRecords)
        if (r.InUse) return;
    if (ShellFrame* f = State().frame) f->SetTabBarVisible(false);
    Books().CurrentWindowIndex = -1;
    Books().CurrentWindowKind = -1;
}

void ClickWindowTab(int slot) {
    // A result of zero or more is the tab to switch to. A negative one means no switch, and the
    // click then only gives the focus back to the current document.
    const int t = State().tabs.Click(slot);
    if (t >= 0) {
        const QString caption = State().tabs.Caption(t);
        QWidget* target = nullptr;
        // Tab and window are tied together only by the text of the caption, so a window's title
        // and its tab must be renamed together, as NameAfterFile does. The first match wins, and
        // workbooks come before reports.
        for (QWidget* w : OpenDocumentWindows())
            if (QString::compare(w->windowTitle(), caption, Qt::CaseInsensitive) == 0) {
                target = w;
                break;
            }
        // Resize handling is held off while the other window comes to the front, and the frame is
        // told of the new selection afterwards.
        DocumentResizeSuppressed() = true;
        ActivateDocumentWindow(target);
        DocumentResizeSuppressed() = false;
        TabsChanged();
        return;
    }
    // The click took the keyboard away from the document without changing the window, so the focus
    // goes back to the report's text or the worksheet's input control.
    worksheet::WorkbookTable& books = Books();
    if (books.CurrentWindowKind == 1) {
        if (report::ReportForm* w = Reports().form(books.CurrentWindowIndex)) w->Out->setFocus();
    } else {
        books.CurrentWindowKind = 0;
        if (WorksheetForm* f = books.form(books.CurrentWindowIndex)) f->inp()->setFocus();
    }
}

// ---- Recent files -----------------------------------------------------------------------

void AddRecentFile(const QString& path) {
    // This calls the overload that works on the settings list. The menus are rebuilt only when it
    // reports a change.
    const QString label = RecentFileLabel(path, dlg::DataFolder(), rt::ProgramFolder());
    if (shell::AddRecentFile(services::Settings().RecentFiles, path, label))
        RefreshRecentFilesMenus();
}

void BringRecentFileToTop(int index) {
    if (shell::BringRecentFileToTop(services::Settings().RecentFiles, index))
        RefreshRecentFilesMenus();
}

// Opens an entry of the recent-files list by its position, counted from 1. With four entries, 4
// reads items[3], while 0 and 5 are ignored.
void OpenRecentFile(int index) {
    const std::vector<services::RecentFileItem>& items = services::Settings().RecentFiles;
    if (index < 1 || size_t(index) > items.size()) return;
    // This is a reference to the dialog's own path, not a copy. Writing to it is how the file
    // reaches OpenChosenDocument, which takes no argument. The split that follows must come after
    // the write, to work on the new path.
    QString& path = dlg::CurrentFilePath();
    path = RecentFileFullPath(items[size_t(index - 1)].Path, dlg::DataFolder());
    dlg::SplitChosenPath();
    services::SetBusyCursor();
    if (rt::FileExists(path)) {
        // Moving the entry reorders the list, so the index no longer names the same file
        // afterwards. The path was worked out before this and stays right.
        BringRecentFileToTop(index);
        OpenChosenDocument();
        services::ClearBusyCursor();
        return;
    }
    QApplication::beep();
    // The busy cursor goes before the message, which waits for the user.
    services::ClearBusyCursor();
    dlg::ShowCenteredMessage(NotAvailableText(path), dlg::kExclamation,
                             QStringLiteral("Loading File"));
}

// Marks the separator in front of Exit as the place where the recent files end. If Exit has no
// separator right before it, one is inserted. A later call finds that same separator again, since
// the files are inserted ahead of it, so repeated calls add no more. Nothing happens when Exit is
// not in this menu.
void MarkRecentFilesEnd(QMenu* fileMenu, QAction* exit) {
    if (fileMenu == nullptr || exit == nullptr) return;
    const QList<QAction*> items = fileMenu->actions();
    const qsizetype at = items.indexOf(exit);
    if (at < 0) return;
    QAction* end = at > 0 && items[at - 1]->isSeparator() ? items[at - 1] : nullptr;
    if (end == nullptr) {
        end = new QAction(fileMenu);
        end->setSeparator(true);
        fileMenu->insertAction(exit, end);
    }
    end->setProperty("recentFilesEnd", true);
}

// Rebuilds the recent-files part of a File menu: the entries of the last run are removed, then a
// separator and the current files are inserted before the marked end.
void CopyRecentFilesMenu(QMenu* fileMenu) {
    if (fileMenu == nullptr) return;
    QAction* before = nullptr;
    for (QAction* a : fileMenu->actions()) {
        // Presence is tested and not the value, because the leading separator carries 0, which
        // would read as false.
        if (a->property(kRecentProperty).isValid()) {
            fileMenu->removeAction(a);
            // Deletion is put off because the action may be the very one being triggered: choosing
            // a recent file moves it to the top, which rebuilds this menu while the action's
            // signal is still being handled.
            a->deleteLater();
        } else if (a->property("recentFilesEnd").toBool() && before == nullptr) {
            before = a;
        }
    }
    const std::vector<services::RecentFileItem>& items = services::Settings().RecentFiles;
    const int n = RecentFileCount(items);
    // Inserting before the same fixed action keeps the files in list order. If no end is marked,
    // before is null and Qt appends the action to the end of the menu.
    auto add = [&](QAction* a, int index) {
        a->setProperty(kRecentProperty, index);
        fileMenu->insertAction(before, a);
    };
    // The separator is added even when there are no files. It then sits next to the end separator,
    // and Qt menus by default show neighbouring separators as one.
    auto* top = new QAction(fileMenu);
    top->setSeparator(true);
    add(top, 0);
    for (int k = 1; k <= n; ++k) {
        auto* a = new QAction(items[size_t(k - 1)].Caption, fileMenu);
        a->setToolTip(items[size_t(k - 1)].Path);
        // The action remembers a position and not a path, so it is right only while the list keeps
        // its order. Each change of the list must therefore be followed by
        // RefreshRecentFilesMenus.
        QObject::connect(a, &QAction::triggered, a, [k] { OpenRecentFile(k); });
        add(a, k);
    }
}

void RefreshRecentFilesMenus() {
    // Every window gets the new list, whatever its slot.
    for (QWidget* w : OpenDocumentWindows()) {
        if (auto* form = qobject_cast<WorksheetForm*>(w))
            CopyRecentFilesMenu(form->H_File);
        else if (auto* report = qobject_cast<report::ReportForm*>(w))
            CopyRecentFilesMenu(report->H_File);
    }
    if (ShellFrame* f = State().frame) f->RecentFilesChanged();
}

// ---- Opening and saving -----------------------------------------------------------------

namespace {

// Names a window after the file it now holds.
void NameAfterFile(QWidget* window, WindowRecord& rec, const QString& path) {
    const QFileInfo info(path);
    // The old title is read before it is overwritten, because the tab is still listed under it and
    // the rename below needs it.
    const QString old = window->windowTitle();
    // The absolute path is kept, so a later save does not depend on the working directory. For a
    // file trial.kvw, record, title and tab all get the caption "trial.kvw", while the tab's
    // target is the full path.
    rec.FilePath = info.absoluteFilePath();
    rec.FileFolder = rt::AddTrailingSlash(info.absolutePath());
    rec.Caption = info.fileName();
    window->setWindowTitle(rec.Caption);
    RenameWindowTab(old, rec.Caption, rec.FilePath);
}

// Opens the file in the dialog's current path, in a new window made without the template. On a
// read failure the window made for it is unloaded again, so no empty document stays behind.
bool BasicOpen() {
    const QString path = dlg::CurrentFilePath();
    // Only the last three characters decide. "Report.RTF" gives "rtf" and becomes a report;
    // "book.xlsx" gives "lsx" and, like everything else, goes to the grid reader, which finds out
    // the type for itself.
    const QString kind = path.right(3).toLower();
    if (kind == QStringLiteral("rtf")) {
        if (!NewFileWindow(1)) return false;
        report::ReportForm* w = Reports().form(Books().CurrentWindowIndex);
        // The reader is given a copy, so the chosen path stays as it was for the messages and for
        // naming the window.
        QString name = path;
        if (w == nullptr || w->Out->OpenFileRTF(name) != 0) {
            services::ClearBusyCursor();
            const QString reason = w ? w->Out->LastFileError() : QString();
            // A read given up because the system asks the program to end: the close follows.
            if (reason == QLatin1String(platform::richtext::kRtfReadStoppedMessage)) {
                if (w) w->Unload();
                return false;
            }
            dlg::ShowCenteredMessage(
                QStringLiteral("Unable to open ") + path +
                    (reason.isEmpty() ? QString() : QStringLiteral("\r\n") + reason),
                dlg::kExclamation, QStringLiteral("Opening Report"));
            if (w) w->Unload();
            return false;
        }
        // Filling the control must not count as an edit, so the mark is cleared once the text is
        // in.
        bool unchanged = false;
        w->Out->setChanged(unchanged);
        NameAfterFile(w, *w->record(), path);
        services::ClearBusyCursor();
        // A damaged file opens with what could be read, and says what is wrong with it.
        if (const QString damage = w->Out->LastReadDamage(); !damage.isEmpty())
            dlg::ShowCenteredMessage(
                path + QStringLiteral(" is damaged and was read only in part.\r\n") + damage,
                dlg::kExclamation, QStringLiteral("Opening Report"));
        else if (const QString note = w->Out->LastReadNote(); !note.isEmpty())
            dlg::ShowCenteredMessage(path + QStringLiteral("\r\n") + note,
                                     dlg::kOkOnly + dlg::kInformation,
                                     QStringLiteral("Opening Report"));
        return true;
    }
    if (!NewFileWindow(0)) return false;
    WorksheetForm* form = Books().currentWorkbook();
    if (form == nullptr) return false;
    int16_t type = 0;
    const platform::grid::FileResult r = platform::grid::readGridFile(form->book(), path, type);
    if (!r.ok) {
        services::ClearBusyCursor();
        dlg::ShowCenteredMessage(
            QStringLiteral("Unable to open ") + path + QStringLiteral("\r\n") + r.error,
            dlg::kExclamation, QStringLiteral("Opening Workbook"));
        form->Unload();
        return false;
    }
    WindowRecord* rec = form->record();
    // The type that was read is kept because a plain Save writes the file back in this format.
    rec->FileType = type;
    NameAfterFile(form, *rec, path);
    form->refreshLockMark();
    // Cleared last, after the steps that name the window and refresh its lock mark.
    rec->Changed = false;
    services::ClearBusyCursor();
    return true;
}

// Writes the current document to a path. With askedForPath set, the path comes from Save As and
// the window is renamed after it; without it, the document keeps its name. After a failure the
// name, the type and the changed mark stay as they were, so the document still counts as unsaved.
bool BasicSaveTo(const QString& path, bool askedForPath) {
    worksheet::WorkbookTable& books = Books();
    if (books.CurrentWindowKind == 1) {
        report::ReportForm* w = Reports().form(books.CurrentWindowIndex);
        if (w == nullptr) return false;
        QString name = path;
        if (const int32_t error = w->Out->SaveFileRTF(name); error != 0) {
            const QString reason = w->Out->LastFileError();
            dlg::ShowCenteredMessage(
                QStringLiteral("Error saving ") + path + QStringLiteral("\r\n") +
                    (reason.isEmpty() ? files::FileErrorDescription(error) : reason),
                dlg::kExclamation, QStringLiteral("Saving Report"));
            return false;
        }
        bool unchanged = false;
        w->Out->setChanged(unchanged);
        if (askedForPath) NameAfterFile(w, *w->record(), path);
        return true;
    }
    WorksheetForm* form = books.currentWorkbook();
    WindowRecord* rec = form ? form->record() : nullptr;
    if (rec == nullptr) return false;
    // Save As writes the workbook format, while Save keeps the format the file was opened in. A
    // workbook opened from a .csv file is thus saved back under its own type, but after a Save As
    // its record holds the workbook type, and later saves use that.
    const int16_t type = askedForPath ? int16_t(platform::grid::kFileWorkbook) : rec->FileType;
    const platform::grid::FileResult r = platform::grid::writeGridFile(form->book(), path, type);
    if (!r.ok) {
        dlg::ShowCenteredMessage(
            QStringLiteral("Error saving ") + path + QStringLiteral("\r\n") + r.error,
            dlg::kExclamation, QStringLiteral("Saving Workbook"));
        return false;
    }
    // The record takes the new type only now that the file has been written.
    rec->FileType = type;
    if (askedForPath) NameAfterFile(form, *rec, path);
    rec->Changed = false;
    return true;
}

// Asks for a path and saves there. It gives false when there is no document, when no file is
// chosen and when writing fails.
bool BasicSaveAs() {
    const bool report = Books().CurrentWindowKind == 1;
    if (CurrentDocumentWindow() == nullptr) return false;
    // The request record is shared by the file dialogs, so the fields this one depends on are
    // filled in before ChooseFile is called.
    dlg::FileDialogRequestRecord& req = dlg::FileDialogRequest();
    req.Title = QStringLiteral("Save As");
    req.Filter = report ? QStringLiteral("Rich Text Reports (*.rtf)|*.rtf")
                        : QStringLiteral("Korvane Workbooks (*.kvw)|*.kvw");
    req.FilterIndex = 1;
    req.Action = dlg::kFileDialogSave;
    req.DefaultExtension = report ? QStringLiteral("rtf") : QStringLiteral("kvw");
    if (!dlg::ChooseFile()) return false;
    // A copy of the shared path, so saving and the recent-files entry use the same one.
    const QString path = dlg::CurrentFilePath();
    services::SetBusyCursor();
    const bool ok = BasicSaveTo(path, true);
    services::ClearBusyCursor();
    if (ok) AddRecentFile(path);
    return ok;
}

// Saves to the file the document already has. If the folder or the path is missing there is no
// such file, and the work goes to SaveCurrentDocumentAs, which respects an installed saver where a
// direct call to BasicSaveAs would not.
bool BasicSave() {
    QWidget* w = CurrentDocumentWindow();
    WindowRecord* rec = nullptr;
    if (auto* form = qobject_cast<WorksheetForm*>(w))
        rec = form->record();
    else if (auto* report = qobject_cast<report::ReportForm*>(w))
        rec = report->record();
    if (rec == nullptr) return false;
    if (rec->FileFolder.isEmpty() || rec->FilePath.isEmpty()) return SaveCurrentDocumentAs();
    services::SetBusyCursor();
    const bool ok = BasicSaveTo(rec->FilePath, false);
    services::ClearBusyCursor();
    return ok;
}

}  // namespace

// An empty function brings BasicOpen back.
void SetDocumentOpener(DocumentOpener opener) { State().opener = std::move(opener); }

// Opens the file held in the dialog's current path, by the installed opener or the basic one. The
// begin and end calls enclose either one, so an opener need not make them itself.
bool OpenChosenDocument() {
    services::BeginCalculation();
    const bool ok = State().opener ? State().opener() : BasicOpen();
    services::EndCalculation();
    return ok;
}

void SetDocumentSaver(std::function<bool()> save, std::function<bool()> saveAs) {
    State().save = std::move(save);
    State().saveAs = std::move(saveAs);
}

// Each of the two falls back separately, so a saver can be installed for one and the basic routine
// kept for the other.
bool SaveCurrentDocument() { return State().save ? State().save() : BasicSave(); }
bool SaveCurrentDocumentAs() { return State().saveAs ? State().saveAs() : BasicSaveAs(); }

// ---- Host ---------------------------------------------------------------------------------

void ShellHost::CopyRecentFilesMenu(WorksheetForm& form) {
    // The end must be marked before the files are copied in, since the copying looks for that
    // mark. Without it the files would land below Exit.
    MarkRecentFilesEnd(form.H_File, form.M_Exit);
    shell::CopyRecentFilesMenu(form.H_File);
}
// The shell:: prefix here and below is needed: without it the name would mean the member itself,
// and the call would never end.
void ShellHost::ShowTabBar() { shell::ShowTabBar(); }
void ShellHost::SelectWindowTab(const QString& caption) { shell::SelectWindowTab(caption); }
void ShellHost::RemoveWindowTab(const QString& caption) { shell::RemoveWindowTab(caption); }
void ShellHost::HideTabBarWhenEmpty() { shell::HideTabBarWhenEmpty(); }
bool ShellHost::SaveDocument() { return SaveCurrentDocument(); }
bool ShellHost::SaveDocumentAs() { return SaveCurrentDocumentAs(); }
bool ShellHost::NewDocumentWindow(int16_t kind) { return shell::NewDocumentWindow(kind); }
bool ShellHost::NewFileWindow(int16_t kind) { return shell::NewFileWindow(kind); }
void ShellHost::ShowHelpTopic(int32_t contextId) { services::ShowHelpTopic(contextId); }
void ShellHost::SetUiEnabled(bool enabled) { services::SetUiEnabled(enabled); }
bool ShellHost::ProgressShown() const { return services::ProgressShown(); }

void ShellHost::CancelProgress() {
    // Cancelling is a flag for the running work. The progress window is only hidden here, not
    // destroyed.
    services::SetProgressCancelled(true);
    if (services::ProgressWindow* p = services::CurrentProgressWindow()) p->hide();
}

bool ShellHost::UseGroupID() const { return services::Settings().UseGroupID; }
void ShellHost::SetUseGroupID(bool on) { services::Settings().UseGroupID = on; }
void ShellHost::SaveSettings() { services::SaveSettings(); }
QString ShellHost::SettingsFolder() const { return services::SettingsFolder(); }

QWidget* ShellHost::MainWindow() const {
    ShellFrame* f = State().frame;
    return f ? f->FrameWindow() : nullptr;
}

void ShellHost::BuildToolsMenu(WorksheetForm& form) {
    if (form.H_Tools) shell::BuildToolsMenu(*form.H_Tools);
}
void ShellHost::ImportTextData() { shell::ImportTextData(); }
void ShellHost::ShowOpenFileDialog(WorksheetForm&) { OpenFileCommand(); }
void ShellHost::OpenRecentFile(int16_t index, WorksheetForm&) { shell::OpenRecentFile(index); }
void ShellHost::ExitProgram() { ExitProgramCommand(); }
void ShellHost::RunTool(int16_t index) { shell::RunTool(index); }
void ShellHost::ShowToolsSetup() { ShowSetupToolsDialog(); }
void ShellHost::ArrangeWindows(int16_t arrangement) {
    if (ShellFrame* f = State().frame) f->ArrangeWindows(arrangement);
}
void ShellHost::ShowHelpContents() { services::ShowHelpContents(); }
void ShellHost::ShowAboutBox() { shell::ShowAboutBox(); }
void ShellHost::BeginCalculation() { services::BeginCalculation(); }
void ShellHost::EndCalculation() { services::EndCalculation(); }
void ShellHost::ShowProgress(const QString& text) { services::ShowProgress(text); }
bool ShellHost::UpdateProgress(double fraction) { return services::UpdateProgress(fraction); }

// Closes the main window instead of quitting outright, so Qt sends it a close event, which it can
// refuse. Without a frame nothing happens.
void ExitProgramCommand() {
    if (ShellFrame* f = State().frame)
        if (QWidget* main = f->FrameWindow()) main->close();
}

// Fills in the shared request for opening a file and leaves the filter index to the caller. The
// filter is made of pairs, a label and its patterns.
dlg::FileDialogRequestRecord& PrepareOpenFileRequest() {
    dlg::FileDialogRequestRecord& req = dlg::FileDialogRequest();
    req.HelpContext = 10300;
    req.Title = QStringLiteral("Open File");
    req.Filter = QStringLiteral(
        "Korvane Workbooks (*.kvw)|*.kvw;*.bxw|Rich Text Reports (*.rtf)|*.rtf|Comma Delimited "
        "Workbook(*.csv)|*.csv|"
        "Tabbed Text Workbook (*.tab)|*.tab|Excel Workbooks (*.xls)|*.xls|Excel Workbooks "
        "(*.xlsx)|*.xlsx|All files (*.*)|*");
    req.Action = dlg::kFileDialogOpen;
    // The data folder is only the starting point: a folder already in the request is kept.
    if (req.Folder.isEmpty()) req.Folder = dlg::DataFolder();
    return req;
}

void OpenFileCommand() {
    // Filters count from 1, so this selects the first pair, the workbooks.
    PrepareOpenFileRequest().FilterIndex = 1;
    if (!dlg::ChooseFile()) return;
    // Copied before opening, so the recent-files list gets the chosen file even if the shared path
    // changes meanwhile. A file that fails to open is not added.
    const QString path = dlg::CurrentFilePath();
    if (OpenChosenDocument()) AddRecentFile(path);
}

// The panel comes from the frame if there is one and it has a panel; otherwise the base host
// supplies its own, so the caller gets a valid reference either way.
worksheet::SelectionPanel& ShellHost::Panel() {
    ShellFrame* f = State().frame;
    worksheet::SelectionPanel* panel = f ? f->Panel() : nullptr;
    return panel ? *panel : WorksheetHost::Panel();
}

namespace {

// Answers the services' questions about the current document. It stores nothing and reads the
// tables on each call, so it cannot go out of date as windows open and close.
class TableDocumentWindows final : public services::DocumentWindows {
public:
    int CurrentWindowKind() const override { return Books().CurrentWindowKind; }
    QWidget* CurrentWorkbookWindow() const override { return Books().currentWorkbook(); }
    QWidget* CurrentDocumentWindow() const override { return shell::CurrentDocumentWindow(); }
    // Gives the control inside the window that takes the keyboard: the input control of a workbook
    // or the text of a report. It is null when there is no current document.
    QWidget* CurrentDocumentControl() const override {
        const worksheet::WorkbookTable& books = Books();
        if (books.CurrentWindowKind == 0) {
            WorksheetForm* f = books.currentWorkbook();
            return f ? f->inp() : nullptr;
        }
        if (books.CurrentWindowKind == 1) {
            report::ReportForm* w = Reports().form(books.CurrentWindowIndex);
            return w ? w->Out : nullptr;
        }
        return nullptr;
    }
    void SetWorkbookMenusEnabled(QWidget* workbook, bool enabled) override {
        // The cast also turns null and windows of other kinds into null, so those calls do
        // nothing.
        auto* form = qobject_cast<WorksheetForm*>(workbook);
        if (form == nullptr) return;
        for (QMenu* m : {form->H_File, form->H_Manipulation, form->H_Analysis, form->H_Graphics,
                         form->H_Tools, form->H_Window})
            if (m) m->menuAction()->setEnabled(enabled);
    }
    bool DocumentBarVisible() const override {
        // This is worked out from the counts of open documents and does not ask the frame whether
        // its bar is showing.
        return Books().OpenWorkbookCount + Reports().OpenReportCount > 0;
    }
    void ClearMainWindowTag() override { worksheet::worksheetState().MainWindowTag.clear(); }
    void SetMainBarEnabled(bool enabled) override {
        if (ShellFrame* f = State().frame) f->SetDocumentBarEnabled(enabled);
    }
};

// The report windows' view of the shell.
class ShellReportHost final : public report::ReportHost {
public:
    bool NewDocumentWindow(int16_t kind) override { return shell::NewDocumentWindow(kind); }
    void ShowTabBar() override { shell::ShowTabBar(); }
    void SelectWindowTab(const QString& caption) override { shell::SelectWindowTab(caption); }
    void RemoveWindowTab(const QString& caption) override { shell::RemoveWindowTab(caption); }
    void HideTabBarWhenEmpty() override { shell::HideTabBarWhenEmpty(); }
    void CopyRecentFilesMenu(report::ReportForm& form) override {
        // A report form hands out its Exit action by name, where the worksheet form has a member
        // for it. Marking comes before copying here as well.
        MarkRecentFilesEnd(form.H_File, form.item(QStringLiteral("M_Exit")));
        shell::CopyRecentFilesMenu(form.H_File);
    }
    void OpenRecentFile(int index, report::ReportForm&) override { shell::OpenRecentFile(index); }
    void BuildToolsMenu(report::ReportForm& form) override {
        if (form.H_Tools) shell::BuildToolsMenu(*form.H_Tools);
    }
    void RunTool(int index) override { shell::RunTool(int16_t(index)); }
    void ShowSetupTools() override { ShowSetupToolsDialog(); }
    void ShowAbout() override { ShowAboutBox(); }
    void ShowOpenFileDialog() override { OpenFileCommand(); }
    void ImportTextData() override { shell::ImportTextData(); }
    void ArrangeWindows(int mode) override {
        if (ShellFrame* f = State().frame) f->ArrangeWindows(mode);
    }
    void ShowHelpTopic(int32_t context) override { services::ShowHelpTopic(context); }
    void ShowHelpContents() override { services::ShowHelpContents(); }
    // The report window's Analysis menu reaches the main window's routines by name.
    void RunAnalysis(const QString& routine, int32_t helpContext, int32_t subItem) override {
        // The shell's own routines are tried first, and names it does not know go to the
        // worksheet's registry, where the sub-item is narrowed to 16 bits.
        if (const MenuRoutine* r = FindMenuRoutine(routine))
            (*r)(helpContext, subItem);
        else
            worksheet::CallMenuRoutine(routine, {helpContext, int16_t(subItem)});
    }
    bool HasAnalysisRoutine(const QString& routine) const override {
        // This must look in the same two places as RunAnalysis, or the answer would not match what
        // a call can reach.
        return FindMenuRoutine(routine) != nullptr || worksheet::IsMenuRoutineRegistered(routine);
    }
    void BringReportToFront(report::ReportForm& form) override { ActivateDocumentWindow(&form); }
    void ShowGraphicExport(const QByteArray& metafile) override {
        graphics::ShowImageExport(metafile);
    }
    bool SaveDocument() override { return SaveCurrentDocument(); }
    bool SaveDocumentAs() override { return SaveCurrentDocumentAs(); }
    void ExitProgram() override { ExitProgramCommand(); }
    QWidget* MainWindow() const override {
        ShellFrame* f = State().frame;
        return f ? f->FrameWindow() : nullptr;
    }
};

}  // namespace

// Connects the worksheet, report and service layers to this shell. The two hosts are static
// because they are handed over as plain pointers and have to outlive this call.
void InstallShellHost() {
    static ShellHost host;
    static ShellReportHost reports;
    worksheet::SetWorksheetHost(&host);
    report::SetReportHost(&reports);
    services::SetDocumentWindows(std::make_shared<TableDocumentWindows>());
    dlg::SetGridPointerHooks(
        [] {
            WorksheetForm* f = Books().currentWorkbook();
            // The condition groups as (count > 0 and f), so -1 is the answer when no workbook is
            // open or current.
            return Books().OpenWorkbookCount > 0 && f ? f->inp()->mousePointer() : -1;
        },
        [](int pointer) {
            if (WorksheetForm* f = Books().currentWorkbook()) f->inp()->setMousePointer(pointer);
        });
}

// Closes the open documents and empties the tables. The windows are unloaded first, while their
// slots still exist, and the tables and tabs are replaced after that. The frame and the installed
// opener and savers stay in place, unlike in ResetState.
void ResetDocumentTables() {
    for (QWidget* w : OpenDocumentWindows()) {
        if (auto* form = qobject_cast<WorksheetForm*>(w))
            form->Unload();
        else if (auto* report = qobject_cast<report::ReportForm*>(w))
            report->Unload();
    }
    Books() = worksheet::WorkbookTable{};
    Reports() = report::ReportTable{};
    State().tabs = TabBarModel{};
    DocumentResizeSuppressed() = false;
}

}  // namespace korvane::shell
