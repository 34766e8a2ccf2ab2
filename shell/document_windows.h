// document_windows.h: the tables of open workbook and report windows, NewDocumentWindow and
// the release of a closing window's slot, the window tab list, the recent-files list of every
// window, and the shell's implementation of the worksheet layer's host.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/dialogs/file_dialog.h"
#include "shell/shell_utils.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_host.h"

class QAction;
class QMenu;

namespace korvane::report {
class ReportForm;
}

namespace korvane::shell {

// What the tables need of the main window; without one, document windows are top-level.
class ShellFrame {
public:
    virtual ~ShellFrame() = default;
    virtual void AddDocumentWindow(QWidget* window) = 0;
    virtual void SetTabBarVisible(bool visible) = 0;
    virtual void TabsChanged() = 0;
    virtual void RecentFilesChanged() = 0;
    // The toolbar and the tabs follow the interface's enabled state (computations, selections).
    virtual void SetDocumentBarEnabled(bool enabled) = 0;
    virtual QWidget* FrameWindow() = 0;
    // 0 cascade, 1 tile horizontally, 2 tile vertically, 3 arrange icons.
    virtual void ArrangeWindows(int mode) { (void)mode; }
    // The selection panel of the main window, when it has one.
    virtual worksheet::SelectionPanel* Panel() { return nullptr; }
};
void SetShellFrame(ShellFrame* frame);
ShellFrame* CurrentShellFrame();

// True while document windows are being set up or closed: their resizes leave the controls.
bool& DocumentResizeSuppressed();

// Creates a workbook (0) or report (1) window in the lowest free slot and makes it current.
// False when it could not be made (the user has been told).
bool NewDocumentWindow(int16_t kind);
// The same for a window about to hold a file: it is made without the workbook template.
bool NewFileWindow(int16_t kind);
// Every open workbook and report window, slots from 0.
std::vector<QWidget*> OpenDocumentWindows();
QWidget* CurrentDocumentWindow();

// The tab list.
TabBarModel& WindowTabs();
void AddWindowTab(const QString& caption);
void SelectWindowTab(const QString& caption);
void RenameWindowTab(const QString& oldCaption, const QString& newCaption, const QString& target);
void RemoveWindowTab(const QString& caption);
void ShowTabBar();
void HideTabBarWhenEmpty();
// A click on a tab slot: activates that tab's window, or keeps the current one.
void ClickWindowTab(int slot);
// Makes a document window the active one (the MDI child, or the top-level window).
void ActivateDocumentWindow(QWidget* window);

// Recent files, kept in the settings' recent-file items.
void AddRecentFile(const QString& path);
void BringRecentFileToTop(int index);
// Opens entry index (from 1) of the list.
void OpenRecentFile(int index);
// Builds a window's recent-file entries into its File menu (before the separator marked
// "recentFilesEnd" or at the end).
void CopyRecentFilesMenu(QMenu* fileMenu);
// Marks the separator above a File menu's Exit (made when there is none) as the end of the
// recent-file entries, so that they stand above Exit.
void MarkRecentFilesEnd(QMenu* fileMenu, QAction* exit);
void RefreshRecentFilesMenus();

// Opening a document by its type; the stand-in reads workbooks (native and delimited text)
// and reports until the full one is installed.
using DocumentOpener = std::function<bool()>;
void SetDocumentOpener(DocumentOpener opener);
// Opens CurrentFilePath; True on success.
bool OpenChosenDocument();

// Saving the current document (Save, and Save As when it has no file yet).
void SetDocumentSaver(std::function<bool()> save, std::function<bool()> saveAs);
bool SaveCurrentDocument();
bool SaveCurrentDocumentAs();

// The shell's host for the worksheet layer: tables, tabs, recent files, settings.
class ShellHost final : public worksheet::WorksheetHost {
public:
    void CopyRecentFilesMenu(worksheet::WorksheetForm& form) override;
    void ShowTabBar() override;
    void SelectWindowTab(const QString& caption) override;
    void RemoveWindowTab(const QString& caption) override;
    void HideTabBarWhenEmpty() override;
    bool SaveDocument() override;
    bool SaveDocumentAs() override;
    bool NewDocumentWindow(int16_t kind) override;
    bool NewFileWindow(int16_t kind) override;
    void ShowHelpTopic(int32_t contextId) override;
    void SetUiEnabled(bool enabled) override;
    bool ProgressShown() const override;
    void CancelProgress() override;
    bool UseGroupID() const override;
    void SetUseGroupID(bool on) override;
    void SaveSettings() override;
    QString SettingsFolder() const override;
    QWidget* MainWindow() const override;
    worksheet::SelectionPanel& Panel() override;
    void BuildToolsMenu(worksheet::WorksheetForm& form) override;
    void ImportTextData() override;
    void ShowOpenFileDialog(worksheet::WorksheetForm& form) override;
    void OpenRecentFile(int16_t index, worksheet::WorksheetForm& form) override;
    void ExitProgram() override;
    void RunTool(int16_t index) override;
    void ShowToolsSetup() override;
    void ArrangeWindows(int16_t arrangement) override;
    void ShowHelpContents() override;
    void ShowAboutBox() override;
    void BeginCalculation() override;
    void EndCalculation() override;
    void ShowProgress(const QString& text) override;
    bool UpdateProgress(double fraction) override;
};

// Installs the shell host and the busy state's view of the document windows.
void InstallShellHost();

// The File menu's Open command: the file dialog, then the file by its type.
void OpenFileCommand();
// The file dialog request of Open File (its help, title and file types), on the data folder
// when no folder was used yet.
platform::dialogs::FileDialogRequestRecord& PrepareOpenFileRequest();
// Closes the main window, which asks about every changed document first.
void ExitProgramCommand();

// Back to no documents (tests).
void ResetDocumentTables();

// The shell back to its start-up state: no frame, no tabs, the settings records, the help
// calls, the tools list and its launchers, no cancelled progress. Open windows are not
// touched (ResetDocumentTables closes them).
void ResetState();

}  // namespace korvane::shell
