// frequency_analysis_computation.h: the frequency table of one column's categories: each
// distinct value with its count, percentage, cumulative count and cumulative percentage.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::worksheet {
struct ColumnRecord;
}

namespace korvane::analyses::describe {

// The data selection's label of empty cells; listed, but left out of the percentages.
inline const QString kMissingCategoryLabel = QStringLiteral("* (missing)");

struct FrequencyRow {
    QString label;
    int32_t count = 0;
    bool missing = false;    // the "* (missing)" category: no percentages
    double percent = 0;      // count x 100 / valid total
    int32_t cumulative = 0;  // running count of the non-missing rows so far
    double cumulativePercent = 0;
};

struct FrequencyTable {
    QString title;
    int32_t n = 0;                   // the cells read, empty ones included
    int32_t validTotal = 0;          // the counts of every category but "* (missing)"
    std::vector<FrequencyRow> rows;  // in ascending order of label
};

// True when label a belongs after label b: two numeric labels compare as numbers, any other
// pair as text without regard to letter case.
bool FrequencyLabelAfter(const QString& a, const QString& b);

// Sorts by repeated passes that swap neighbours out of order, so equal labels keep their
// order.
void SortFrequencyRows(std::vector<FrequencyRow>& rows);

// The table of categories 1..CategoryCount of a record.
FrequencyTable ComputeFrequencyTable(const worksheet::ColumnRecord& record);

}  // namespace korvane::analyses::describe
