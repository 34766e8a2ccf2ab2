// anova_launch_window.cpp: the front ends of the analysis-of-variance window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/anova/anova_launch_window.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "analyses/anova/anova_window.h"
#include "launch/calculator_launchers.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/vb_conversions.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/grouped_selection.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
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

constexpr int32_t kMostRepeats = 100;

enum class RepeatsRead { Done, Switched, Ended };

// The fetched columns of one repeat by worksheet row: entry r - 1 of a column is the cell r
// rows below the top of its selection (under any title). The fetch leaves the blank cells at
// either end of a column off; they come back here as missing repeats, so that a blank first or
// last cell does not shift or shorten its treatment. rows: down to the lowest number of any
// column.
struct RepeatColumns {
    int32_t rows = 0;
    int32_t selectedRows = 0;  // the fewest rows any column's selection holds
    std::vector<std::vector<double>> values;
};

RepeatColumns ReadRepeatColumns() {
    const worksheet::AnalysisData& d = worksheet::analysisData();
    const std::vector<worksheet::FetchedSpan>& spans = worksheet::LastFetchSpans();
    RepeatColumns out;
    const size_t count = std::min({d.ColumnRecords.size(), d.DataMatrix.size(), spans.size()});
    out.selectedRows = count > 0 ? spans[0].rowCount : 0;
    for (size_t k = 0; k < count; ++k) {
        const worksheet::ColumnRecord& rec = d.ColumnRecords[k];
        out.selectedRows = std::min(out.selectedRows, spans[k].rowCount);
        if (rec.N > 0) out.rows = std::max(out.rows, rec.FirstRow - spans[k].firstRow + rec.N);
    }
    out.values.assign(count, std::vector<double>(size_t(out.rows), worksheet::MissingValue));
    for (size_t k = 0; k < count; ++k) {
        const worksheet::ColumnRecord& rec = d.ColumnRecords[k];
        const int32_t offset = rec.FirstRow - spans[k].firstRow;
        for (int32_t i = 1; i <= rec.N && size_t(i) < d.DataMatrix[k].size(); ++i)
            out.values[k][size_t(offset + i - 1)] = d.DataMatrix[k][size_t(i)];
    }
    return out;
}

// One selection per repeat, each of the first one's subjects and treatments, into the
// replicate cube (row, treatment, repeat). A blank cell is a missing repeat, which leaves the
// analysis its cell's other repeats.
RepeatsRead ReadRepeats(int32_t n) {
    worksheet::AnalysisData& d = worksheet::analysisData();
    worksheet::WorksheetState& state = worksheet::worksheetState();
    int32_t R = 0, T = -1;
    QString title;
    worksheet::DataCube cube;
    for (int32_t i = 1; i <= n; ++i) {
        worksheet::CollapseSelectionToActiveCell();
        state.GroupingModeSwitched = false;
        if (!worksheet::FetchWorksheetData(
                2, 2, 200,
                QStringLiteral("Select subject (row) by treatment (column) data for repeat %1")
                    .arg(i),
                true)) {
            if (!state.GroupingModeSwitched) return RepeatsRead::Ended;
            state.GroupingModeSwitched = false;
            return RepeatsRead::Switched;
        }
        const RepeatColumns block = ReadRepeatColumns();
        if (i == 1) {
            R = block.rows;
            T = d.Bounds.DataLastColumn;
            cube.reset(R + 1, T + 1, n + 1, worksheet::MissingValue);
        } else if (block.rows > R || block.selectedRows < R || d.Bounds.DataLastColumn != T) {
            // A later repeat may end in blank cells within its selection, but it may not hold
            // more subjects than the first, nor be selected shorter.
            services::ClearBusyCursor();
            platform::dialogs::ShowCenteredMessage(
                QStringLiteral("You must have the same number of subjects and treatments for each "
                               "repeat, mark missing data with an asterisk if they are at the end "
                               "of a column"),
                platform::dialogs::kExclamation | platform::dialogs::kHelpButton,
                QStringLiteral("Two Way Replicate ANOVA"));
            --i;
            continue;
        }
        QStringList titles;
        for (int32_t t = 0; t <= T; ++t) {
            titles << (size_t(t) < d.ColumnRecords.size() ? d.ColumnRecords[size_t(t)].Title
                                                          : QString());
            for (int32_t r = 1; r <= R; ++r)
                cube.at(r, t, i) =
                    size_t(t) < block.values.size() && size_t(r) <= block.values[size_t(t)].size()
                        ? block.values[size_t(t)][size_t(r) - 1]
                        : worksheet::MissingValue;
        }
        title += QStringLiteral(" (") + titles.join(QStringLiteral(", ")) + u')';
    }
    d.GroupedDataCube = std::move(cube);
    worksheet::ColumnRecord header;
    header.N = n;
    header.Title = title;
    d.GroupedColumnRecords.assign(1, std::vector<worksheet::ColumnRecord>(1, header));
    // A treatment's columns may be titled differently in each repeat: it goes by its number.
    for (worksheet::ColumnRecord& rec : d.ColumnRecords) rec.Title.clear();
    d.Bounds.CellRowCount = R;
    d.Bounds.DataLastColumn = T;
    return RepeatsRead::Done;
}

// One selection of subgroup columns per group into the nested cube (group, subgroup, row).
RepeatsRead ReadNestedGroups(int32_t G) {
    worksheet::AnalysisData& d = worksheet::analysisData();
    worksheet::WorksheetState& state = worksheet::worksheetState();
    std::vector<std::vector<std::vector<double>>> cells(static_cast<size_t>(G));
    std::vector<std::vector<worksheet::ColumnRecord>> records(static_cast<size_t>(G));
    std::vector<worksheet::DataBoundsRecord> bounds(static_cast<size_t>(G));
    int32_t subgroups = 0, rows = 0;
    for (int32_t i = 0; i < G; ++i) {
        worksheet::CollapseSelectionToActiveCell();
        state.GroupingModeSwitched = false;
        if (!worksheet::FetchWorksheetData(
                2, 1, 90, QStringLiteral("Select subgroups for group %1").arg(i + 1), true)) {
            if (!state.GroupingModeSwitched) return RepeatsRead::Ended;
            state.GroupingModeSwitched = false;
            return RepeatsRead::Switched;
        }
        bounds[size_t(i)] = d.Bounds;
        subgroups = std::max(subgroups, d.Bounds.DataLastColumn + 1);
        rows = std::max(rows, d.Bounds.DataMaxRows);
        for (int32_t s = 0; s <= d.Bounds.DataLastColumn; ++s) {
            records[size_t(i)].push_back(size_t(s) < d.ColumnRecords.size()
                                             ? d.ColumnRecords[size_t(s)]
                                             : worksheet::ColumnRecord{});
            std::vector<double> column;
            for (int32_t r = 1; r <= d.Bounds.DataMaxRows; ++r)
                column.push_back(size_t(s) < d.DataMatrix.size() &&
                                         size_t(r) < d.DataMatrix[size_t(s)].size()
                                     ? d.DataMatrix[size_t(s)][size_t(r)]
                                     : worksheet::MissingValue);
            cells[size_t(i)].push_back(std::move(column));
        }
    }
    worksheet::DataCube cube;
    cube.reset(G, subgroups, rows + 1, worksheet::MissingValue);
    for (int32_t g = 0; g < G; ++g) {
        records[size_t(g)].resize(size_t(subgroups));
        for (size_t s = 0; s < cells[size_t(g)].size(); ++s)
            for (size_t r = 0; r < cells[size_t(g)][s].size(); ++r)
                cube.at(g, int32_t(s), int32_t(r) + 1) = cells[size_t(g)][s][r];
    }
    d.GroupedDataCube = std::move(cube);
    d.GroupedColumnRecords = std::move(records);
    d.GroupDataBounds = std::move(bounds);
    d.Bounds.DataLastColumn = G - 1;
    return RepeatsRead::Done;
}

// A whole count typed at the prompt; 0 on Cancel.
double AskCount(const QString& prompt, const QString& initial, const QString& title) {
    const QString answer = platform::dialogs::AskValue(prompt, initial, title);
    return answer == platform::dialogs::kCancelAnswer
               ? 0
               : std::nearbyint(platform::runtime::Val(answer));
}

// By identifier, the nested selection; by columns, what byCount reads after asking how many
// (nothing when the count is refused). Asked again while the user switches the grouping mode.
bool SelectNestedOrCounted(int32_t most, const QString& idPrompt, int32_t idLevel,
                           const std::function<std::optional<RepeatsRead>()>& byCount) {
    worksheet::WorksheetState& state = worksheet::worksheetState();
    bool ready = false;
    for (;;) {
        state.GroupingModeSwitched = false;
        if (worksheet::worksheetHost().UseGroupID()) {
            int32_t equal = 0;
            QString prompt = idPrompt;
            ready = worksheet::SelectNestedGroupData(2, most, equal, prompt, idLevel);
            if (state.GroupingModeSwitched) continue;
            break;
        }
        const std::optional<RepeatsRead> read = byCount();
        if (!read) break;
        if (*read == RepeatsRead::Switched) continue;
        ready = *read == RepeatsRead::Done;
        break;
    }
    return ready;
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
    services::ClearBusyCursor();
}

void LaunchTwoWayAnova(int32_t helpContext) {
    if (SelectLoop([](bool byGroups) { return SelectBlocks(byGroups, -1); }))
        launch::LaunchAnalysisForm(kAnovaFormName, kTwoWayMode, helpContext);
    worksheet::ReleaseAnalysisData();
}

void LaunchFriedmanTest(int32_t helpContext) {
    if (SelectLoop([](bool byGroups) { return SelectBlocks(byGroups, 0); }))
        launch::LaunchAnalysisForm(kAnovaFormName, kFriedmanMode, helpContext);
    services::ClearBusyCursor();
}

void LaunchReplicateTwoWayAnova(int32_t helpContext) {
    const QString title = QStringLiteral("Two way ANOVA with repeated observations");
    const bool ready = SelectNestedOrCounted(
        kMostRepeats, QStringLiteral("Select SUB-GROUP (REPEAT) identifier"), 2,
        [&title]() -> std::optional<RepeatsRead> {
            const double n =
                AskCount(QStringLiteral("Number of repeats"), QStringLiteral("2"), title);
            if (n < 2) return std::nullopt;
            if (n > kMostRepeats) {
                // The repeats are held in memory whole: a count this large is a typing slip.
                platform::dialogs::ShowCenteredMessage(
                    QStringLiteral("The number of repeats must not be more than 100."),
                    platform::dialogs::kExclamation, title);
                return std::nullopt;
            }
            return ReadRepeats(int32_t(n));
        });
    if (ready) launch::LaunchAnalysisForm(kAnovaFormName, kReplicateMode, helpContext);
    worksheet::ReleaseAnalysisData();
}

void LaunchNestedAnova(int32_t helpContext) {
    const bool ready = SelectNestedOrCounted(10, QString(), 1, []() -> std::optional<RepeatsRead> {
        const double g = AskCount(QStringLiteral("Number of groups"), QStringLiteral("1"),
                                  QStringLiteral("Two way hierarchical ANOVA (nested)"));
        if (g < 2 || g > 9) return std::nullopt;
        return ReadNestedGroups(int32_t(g));
    });
    if (ready) launch::LaunchAnalysisForm(kAnovaFormName, kNestedMode, helpContext);
    worksheet::ReleaseAnalysisData();
}

}  // namespace korvane::analyses::anova
