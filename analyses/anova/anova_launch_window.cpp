// anova_launch_window.cpp: the front ends of the analysis-of-variance window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/anova/anova_launch_window.h"

#include <functional>

#include "analyses/anova/anova_window.h"
#include "launch/calculator_launchers.h"
#include "shell/services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/grouped_selection.h"
#include "worksheet/selection_checks.h"
#include "worksheet/two_factor_selection.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_fetch.h"
#include "worksheet/worksheet_host.h"

namespace korvane::analyses::anova {

namespace {

// The selection of the grouping mode that stands, asked again while the user switches it.
bool SelectLoop(const std::function<bool(bool byGroups)>& select) {
    worksheet::WorksheetState& state = worksheet::worksheetState();
    bool ok = false;
    do {
        state.GroupingModeSwitched = false;
        try {
            ok = select(worksheet::worksheetHost().UseGroupID());
        } catch (...) {
            ok = false;
        }
    } while (state.GroupingModeSwitched);
    return ok;
}

bool SelectGroupsOrColumns(bool byGroups) {
    if (byGroups) return worksheet::SelectGroupedData(2, 2, 200, 0, QString());
    return worksheet::FetchWorksheetData(2, 2, 200, QStringLiteral("Select DATA"), true);
}

// Treatments as columns and blocks as rows, of one length; by identifier, a data column with
// its treatment and block identifiers (every treatment as large as the first when asked).
bool SelectBlocks(bool byGroups, int32_t equalSizes) {
    if (byGroups) return worksheet::SelectTwoFactorData(2, 200, equalSizes, QString());
    return worksheet::CheckEqualColumns(0, 2, 2, 200, QStringLiteral("Select DATA"), true);
}

}  // namespace

void LaunchOneWayAnova(int32_t helpContext) {
    if (SelectLoop(SelectGroupsOrColumns))
        launch::LaunchAnalysisForm(kAnovaFormName, kOneWayMode, helpContext);
    worksheet::ReleaseAnalysisData();
}

void LaunchKruskalWallisTest(int32_t helpContext) {
    if (SelectLoop(SelectGroupsOrColumns))
        launch::LaunchAnalysisForm(kAnovaFormName, kKruskalMode, helpContext);
    // The rank test's front end restores the pointer and leaves the data to the next
    // selection, which frees them.
    shell::ClearBusyCursor();
}

void LaunchTwoWayAnova(int32_t helpContext) {
    if (SelectLoop([](bool byGroups) { return SelectBlocks(byGroups, -1); }))
        launch::LaunchAnalysisForm(kAnovaFormName, kTwoWayMode, helpContext);
    worksheet::ReleaseAnalysisData();
}

void LaunchFriedmanTest(int32_t helpContext) {
    if (SelectLoop([](bool byGroups) { return SelectBlocks(byGroups, 0); }))
        launch::LaunchAnalysisForm(kAnovaFormName, kFriedmanMode, helpContext);
    shell::ClearBusyCursor();
}

}  // namespace korvane::analyses::anova
