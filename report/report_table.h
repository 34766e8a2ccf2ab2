// report_table.h: the table of open report windows, the output-report state and the host
// interface through which the report windows reach the application shell.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>
#include <vector>

#include "worksheet/workbook_table.h"

class QWidget;

namespace korvane::reporteditor {
class RichTextEditor;
}

namespace korvane::report {

class ReportForm;

// The current document (CurrentWindowIndex, CurrentWindowKind) is the workbook table's; this
// table holds the report side.
struct ReportTable {
    std::vector<worksheet::WindowRecord> ReportRecords{worksheet::WindowRecord{}};
    std::vector<QPointer<ReportForm>> ReportForms{QPointer<ReportForm>{}};
    int32_t OpenReportCount = 0;

    worksheet::WindowRecord* record(int32_t index);
    ReportForm* form(int32_t index) const;
    // The lowest free slot, growing the table when every slot is in use.
    int32_t freeSlot();
    // The report window at CurrentWindowIndex when a report is current, else null.
    ReportForm* currentReport() const;
};

ReportTable& reportTable();

struct ReportOutputState {
    // While set, ChooseReportWindow keeps the current report (graph series).
    bool ReportChoiceLocked = false;
    // Caption of the report last made the output; the chooser preselects it.
    QString OutputReportCaption;
    // The report last made the output, which receives the results that follow.
    QPointer<ReportForm> OutputReport;
    // The current report's editor window.
    int32_t CurrentEditorHandle = 0;
};

ReportOutputState& reportOutputState();

// The report windows' side back to its start-up state: the table (its windows forgotten), the
// output state, the list chooser, the basic host, and the template engine's state.
void ResetState();

// What the report windows need of the shell. The main window implements it; the basic one
// makes top-level report windows so tests and tools run without the main window.
class ReportHost {
public:
    virtual ~ReportHost() = default;
    // Kind 1: a report window in the lowest free slot, made current (CreateReportWindow);
    // kind 0 goes to the worksheet host.
    virtual bool NewDocumentWindow(int16_t kind);
    virtual void ShowTabBar() {}
    virtual void SelectWindowTab(const QString& caption) { (void)caption; }
    virtual void RemoveWindowTab(const QString& caption) { (void)caption; }
    // No document window left: no current document.
    virtual void HideTabBarWhenEmpty();
    virtual void CopyRecentFilesMenu(ReportForm& form) { (void)form; }
    virtual void BuildToolsMenu(ReportForm& form) { (void)form; }
    virtual void OpenRecentFile(int index, ReportForm& form) {
        (void)index;
        (void)form;
    }
    virtual void RunTool(int index) { (void)index; }
    virtual void ShowSetupTools() {}
    virtual void ShowAbout() {}
    virtual void ShowOpenFileDialog() {}
    // Saves the current report (CurrentWindowIndex); true on success. The basic one saves a
    // report that has a file path as RTF and refuses one that has none.
    virtual bool SaveDocument();
    virtual bool SaveDocumentAs() { return false; }
    virtual void ImportTextData() {}
    // Mode 0 cascade, 1 tile horizontally, 2 tile vertically, 3 arrange icons.
    virtual void ArrangeWindows(int mode) { (void)mode; }
    virtual void ExitProgram() {}
    virtual void ShowHelpTopic(int32_t context);
    virtual void ShowHelpContents();
    // The calculator launchers and analyses of the report window's Analysis menu, by routine
    // name ("LaunchExactTestsCalculator" ...), with the item's help context and sub-item
    // (-1 for the routines that take none).
    virtual void RunAnalysis(const QString& routine, int32_t helpContext, int32_t subItem) {
        (void)routine;
        (void)helpContext;
        (void)subItem;
    }
    // Whether RunAnalysis has a routine of that name; items without one show disabled.
    virtual bool HasAnalysisRoutine(const QString& routine) const {
        (void)routine;
        return false;
    }
    // Brings a report window that receives results to the front.
    virtual void BringReportToFront(ReportForm& form);
    // The image export window with a metafile picture (its bytes as the document keeps them).
    virtual void ShowGraphicExport(const QByteArray& metafile) { (void)metafile; }
    // The parent of new report windows and the owner of dialogs.
    virtual QWidget* MainWindow() const;
};

ReportHost& reportHost();
// nullptr goes back to the basic host. Also installs the template engine's message.
void SetReportHost(ReportHost* host);

// Makes a report window in the lowest free slot with the given parent: caption "Report " +
// slot + 1, Tag the slot, page settings from the report page defaults, OpenReportCount + 1,
// made current. For NewDocumentWindow(1) of the hosts.
ReportForm* CreateReportWindow(QWidget* parent);

// The editor of the report at CurrentWindowIndex, or null when that slot holds none.
reporteditor::RichTextEditor* CurrentReportEditor();

// Shows the template engine's missing-template message through the message service.
void InstallReportMessages();

}  // namespace korvane::report
