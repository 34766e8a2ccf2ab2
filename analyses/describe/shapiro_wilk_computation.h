// shapiro_wilk_computation.h: the Shapiro-Wilk W statistic and its P value for a sorted, possibly
// right-censored sample, and the summary of the uncensored values the test reports.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace korvane::analyses::describe {

// Fault codes of ComputeShapiroWilk.
inline constexpr int32_t kSwTooFew = 1;         // fewer than 3 values in all or uncensored
inline constexpr int32_t kSwTooMany = 2;        // n above 5000; W and P are still computed
inline constexpr int32_t kSwBadCensoring = 4;   // censoring with n < 20, or nu > n
inline constexpr int32_t kSwCensoredShare = 5;  // more than 80 % censored
inline constexpr int32_t kSwNoRange = 6;        // the uncensored values (almost) all equal
inline constexpr int32_t kSwNotAscending = 7;   // the values are not sorted

// c[0] + c[1] x + ... + c[k-1] x^(k-1), nested from the highest power (c holds k terms).
double EvaluatePolynomial(std::span<const double> c, int32_t k, double x);

// x[1..nu] holds the uncensored values in ascending order (x[0] is not read); n counts the
// censored values too. Writes W, its upper-tail P and the fault code. A fault leaves w and
// pw as far as they were set: both 1 before W is formed.
void ComputeShapiroWilk(const std::vector<double>& x, int32_t n, int32_t nu, double& w, double& pw,
                        int32_t& fault);

// The uncensored values of one column as the test reads them: the cells of rows 1..N that
// are not MissingValue, in row order at positions 1..k, with their sum, mean and corrected
// sum of squares (MissingValue once it passes 1E+300).
struct ShapiroWilkSample {
    std::vector<double> values;  // position 0 unused
    int32_t k = 0;
    double sum = 0.0;
    double mean = 0.0;
    double ss = 0.0;
};
// column[1..rows] as the data matrix holds it (column[0] is not read).
ShapiroWilkSample CollectShapiroWilkSample(const std::vector<double>& column, int32_t rows);

}  // namespace korvane::analyses::describe
