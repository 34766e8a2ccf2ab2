// What the workbook window and the selection step need of the application shell. The shell
// implements it; BasicWorksheetHost serves tests and a program without a shell window.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

class QWidget;

namespace korvane::worksheet {

class SelectionPanel;
class WorksheetForm;

class WorksheetHost {
public:
    virtual ~WorksheetHost() = default;
    virtual void CopyRecentFilesMenu(WorksheetForm& form) { (void)form; }
    virtual void BuildToolsMenu(WorksheetForm& form) { (void)form; }
    virtual void ShowTabBar() {}
    virtual void SelectWindowTab(const QString& caption) { (void)caption; }
    virtual void RemoveWindowTab(const QString& caption) { (void)caption; }
    virtual void HideTabBarWhenEmpty();
    // Saves the current document; true on success, when it also clears Changed.
    virtual bool SaveDocument();
    virtual bool SaveDocumentAs() { return false; }
    virtual void ImportTextData() {}
    virtual void ExportData() {}
    // Creates a document window (0 workbook) in the lowest free slot and makes it current.
    virtual bool NewDocumentWindow(int16_t kind);
    // The same for a window that is to hold a file read next: no template data in it.
    virtual bool NewFileWindow(int16_t kind) { return NewDocumentWindow(kind); }
    virtual void ShowHelpTopic(int32_t contextId) { (void)contextId; }
    virtual void SetUiEnabled(bool enabled) { (void)enabled; }
    virtual bool ProgressShown() const { return false; }
    // The calculation's Cancel: sets ProgressCancelled and unloads the progress window.
    virtual void CancelProgress() {}
    virtual bool UseGroupID() const { return useGroupId_; }
    virtual void SetUseGroupID(bool on) { useGroupId_ = on; }
    virtual void SaveSettings() {}
    virtual QString SettingsFolder() const;
    virtual QWidget* MainWindow() const { return nullptr; }
    virtual SelectionPanel& Panel();
    // Program-wide commands of the workbook window's File, Tools, Window and Help menus.
    virtual void ShowOpenFileDialog(WorksheetForm& form) { (void)form; }
    // Opens the file a recent-file item (index from 1) of the form's list stands for.
    virtual void OpenRecentFile(int16_t index, WorksheetForm& form) {
        (void)index;
        (void)form;
    }
    virtual void ExitProgram() {}
    virtual void RunTool(int16_t index) { (void)index; }
    virtual void ShowToolsSetup() {}
    // 0 cascade, 1 tile horizontally, 2 tile vertically, 3 arrange icons.
    virtual void ArrangeWindows(int16_t arrangement) { (void)arrangement; }
    virtual void ShowHelpContents() {}
    virtual void ShowAboutBox() {}
    // The calculation-running flag around the creation of a document window.
    virtual void BeginCalculation() {}
    virtual void EndCalculation() {}
    // The progress window: a non-empty text opens it, an empty one closes it. UpdateProgress
    // shows a fraction from 0 to 1 and returns true once the user cancelled.
    virtual void ShowProgress(const QString& text) { (void)text; }
    virtual bool UpdateProgress(double fraction) {
        (void)fraction;
        return false;
    }

protected:
    bool useGroupId_ = false;
};

// The host the worksheet layer talks to; a basic one until the shell installs its own.
WorksheetHost& worksheetHost();
void SetWorksheetHost(WorksheetHost* host);

}  // namespace korvane::worksheet
