// pairwise_window.cpp: the Pairwise items.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/pairwise_window.h"

#include "launch/confidence_options.h"
#include "numeric/tail_areas.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_step.h"
#include "worksheet/tools/pairwise_computation.h"
#include "worksheet/tools/tool_road.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::worksheet::tools {

namespace {

namespace dlg = platform::dialogs;
using platform::runtime::MissingValue;

// Drives the three pairwise calculations: it fetches Y and, except for means, X, drops missing
// values, checks the size of the result before computing it, and writes a title with the values
// below it in a chosen column. Vectors passed to the calculations hold a filler at index 0 and
// data from index 1, so their counts are size minus one. Slopes have an optional further step,
// which rewrites the title with the median slope and its interval. Once fetching has begun, each
// exit calls ReleaseAnalysisData.
const QString kCaption = QStringLiteral("Pairwise");
// For slopes this admits 358 points (63903 pairs) and refuses 359 (64261 pairs).
constexpr int64_t kMaxResults = 64000;

// Closes the gaps within one column, so positions no longer match sheet rows. That suits
// differences and means, which combine values regardless of row, but not slopes.
std::vector<double> Packed(const std::vector<double>& v) {
    std::vector<double> out{0.0};
    for (size_t i = 1; i < v.size(); ++i)
        if (v[i] != MissingValue) out.push_back(v[i]);
    return out;
}

// The busy cursor is cleared first, so that it does not stay on while the message waits for an
// answer.
void Refuse(const QString& text, int32_t style) {
    services::ClearBusyCursor();
    dlg::ShowCenteredMessage(QStringLiteral("Error: ") + text, style, kCaption);
}

QString Limit(double v) {
    return v == MissingValue ? QStringLiteral("*") : report::FormatStatDefault(v);
}

}  // namespace

void RunPairwiseColumns(int16_t mode) {
    if (mode < 1 || mode > 3) return;
    services::SetBusyCursor();
    CollapseSelectionToActiveCell();
    FetchedColumn y, x;
    if (!FetchColumn(QStringLiteral("Select Y"), y)) return ReleaseAnalysisData();
    if (mode != 2) {
        CollapseSelectionToActiveCell();
        if (!FetchColumn(QStringLiteral("Select X"), x)) return ReleaseAnalysisData();
        // Only the lengths must agree; the two columns may start at different rows, which the
        // pairing below allows for.
        if (mode == 3 && x.rows() != y.rows()) {
            Refuse(QStringLiteral("unequal number of observations in X and Y."),
                   dlg::kExclamation | dlg::kHelpButton);
            return ReleaseAnalysisData();
        }
    }
    std::vector<double> px, py;
    if (mode == 3) {
        // Points are paired by worksheet row.
        px.push_back(0);
        py.push_back(0);
        for (int32_t i = 1; i <= x.rows(); ++i) {
            // Turns position i in X into a sheet row and that into a position in Y. With X from
            // row 3 and Y from row 5, i = 3 is row 5 and gives j = 1, while i = 1 gives j = -1 and
            // is skipped.
            const int32_t j = x.firstRow + i - 1 - y.firstRow + 1;
            if (j < 1 || j > y.rows()) continue;
            // One missing coordinate drops the whole point, so px and py stay the same length and
            // stay paired.
            if (x.values[size_t(i)] == MissingValue || y.values[size_t(j)] == MissingValue)
                continue;
            px.push_back(x.values[size_t(i)]);
            py.push_back(y.values[size_t(j)]);
        }
    } else {
        px = Packed(x.values);
        py = Packed(y.values);
    }
    // Counting first avoids building a huge vector only to refuse it. In mode 2 X was never
    // fetched, and PairwiseCount ignores its length. For slopes the count is an upper bound, as
    // pairs with equal x yield none.
    const int64_t count = PairwiseCount(mode, int64_t(px.size()) - 1, int64_t(py.size()) - 1);
    if (count > kMaxResults) {
        Refuse(QStringLiteral("too many data."), dlg::kExclamation);
        return ReleaseAnalysisData();
    }
    QString title =
        mode == 1
            ? QStringLiteral("Differences (") + x.title + QStringLiteral(" - ") + y.title + u')'
        : mode == 2 ? QStringLiteral("Means within ") + y.title
                    : QStringLiteral("Slopes(") + x.title + QStringLiteral(", ") + y.title + u')';
    const std::vector<double> results = mode == 1   ? PairwiseDifferences(px, py)
                                        : mode == 2 ? PairwiseMeans(py)
                                                    : PairwiseSlopes(px, py);
    ResultTarget target;
    // The narrowing to 32 bits loses nothing, since count was held to kMaxResults above.
    if (!ChooseResultTarget(1, int32_t(count), target)) return ReleaseAnalysisData();
    WorksheetForm* form = workbookTable().currentWorkbook();
    if (form == nullptr) return ReleaseAnalysisData();
    platform::grid::Workbook& book = form->book();
    const int32_t column = target.offset + 1;
    services::SetBusyCursor();
    // The plain title is written now, so the column is complete even if the median step below is
    // declined or fails.
    book.setText(1, column, title);
    WriteColumnValues(book, column, 2, results);
    if (mode == 3) {
        services::ClearBusyCursor();
        if (dlg::ShowCenteredMessage(
                QStringLiteral("Calculate median slope with confidence interval?"),
                dlg::kYesNo | dlg::kQuestion | dlg::kHelpButton, kCaption) == dlg::kResultYes) {
            // Cancel at the level ends the median step; the title stays plain.
            if (const std::optional<double> level = launch::AskConfidenceLevel()) {
                // Half of what lies outside the level goes to each tail: a level of 0.95 gives
                // 0.025.
                double alpha = (1 - *level) / 2;
                if (alpha < 0 || alpha > 1) alpha = 0.025;
                double p = 0;
                int32_t s = 0, fault = 0;
                numeric::KendallCriticalTau(alpha, p, s, int32_t(px.size()) - 1, fault);
                // A size below 2 means that only the filler is there, as when all x values are
                // equal.
                if (fault != 0 || results.size() < 2) {
                    dlg::ShowCenteredMessage(
                        QStringLiteral("The critical value of Kendall's score cannot be found for "
                                       "so few points."),
                        dlg::kExclamation, kCaption);
                } else {
                    // MedianWithInterval takes its vector by value and sorts that copy; the slopes
                    // already on the sheet keep their order by pairs.
                    MedianSlope m = MedianWithInterval(results, s);
                    // An interval with one end out of reach is no interval: both ends are
                    // marked, and the user is told why.
                    const bool reached = m.lower != MissingValue && m.upper != MissingValue;
                    // With 10 slopes, s = 8 gives ranks 1 and 10, both within reach. With s = 10
                    // they become 0 and 11, so both limits are shown as *, while the median is
                    // still reported.
                    if (!reached) m.lower = m.upper = MissingValue;
                    title += QStringLiteral(" [Median slope (") +
                             report::FormatStat(100 * *level, 2) + QStringLiteral("% CI)= ") +
                             report::FormatStatDefault(m.median) + QStringLiteral(" (") +
                             Limit(m.lower) + QStringLiteral(" to ") + Limit(m.upper) +
                             QStringLiteral(")]");
                    // Replaces the plain title in row 1; the values below it are not touched.
                    book.setText(1, column, title);
                    if (!reached)
                        dlg::ShowCenteredMessage(
                            QStringLiteral("There are too few slopes for the confidence "
                                           "interval at this level: its limits are shown as *."),
                            dlg::kExclamation, kCaption);
                }
            }
        }
    }
    if (WindowRecord* record = form->record()) record->Changed = true;
    book.fitColumnWidths(platform::grid::CellRange{1, column, platform::grid::kMaxRows, column});
    book.setSelection(1, column, int32_t(std::min<int64_t>(count + 1, platform::grid::kMaxRows)),
                      column);
    ReleaseAnalysisData();
}

}  // namespace korvane::worksheet::tools
