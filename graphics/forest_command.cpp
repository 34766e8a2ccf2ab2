// forest_command.cpp: the forest command.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/forest_command.h"

#include <cmath>
#include <vector>

#include "graphics/forest_plot.h"
#include "graphics/graph_command_frame.h"
#include "graphics/graph_host.h"
#include "platform/dialogs/input_box.h"
#include "platform/grid/grid_types.h"
#include "platform/grid/workbook.h"
#include "platform/runtime/missing_value.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_fetch.h"
#include "worksheet/worksheet_form.h"

namespace korvane::graphics {

namespace {

using platform::runtime::MissingValue;

const QString kTitle = QStringLiteral("Forest Plot");
// Rows kept in place, a missing cell as MissingValue: every column lines up with the
// estimates' rows.
constexpr int32_t kRowsInPlace = 2;

std::vector<double> Column(int32_t n) {
    const worksheet::AnalysisData& d = worksheet::analysisData();
    std::vector<double> out(size_t(std::max(n, 0)), MissingValue);
    if (d.DataMatrix.empty()) return out;
    const std::vector<double>& c = d.DataMatrix[0];
    for (int32_t r = 1; r <= n && size_t(r) < c.size(); ++r) out[size_t(r - 1)] = c[size_t(r)];
    return out;
}

// The fetched column row for row beside the estimates: the n selected rows below any title,
// a blank cell missing wherever it stands. The fetch leaves blank cells at either end of a
// column off, so a blank first or last row is put back here. False when the column's values
// do not fit in n rows.
bool ColumnInPlace(int32_t n, std::vector<double>& out) {
    const worksheet::AnalysisData& d = worksheet::analysisData();
    const std::vector<worksheet::FetchedSpan>& spans = worksheet::LastFetchSpans();
    if (n < 1 || d.ColumnRecords.empty() || d.DataMatrix.empty() || spans.empty()) return false;
    const worksheet::ColumnRecord& rec = d.ColumnRecords[0];
    const worksheet::FetchedSpan& span = spans[0];
    if (rec.N < 1 || span.rowCount < n || rec.FirstRow < span.firstRow ||
        rec.FirstRow + rec.N > span.firstRow + n)
        return false;
    out.assign(size_t(n), MissingValue);
    const std::vector<double>& c = d.DataMatrix[0];
    for (int32_t i = 1; i <= rec.N && size_t(i) < c.size(); ++i)
        out[size_t(rec.FirstRow - span.firstRow + i - 1)] = c[size_t(i)];
    return true;
}

// The next column of n rows; false when the selection was cancelled.
bool FetchColumn(int32_t n, const QString& prompt, std::vector<double>& out) {
    for (;;) {
        worksheet::CollapseSelectionToActiveCell();
        if (!worksheet::FetchWorksheetData(kRowsInPlace, 1, 1, prompt, false)) return false;
        if (ColumnInPlace(n, out)) return true;
        worksheet::ShowColumnLengthError(n, kRowsInPlace);
    }
}

// The title and first worksheet row of the column just fetched.
ForestPlotArgs::Source FetchedSource() {
    const worksheet::AnalysisData& d = worksheet::analysisData();
    if (d.ColumnRecords.empty()) return {};
    return {d.ColumnRecords[0].Title, d.ColumnRecords[0].FirstRow};
}

QString DefaultLabel(int32_t row) { return QStringLiteral("stratum ") + QString::number(row); }

// The label column: its filled part (blank cells at its end left off) must hold the n rows,
// or a heading and the n rows.
QStringList Labels(int32_t n) {
    QStringList labels;
    for (int32_t i = 1; i <= n; ++i) labels << DefaultLabel(i);
    worksheet::CollapseSelectionToActiveCell();
    std::vector<int32_t> columns, firstRows, rowCounts;
    int32_t count = 0, maxRows = 0;
    if (!worksheet::SelectDataDialog(columns, firstRows, rowCounts, count, maxRows, 1, 1,
                                     QStringLiteral("Select stratum LABELS [cancel for default]"),
                                     false))
        return labels;
    worksheet::WorksheetForm* form = worksheet::workbookTable().currentWorkbook();
    if (!form || columns.empty() || firstRows.empty() || rowCounts.empty()) return labels;
    const platform::grid::Workbook& book = form->book();
    const int32_t column = columns[0], first = firstRows[0];
    int32_t last = first + rowCounts[0] - 1;
    while (last >= first && book.cellType(last, column) == platform::grid::kTypeEmpty) --last;
    const int32_t m = last - first + 1;
    int32_t from = 0;
    if (m == n + 1)
        from = first + 1;
    else if (m == n)
        from = first;
    else
        return labels;
    for (int32_t i = 0; i < n; ++i) {
        const QString text = book.formattedText(from + i, column).trimmed();
        if (!text.isEmpty()) labels[i] = text.left(50);
    }
    return labels;
}

}  // namespace

bool PlotForestFromWorksheet() {
    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::FetchWorksheetData(kRowsInPlace, 1, 1,
                                       QStringLiteral("Select SUMMARY STATISTIC (e.g. odds ratio)"),
                                       false))
        return false;
    const worksheet::AnalysisData& d = worksheet::analysisData();
    const int32_t n = d.ColumnRecords.empty() ? 0 : d.ColumnRecords[0].N;
    ForestPlotArgs a;
    a.estimates = Column(n);
    a.sources.push_back(FetchedSource());
    if (!FetchColumn(n, QStringLiteral("Select LOWER confidence limit"), a.lowerLimits))
        return false;
    a.sources.push_back(FetchedSource());
    if (!FetchColumn(n, QStringLiteral("Select UPPER confidence limit"), a.upperLimits))
        return false;
    a.sources.push_back(FetchedSource());
    if (!FetchColumn(n, QStringLiteral("Select GROUP SIZE/WEIGHT (cancel for none)"), a.weights))
        a.weights.assign(size_t(n), 10);
    a.pooling.assign(size_t(n), 0);
    std::vector<double> pooling;
    if (FetchColumn(n, QStringLiteral("Select POOLING INDICATOR (cancel for none)"), pooling)) {
        for (int32_t i = 0; i < n; ++i) {
            const double v = pooling[size_t(i)];
            if (v == MissingValue) continue;
            // Whole numbers as the conversion rounds them: halves to the even neighbour.
            const double whole = std::nearbyint(v);
            if (whole != 0 && whole != 1 && whole != -1) {
                CurrentGraphHost().ClearBusyCursor();
                CurrentGraphHost().ShowCenteredMessage(
                    QStringLiteral("Pooling indicator must be 0 (not pooled), 1 (subgroup) or -1 "
                                   "(pooled) only."),
                    48 + 16384, kTitle);
                worksheet::ReleaseAnalysisData();
                return false;
            }
            a.pooling[size_t(i)] = int32_t(whole);
        }
    }
    a.labels = Labels(n);
    a.title = platform::dialogs::AskValue(
        QStringLiteral("Forest plot title"),
        QStringLiteral("Forest (meta-analysis) plot from ") + ActiveWorkbookCaption(), kTitle);
    if (IsCancelAnswer(a.title)) return false;
    a.axisLabel = QStringLiteral("odds ratio");
    return DrawForestPlot(a);
}

}  // namespace korvane::graphics
