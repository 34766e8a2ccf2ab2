// The table of open workbook windows and the shared flags.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/workbook_table.h"

#include "worksheet/worksheet_form.h"

namespace korvane::worksheet {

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
    return index >= 0 && size_t(index) < Forms.size() ? Forms[size_t(index)].data() : nullptr;
}

WorksheetForm* WorkbookTable::currentWorkbook() const {
    return CurrentWindowKind == 0 ? form(CurrentWindowIndex) : nullptr;
}

int32_t WorkbookTable::freeSlot() {
    for (size_t i = 0; i < WorkbookRecords.size(); ++i)
        if (!WorkbookRecords[i].InUse) return int32_t(i);
    WorkbookRecords.emplace_back();
    Forms.emplace_back();
    return int32_t(WorkbookRecords.size() - 1);
}

}  // namespace korvane::worksheet
