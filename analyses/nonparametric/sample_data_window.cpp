// sample_data_window.cpp: the nonparametric front ends' data access.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/nonparametric/sample_data_window.h"

#include "report/rtf_escape.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/grouped_selection.h"
#include "worksheet/selection_checks.h"

namespace korvane::analyses::nonparametric {

// Copies the worksheet's shared analysis data into plain vectors and text for the nonparametric
// front ends. A selection has to be made first, because the readers take whatever columns that
// shared data holds at the time of the call. Column numbers count from 0 but rows from 1, and a
// column number out of range yields an empty result instead of a failure.
std::vector<double> ColumnValues(int32_t column) {
    const worksheet::AnalysisData& d = worksheet::analysisData();
    std::vector<double> v;
    if (column < 0 || size_t(column) >= d.DataMatrix.size() ||
        size_t(column) >= d.ColumnRecords.size())
        return v;
    const std::vector<double>& c = d.DataMatrix[size_t(column)];
    const int32_t n = d.ColumnRecords[size_t(column)].N;
    for (int32_t r = 1; r <= n && size_t(r) < c.size(); ++r)
        if (c[size_t(r)] != worksheet::MissingValue) v.push_back(c[size_t(r)]);
    return v;
}

void CompletePairs(std::vector<double>& x, std::vector<double>& y) {
    const worksheet::AnalysisData& d = worksheet::analysisData();
    x.clear();
    y.clear();
    if (d.DataMatrix.size() < 2 || d.ColumnRecords.empty()) return;
    const int32_t m = d.ColumnRecords[0].N;
    const auto& a = d.DataMatrix[0];
    const auto& b = d.DataMatrix[1];
    // The row count comes from column 0 alone; the size checks keep the index inside both vectors.
    // With 5, missing, 7 against 4, 2, 6 the pairs kept are (5, 4) and (7, 6).
    for (int32_t r = 1; r <= m && size_t(r) < a.size() && size_t(r) < b.size(); ++r)
        if (a[size_t(r)] != worksheet::MissingValue && b[size_t(r)] != worksheet::MissingValue) {
            x.push_back(a[size_t(r)]);
            y.push_back(b[size_t(r)]);
        }
}

bool SelectCorrelationPair(bool byGroups) {
    if (byGroups) return worksheet::SelectGroupedData(2, 2, 2, 1, QString());
    return worksheet::CheckEqualColumns(0, 2, 2, 2,
                                        QStringLiteral("Select 2 Columns for correlation"), true);
}

QString ColumnTitle(int32_t column) {
    const auto& records = worksheet::analysisData().ColumnRecords;
    return column >= 0 && size_t(column) < records.size()
               ? report::RtfEscape(records[size_t(column)].Title)
               : QString();
}

int32_t SelectedColumns() { return worksheet::analysisData().Bounds.DataLastColumn + 1; }

ProgressCallback ShellProgress() {
    return [](double fraction) { return services::UpdateProgress(fraction); };
}

// Fixed notation without decimals keeps large counts whole: 1234567 stays 1234567, where Qt's
// default format would give 1.23457e+06.
QString CountText(double count) { return QString::number(count, 'f', 0); }

}  // namespace korvane::analyses::nonparametric
