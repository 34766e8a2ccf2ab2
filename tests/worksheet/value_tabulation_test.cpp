// The distinct values of data columns as categories, and the range of a count array.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/value_tabulation.h"

#include <gtest/gtest.h>

#include "worksheet/analysis_data.h"

using namespace korvane::worksheet;

// Puts hand-built columns into the shared analysis data, runs TabulateColumnValues once over all
// of them and checks the categories written to each column's record. Labels and counts are
// numbered from 1, with an empty slot 0. The second test takes the smallest and largest entry of
// such a count array.
TEST(ValueTabulation, DistinctValuesPerColumn) {
    constexpr double M = MissingValue;
    struct Case {
        const char* name;
        std::vector<double> rows;  // rows 1..N
        std::vector<QString> labels;
        std::vector<int32_t> counts;
    };
    // Both are labelled "0.3", yet they must stay two categories, because values are compared
    // exactly and not by label.
    const double a = 0.1 + 0.2, b = 0.3;  // differ in the last bit
    const Case cases[] = {
        {"first appearance order", {3, 1, 3, 3, 2}, {"3", "1", "2"}, {3, 1, 1}},
        {"missing skipped", {M, 5, 5}, {"5"}, {2}},
        {"exact equality", {a, b}, {"0.3", "0.3"}, {1, 1}},
        {"decimals and signs", {2.5, -0.25, 2.5}, {"2.5", "-0.25"}, {2, 1}},
        {"all missing", {M, M}, {}, {}},
        {"empty", {}, {}, {}},
    };
    AnalysisData& d = analysisData();
    d.DataMatrix.clear();
    d.ColumnRecords.clear();
    for (const Case& c : cases) {
        // Slot 0 is a filler, since the rows count from 1.
        std::vector<double> column{0};
        column.insert(column.end(), c.rows.begin(), c.rows.end());
        column.push_back(42);  // below N: not looked at
        d.DataMatrix.push_back(column);
        ColumnRecord rec;
        rec.N = int32_t(c.rows.size());
        rec.CategoryCount = 9;  // earlier contents are replaced
        d.ColumnRecords.push_back(rec);
    }
    d.Bounds.DataLastColumn = int32_t(std::size(cases)) - 1;
    TabulateColumnValues();
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const ColumnRecord& rec = d.ColumnRecords[k];
        ASSERT_EQ(rec.CategoryCount, int32_t(c.labels.size()));
        ASSERT_EQ(rec.CategoryLabels.size(), c.labels.size() + 1);
        ASSERT_EQ(rec.CategoryCounts.size(), c.counts.size() + 1);
        EXPECT_TRUE(rec.CategoryLabels[0].isEmpty());
        EXPECT_EQ(rec.CategoryCounts[0], 0);
        for (size_t i = 0; i < c.labels.size(); ++i) {
            EXPECT_EQ(rec.CategoryLabels[i + 1], c.labels[i]);
            EXPECT_EQ(rec.CategoryCounts[i + 1], c.counts[i]);
        }
    }
}

TEST(ValueTabulation, LongArrayRange) {
    int32_t lo = 0, hi = 0;
    // Slot 0 is left out, or the lowest value would be 0 and not 2. The last argument is the last
    // index read.
    GetLongArrayRange({0, 4, 9, 2}, lo, hi, 3);
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 9);
    // With no entries to read, both bounds keep their starting values, so the low one ends up
    // above the high one.
    GetLongArrayRange({0, 4, 9, 2}, lo, hi, 0);
    EXPECT_EQ(lo, 2147483647);
    EXPECT_EQ(hi, -2147483647);
}
