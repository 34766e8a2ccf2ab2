// The table of open workbook windows, their records, the current document and the program-wide
// flags that the workbook windows and the selection step share.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/grid/grid_files.h"

namespace korvane::worksheet {

class WorksheetForm;

struct WindowRecord {
    bool InUse = false;
    bool Changed = false;
    int16_t FileType = platform::grid::kFileWorkbook;
    QString Caption;
    QString FileFolder;  // empty until saved or read from a file
    QString FilePath;
    // The file an import is filling the workbook from, until the import has read it whole: a
    // workbook kept while it is set holds part of that file.
    QString PartialImportOf;
};

struct WorkbookTable {
    std::vector<WindowRecord> WorkbookRecords{WindowRecord{}};
    std::vector<QPointer<WorksheetForm>> Forms{QPointer<WorksheetForm>{}};
    int32_t OpenWorkbookCount = 0;
    int32_t CurrentWindowIndex = -1;
    int32_t CurrentWindowKind = -1;  // 0 workbook, 1 report, -1 none

    // The workbook window at CurrentWindowIndex when a workbook is current, else null.
    WorksheetForm* currentWorkbook() const;
    WindowRecord* record(int32_t index);
    WorksheetForm* form(int32_t index) const;
    // The lowest free slot, growing the table when every slot is in use.
    int32_t freeSlot();
};

WorkbookTable& workbookTable();

struct WorksheetState {
    bool GroupingModeSwitched = false;
    // True while a document window is created, switched or closed: resizes are skipped.
    bool WindowsChanging = false;
    bool WorkbookWindowClosed = false;
    QString OutputWorksheetCaption;
    // "Sel" while a selection waits (the main window's tag), empty otherwise.
    QString MainWindowTag;
};

WorksheetState& worksheetState();

// The worksheet layer back to its start-up state: the tables, the analysis data and its
// pending fault, the selection script, the output chooser and the host. The routine
// bindings stay.
void ResetState();

}  // namespace korvane::worksheet
