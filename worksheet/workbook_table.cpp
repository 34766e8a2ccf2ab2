// The table of open workbook windows and the shared flags.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/workbook_table.h"

#include "platform/runtime/program_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/result_columns.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_form.h"
#include "worksheet/worksheet_host.h"

namespace korvane::worksheet {

// Keeps the worksheet layer's shared tables as statics built on first use, and returns them to
// start-up values. The reset assigns into the existing objects, so references taken earlier stay
// valid but show the fresh contents. Lookups by index give null outside the table, which covers
// the -1 of no current window.
void ResetState() {
    workbookTable() = WorkbookTable{};
    worksheetState() = WorksheetState{};
    analysisData() = AnalysisData{};
    pendingAnalysisFault().Clear();
    selectionScript() = SelectionScript{};
    SetOutputChooser(nullptr);
    SetWorksheetHost(nullptr);
}

namespace {
[[maybe_unused]] const bool kStateResetRegistered =
    platform::runtime::RegisterStateReset(&ResetState);
}  // namespace

WorkbookTable& workbookTable() {
    static WorkbookTable table;
    return table;
}

WorksheetState& worksheetState() {
    static WorksheetState state;
    return state;
}

WindowRecord* WorkbookTable::record(int32_t index) {
    return index >= 0 && size_t(index) < WorkbookRecords.size() ? &WorkbookRecords[size_t(index)]
                                                                : nullptr;
}

WorksheetForm* WorkbookTable::form(int32_t index) const {
    // The QPointer also yields null once its window has been destroyed.
    return index >= 0 && size_t(index) < Forms.size() ? Forms[size_t(index)].data() : nullptr;
}

WorksheetForm* WorkbookTable::currentWorkbook() const {
    return CurrentWindowKind == 0 ? form(CurrentWindowIndex) : nullptr;
}

int32_t WorkbookTable::freeSlot() {
    for (size_t i = 0; i < WorkbookRecords.size(); ++i)
        if (!WorkbookRecords[i].InUse) return int32_t(i);
    // Both lists grow together so that one index serves both; growing can move the records, so
    // pointers from record() must be fetched again afterwards.
    WorkbookRecords.emplace_back();
    Forms.emplace_back();
    return int32_t(WorkbookRecords.size() - 1);
}

}  // namespace korvane::worksheet
