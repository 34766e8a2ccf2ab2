// column_summaries_window.cpp: column summaries over the analysis data.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/column_summaries_window.h"

#include <algorithm>
#include <limits>

#include "analyses/describe/column_summaries_computation.h"
#include "report/rtf_escape.h"
#include "worksheet/analysis_data.h"

namespace korvane::analyses::describe {

namespace {

// A column with no data or record has no summary.
constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// Summarises each column of the shared analysis data into six parallel arrays, all indexed by
// column number. SummariseValues does the arithmetic, and this loop only guards the bounds and
// spreads its result. Arrays already longer than needed keep their length and their extra entries.
void SummariseColumn(std::vector<double>& means, std::vector<double>& correctedSS,
                     std::vector<double>& variances, std::vector<double>& sds,
                     std::vector<double>& ses, std::vector<int32_t>& counts) {
    const worksheet::AnalysisData& data = worksheet::analysisData();
    const int32_t lastColumn = data.Bounds.DataLastColumn;
    // A last column of -1 gives size 0, and the loop below then does nothing.
    const size_t size = size_t(std::max(lastColumn + 1, 0));
    for (auto* v : {&means, &correctedSS, &variances, &sds, &ses})
        if (v->size() < size) v->resize(size);
    if (counts.size() < size) counts.resize(size);
    for (int32_t c = 0; c <= lastColumn; ++c) {
        ColumnSummary s;
        // A column lacking either its data or its record gets NaN entries and a count of 0, so no
        // stale value survives from an earlier call.
        if (size_t(c) < data.DataMatrix.size() && size_t(c) < data.ColumnRecords.size())
            s = SummariseValues(data.DataMatrix[size_t(c)], data.ColumnRecords[size_t(c)].N);
        else
            s.mean = s.correctedSS = s.variance = s.sd = s.se = kUndefined;
        means[size_t(c)] = s.mean;
        correctedSS[size_t(c)] = s.correctedSS;
        variances[size_t(c)] = s.variance;
        sds[size_t(c)] = s.sd;
        ses[size_t(c)] = s.se;
        counts[size_t(c)] = s.count;
    }
}

// A reference into the shared data, not a copy; at() throws when there is no column.
const std::vector<double>& FirstColumn() { return worksheet::analysisData().DataMatrix.at(0); }

// Missing cells are included in this number, so it can exceed the count SummariseColumn gives.
int32_t FirstColumnRows() { return worksheet::analysisData().ColumnRecords.at(0).N; }

QString ColumnTitle(std::size_t k) {
    return report::RtfEscape(worksheet::analysisData().ColumnRecords.at(k).Title);
}

}  // namespace korvane::analyses::describe
