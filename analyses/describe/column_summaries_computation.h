// column_summaries_computation.h: count, mean, corrected sum of squares, variance, standard
// deviation and standard error of a column, and sum, mean and variance of one vector.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::analyses::describe {

// The summary of one column. An entry with no defined value (the mean of no values, the
// spread of one value) is NaN, which prints as "*" and stays undefined through arithmetic;
// a sum of squared deviations past 1E+300 makes the spread entries MissingValue.
struct ColumnSummary {
    int32_t count = 0;
    double mean = 0;
    double correctedSS = 0;
    double variance = 0;
    double sd = 0;
    double se = 0;
};

// Rows 1..rows of column (row 0 unused), MissingValue cells skipped.
ColumnSummary SummariseValues(const std::vector<double>& column, int32_t rows);

// values[1..n] (index 0 unused): sum, mean and variance (divisor n - 1); the outputs start at 0.
void SummariseVector(const std::vector<double>& values, int32_t n, double& sum, double& mean,
                     double& variance);

}  // namespace korvane::analyses::describe
