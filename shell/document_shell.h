// What opening, saving and naming documents need of the shell beyond the worksheet host: the
// report windows and their records, the tab bar, the recent-files list, the file-type list and
// the opening dialog. The shell installs its own; the basic one keeps report windows in a
// table of its own, for tests and a program without a shell window.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>
#include <vector>

#include "worksheet/workbook_table.h"

namespace korvane::reporteditor {
class RichTextEditor;
}

namespace korvane::shell {

using reporteditor::RichTextEditor;

class DocumentShell {
public:
    virtual ~DocumentShell();

    // Report windows: the records (ReportRecords), each window's report control `Out`, its
    // caption, and closing it (its own unload frees the slot and the tab).
    virtual std::vector<worksheet::WindowRecord>& ReportRecords() { return m_reportRecords; }
    virtual RichTextEditor* ReportControl(int32_t index) const;
    virtual QString ReportCaption(int32_t index) const;
    virtual void SetReportCaption(int32_t index, const QString& caption);
    virtual void UnloadReport(int32_t index);

    // The tab bar: the selected tab's caption and target text, and renaming a tab.
    virtual QString SelectedTabCaption() const;
    virtual QString SelectedTabTarget() const;
    virtual void RenameWindowTab(const QString& oldCaption, const QString& newCaption,
                                 const QString& target);

    virtual void AddRecentFile(const QString& path) { (void)path; }
    // The file-type list: the chosen entry's value as text, "-2" when cancelled.
    virtual QString ChooseFileType();
    // Hides the "Open or Create File" dialog while an import runs.
    virtual void HideOpeningDialog() {}

    // For the basic shell: a report window in the lowest free slot, made current.
    bool NewBasicReportWindow();

protected:
    std::vector<worksheet::WindowRecord> m_reportRecords{worksheet::WindowRecord{}};
    std::vector<QPointer<RichTextEditor>> m_reportControls{QPointer<RichTextEditor>{}};
};

DocumentShell& documentShell();
// nullptr goes back to the basic shell.
void SetDocumentShell(DocumentShell* shell);

// Installs the shell's own report table, tab bar and recent-files list behind the document
// shell, and the opening and saving of this module behind the shell's Open and Save.
void InstallShellDocuments();

// The record and caption of the current document window (workbook or report), or null.
worksheet::WindowRecord* CurrentDocumentRecord();
QString CurrentDocumentCaption();

}  // namespace korvane::shell
