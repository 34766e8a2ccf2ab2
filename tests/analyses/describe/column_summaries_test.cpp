// column_summaries_test.cpp: column and vector summaries: missing cells, unequal lengths,
// constant columns, the overflow guard and the two-pass corrected sum of squares.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analyses/describe/column_summaries_computation.h"
#include "analyses/describe/column_summaries_window.h"
#include "tests/support/expect_near.h"
#include "tests/support/test_values.h"
#include "worksheet/analysis_data.h"

namespace korvane::analyses::describe {
namespace {

using korvane::testing::ExpectRelativelyNear;

using korvane::testing::kEps;
using korvane::testing::M;

// Row 0 unused, as in the analysis data.
std::vector<double> Rows(std::vector<double> values) {
    values.insert(values.begin(), 0.0);
    return values;
}

TEST(ColumnSummaries, ValuesAgainstR) {
    struct Case {
        const char* name;
        std::vector<double> rows;
        int32_t count;
        double mean, correctedSS, variance;
    };
    // R 4.2: x <- c(...); mean(x); sum((x - mean(x))^2); var(x)
    const Case cases[] = {
        // 10 rows, 3 missing: x <- c(4.2, 5.1, 3.9, 6.0, 5.5, 4.8, 5.2)
        {"missing cells skipped",
         {4.2, M, 5.1, 3.9, M, 6.0, 5.5, M, 4.8, 5.2},
         7,
         4.95714285714286,
         3.17714285714286,
         0.52952380952381},
        // Regression: Q - S^2/n gave 0 for these, the deviations give 2.
        {"large values beside a small spread", {1e9 + 1, 1e9 + 2, 1e9 + 3}, 3, 1e9 + 2, 2, 1},
        {"constant column", {7, 7, 7, 7}, 4, 7, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ColumnSummary s = SummariseValues(Rows(c.rows), int32_t(c.rows.size()));
        EXPECT_EQ(s.count, c.count);
        ExpectRelativelyNear(s.mean, c.mean, 1e-13);
        EXPECT_NEAR(s.correctedSS, c.correctedSS, 1e-12 * std::max(1.0, c.correctedSS));
        EXPECT_NEAR(s.variance, c.variance, 1e-12 * std::max(1.0, c.variance));
        EXPECT_NEAR(s.sd, std::sqrt(c.variance), 1e-12);
        EXPECT_NEAR(s.se, std::sqrt(c.variance / c.count), 1e-12);
    }
}

// Regression: sum / n kept the rounding of a sum near 6e9, two units in the last place of the
// mean, which moved a single-sample t from 10.516737 to 10.516853. R 4.2:
// sprintf("%.17g", mean(x)) with x the six values below (R's mean corrects by a second pass).
TEST(ColumnSummaries, MeanOfLargeValuesIsCorrectedByASecondPass) {
    const std::vector<double> x = {1000000000.015, 1000000000.025, 1000000000.017,
                                   1000000000.026, 1000000000.020, 1000000000.027};
    constexpr double kRMean = 1000000000.0216666460037231;
    std::vector<double> column = Rows(x);
    column.insert(column.begin() + 3, M);  // a missing cell among them is skipped
    const ColumnSummary s = SummariseValues(column, int32_t(column.size()) - 1);
    EXPECT_EQ(s.count, 6);
    EXPECT_EQ(s.mean, kRMean);
    double sum = 0, mean = 0, variance = 0;
    SummariseVector(Rows(x), 6, sum, mean, variance);
    EXPECT_EQ(mean, kRMean);
}

TEST(ColumnSummaries, TooFewValuesAreUndefined) {
    const ColumnSummary none = SummariseValues(Rows({M, M}), 2);
    EXPECT_EQ(none.count, 0);
    EXPECT_TRUE(std::isnan(none.mean));
    EXPECT_TRUE(std::isnan(none.variance));
    const ColumnSummary one = SummariseValues(Rows({M, 5}), 2);
    EXPECT_EQ(one.count, 1);
    EXPECT_EQ(one.mean, 5);
    EXPECT_EQ(one.correctedSS, 0);
    for (double v : {one.variance, one.sd, one.se}) EXPECT_TRUE(std::isnan(v));
}

TEST(ColumnSummaries, OverflowGuardBeforeEachAddition) {
    // The second squared deviation is added to a sum already past 1E+300: given up.
    const ColumnSummary big = SummariseValues(Rows({1e151, -1e151, 1e151}), 3);
    EXPECT_EQ(big.count, 3);
    ExpectRelativelyNear(big.mean, 1e151 / 3, 4 * kEps);
    for (double v : {big.correctedSS, big.variance, big.sd, big.se}) EXPECT_EQ(v, M);
    // Passing 1E+300 only with the last term still gives a number: (8/9 + 16/9) 1E300 / 2.
    const ColumnSummary last = SummariseValues(Rows({0, 0, 2e150}), 3);
    ExpectRelativelyNear(last.variance, 4e300 / 3, 1e-13);
    EXPECT_TRUE(std::isfinite(last.sd));
}

TEST(ColumnSummaries, EveryColumnOverItsOwnRows) {
    worksheet::AnalysisData& d = worksheet::analysisData();
    d = worksheet::AnalysisData{};
    d.DataMatrix = {Rows({1, 2, 3, 4, 5}), Rows({10, M, 30, 99, 99})};
    d.ColumnRecords.resize(2);
    d.ColumnRecords[0].N = 5;
    d.ColumnRecords[1].N = 3;  // the two 99s lie beyond this column's rows
    d.Bounds.DataLastColumn = 1;
    std::vector<double> means, ss, vars, sds, ses;
    std::vector<int32_t> counts;
    SummariseColumn(means, ss, vars, sds, ses, counts);
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts, (std::vector<int32_t>{5, 2}));
    EXPECT_EQ(means[0], 3);
    EXPECT_EQ(vars[0], 2.5);  // R: var(1:5)
    EXPECT_EQ(means[1], 20);
    EXPECT_EQ(ss[1], 200);
    EXPECT_EQ(vars[1], 200);  // R: var(c(10, 30))
    EXPECT_DOUBLE_EQ(ses[1], 10);
    d = worksheet::AnalysisData{};
}

TEST(ColumnSummaries, Vector) {
    double sum = 1, mean = 1, variance = 1;
    // R 4.2: var(c(2.5, -1, 4, 0.5)) = 4.83333333333333
    SummariseVector(Rows({2.5, -1, 4, 0.5}), 4, sum, mean, variance);
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(mean, 1.5);
    EXPECT_NEAR(variance, 4.83333333333333, 1e-13);
    SummariseVector(Rows({1e151, -1e151, 1e151}), 3, sum, mean, variance);
    EXPECT_EQ(variance, M);
    SummariseVector(Rows({3}), 1, sum, mean, variance);
    EXPECT_EQ(mean, 3);
    EXPECT_TRUE(std::isnan(variance));
}

}  // namespace
}  // namespace korvane::analyses::describe
