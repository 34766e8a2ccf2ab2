// The analysis data and the routines that end an analysis or scan its data.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/analysis_data.h"

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/dialogs/dialog_context.h"

namespace korvane::worksheet {

AnalysisData& analysisData() {
    static AnalysisData data;
    return data;
}

void ReleaseAnalysisData() {
    platform::dialogs::ClearBusyCursor();
    AnalysisData& d = analysisData();
    std::vector<std::vector<double>>().swap(d.DataMatrix);
    d.GroupedDataCube = DataCube{};
    pendingAnalysisFault().Clear();
#if defined(__GLIBC__)
    // What the analysis freed goes back to the system: glibc keeps freed pieces amid its heap,
    // and a fit of a million rows leaves a hundred megabytes of them.
    malloc_trim(0);
#endif
}

namespace {

void Scan(const std::vector<double>& values, size_t from, size_t to, double& lo, double& hi) {
    // The extremes kept without branches: which values of random data set a new one cannot be
    // foreseen.
    double least = lo, greatest = hi;
    for (size_t i = from; i <= to && i < values.size(); ++i) {
        const double v = values[i];
        if (v == MissingValue) continue;
        least = v < least ? v : least;
        greatest = v > greatest ? v : greatest;
    }
    lo = least;
    hi = greatest;
}

int32_t RowsOf(int32_t column) {
    const AnalysisData& d = analysisData();
    return column >= 0 && size_t(column) < d.ColumnRecords.size()
               ? d.ColumnRecords[size_t(column)].N
               : 0;
}

}  // namespace

void GetDataMatrixRange(double& outMin, double& outMax) {
    outMin = MissingValue;
    outMax = -MissingValue;
    const AnalysisData& d = analysisData();
    for (int32_t c = 0; c <= d.Bounds.DataLastColumn && size_t(c) < d.DataMatrix.size(); ++c)
        Scan(d.DataMatrix[size_t(c)], 1, size_t(std::max(RowsOf(c), 0)), outMin, outMax);
}

void GetArrayRange(const std::vector<double>& vector, double& outMin, double& outMax) {
    outMin = MissingValue;
    outMax = -MissingValue;
    if (vector.size() > 1) Scan(vector, 1, vector.size() - 1, outMin, outMax);
}

void GetColumnRange(int32_t column, double& outMin, double& outMax) {
    outMin = MissingValue;
    outMax = -MissingValue;
    const AnalysisData& d = analysisData();
    if (column < 0 || size_t(column) >= d.DataMatrix.size()) return;
    Scan(d.DataMatrix[size_t(column)], 1, size_t(std::max(RowsOf(column), 0)), outMin, outMax);
}

void SortDataColumns(double& outMin, double& outMax) {
    outMin = MissingValue;
    outMax = -MissingValue;
    AnalysisData& d = analysisData();
    for (int32_t c = 0; c <= d.Bounds.DataLastColumn && size_t(c) < d.DataMatrix.size(); ++c) {
        std::vector<double>& col = d.DataMatrix[size_t(c)];
        const size_t n = std::min(size_t(std::max(RowsOf(c), 0)), col.empty() ? 0 : col.size() - 1);
        if (n == 0) continue;
        std::sort(col.begin() + 1, col.begin() + 1 + ptrdiff_t(n));
        if (col[1] < outMin) outMin = col[1];
        if (col[n] > outMax) outMax = col[n];
    }
}

platform::runtime::PendingFault& pendingAnalysisFault() {
    static platform::runtime::PendingFault fault;
    return fault;
}

}  // namespace korvane::worksheet
