// X-Y selections by identifier: series with replicate Y columns, and one Y and X per group.
// Both leave the data limits of the axis record for the plot that follows.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "worksheet/analysis_data.h"

namespace korvane::worksheet {

// Series s = 1..seriesCount, row i = 1..N of the series, replicate k = 1..replicateCount;
// index 0 of every dimension is unused and unfilled cells hold 0.
struct SeriesXYData {
    std::vector<std::vector<double>> x;               // [series][row]
    std::vector<std::vector<std::vector<double>>> y;  // [series][row][replicate]
    int32_t seriesCount = 0;
    int32_t largestSeriesSize = 0;
    int32_t replicateCount = 0;
    std::vector<ColumnRecord> series;  // 0..seriesCount, element 0 unused
    QString xTitle;
};

bool SelectSeriesXYData(SeriesXYData& out);

// Group g = 1..groupCount at index g-1, row i = 1..N; unfilled cells hold MissingValue.
struct GroupedXYData {
    std::vector<std::vector<double>> x;  // [group][row]
    std::vector<std::vector<double>> y;
    QString xTitle;
    QString yTitle;
    int32_t groupCount = 0;
    std::vector<ColumnRecord> groups;  // 0..groupCount-1
};

// Empty prompts give the default data prompts.
bool SelectGroupedXYData(int32_t maxGroups, const QString& yPrompt, const QString& xPrompt,
                         GroupedXYData& out);

}  // namespace korvane::worksheet
