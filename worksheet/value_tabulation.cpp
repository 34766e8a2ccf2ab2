// The distinct values of each analysis data column, and the range of a count array.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/value_tabulation.h"

#include <unordered_map>

#include "platform/runtime/vb_conversions.h"
#include "worksheet/analysis_data.h"

namespace korvane::worksheet {

// Turns each loaded data column into its distinct values with counts and text labels, and
// separately finds the extremes of an integer array. Both routines leave element 0 as an unused
// placeholder, so a column holding 5, 7, 5 gives CategoryCount 2 and counts {0, 2, 1}.
void TabulateColumnValues() {
    AnalysisData& d = analysisData();
    for (int32_t i = 0; i <= d.Bounds.DataLastColumn && size_t(i) < d.ColumnRecords.size(); ++i) {
        ColumnRecord& rec = d.ColumnRecords[size_t(i)];
        std::vector<double> values{0};
        std::vector<int32_t> counts{0};
        // Exact equality of Doubles; the index only speeds up the search in list order.
        std::unordered_map<double, size_t> index;
        if (size_t(i) < d.DataMatrix.size()) {
            const std::vector<double>& column = d.DataMatrix[size_t(i)];
            for (int32_t r = 1; r <= rec.N && size_t(r) < column.size(); ++r) {
                const double v = column[size_t(r)];
                if (v == MissingValue) continue;
                // The size is read before the push, so it is the position a new value is about to
                // take; a repeated value gets its earlier position back.
                auto [it, added] = index.try_emplace(v, values.size());
                if (added) {
                    values.push_back(v);
                    counts.push_back(1);
                } else {
                    ++counts[it->second];
                }
            }
        }
        rec.CategoryCount = int32_t(values.size()) - 1;
        rec.CategoryCounts = std::move(counts);
        rec.CategoryLabels.assign(values.size(), QString());
        for (size_t k = 1; k < values.size(); ++k)
            rec.CategoryLabels[k] = platform::runtime::CStr(values[k]);
    }
}

void GetLongArrayRange(const std::vector<int32_t>& values, int32_t& smallest, int32_t& largest,
                       int32_t count) {
    smallest = 2147483647;
    largest = -2147483647;
    for (int32_t i = 1; i <= count && size_t(i) < values.size(); ++i) {
        // Both tests run for each element, because a lone element such as 4 must become both the
        // largest and the smallest.
        if (values[size_t(i)] > largest) largest = values[size_t(i)];
        if (values[size_t(i)] < smallest) smallest = values[size_t(i)];
    }
}

}  // namespace korvane::worksheet
