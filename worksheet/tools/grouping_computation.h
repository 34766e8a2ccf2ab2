// grouping_computation.h: stacking columns into a group identifier and a data column, and
// splitting data columns by the groups of an identifier column; the titles of the one are
// read back by the other (data title "~" group title "=" group value).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <vector>

namespace korvane::worksheet::tools {

struct StackedColumns {
    QString idTitle;             // "Group ID", or the group title of split titles
    QString dataTitle;           // "Data", or the data title of split titles
    std::vector<QString> ids;    // one per stacked row
    std::vector<double> values;  // from index 1, MissingValue for a missing cell
};

// values[k] holds column k from index 1.
StackedColumns StackColumns(const std::vector<QString>& titles,
                            const std::vector<std::vector<double>>& values);

struct SplitColumn {
    QString title;
    std::vector<double> values;  // from index 1
};

// labels: the groups in order; codes[r] (r from 1) the group number (1..G) of row r, or
// MissingValue, which belongs to the group whose label is "* (missing)"; data[j][r] the
// value of data column j in the same worksheet row. The columns follow group by group, the
// data columns in order within each.
std::vector<SplitColumn> SplitByGroup(const QString& idTitle, const std::vector<QString>& labels,
                                      const std::vector<double>& codes,
                                      const std::vector<QString>& dataTitles,
                                      const std::vector<std::vector<double>>& data);

// One category of a categorical column: its label and its number in the fetch.
struct CategoryEntry {
    QString label;
    int32_t code = 0;
};

// The categories that occur in codes (from index 1; MissingValue or missingCode for a missing
// row), sorted by label: two numeric labels as numbers, any other pair as text without regard
// to case, equal ones in order of first occurrence. labels are indexed by code.
std::vector<CategoryEntry> SortedCategories(const std::vector<double>& codes,
                                            const std::vector<QString>& labels,
                                            int32_t missingCode);

// The label of the largest count (counts indexed by code), the first among equals, the
// missing category left out.
QString MostPrevalentLabel(const std::vector<int32_t>& counts, const std::vector<QString>& labels,
                           int32_t missingCode);

// One indicator column per category but the dropped one (-1 drops none): 1 in the rows of
// its category, 0 in the others, kEmptyResult in a missing row.
std::vector<std::vector<double>> DummyColumns(const std::vector<double>& codes,
                                              const std::vector<CategoryEntry>& categories,
                                              int32_t dropped, int32_t missingCode);

}  // namespace korvane::worksheet::tools
