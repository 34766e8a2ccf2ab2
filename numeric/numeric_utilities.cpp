// numeric_utilities.cpp: small numeric helpers of the analyses.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/numeric_utilities.h"

#include <cmath>

#include "numeric/shifted_sums.h"
#include "platform/runtime/missing_value.h"

namespace korvane::numeric {

using platform::runtime::MissingValue;

double MaxOfTwoDoubles(double a, double b) { return a > b ? a : b; }
double MinOfTwoDoubles(double a, double b) { return a < b ? a : b; }

double SumIgnoringMissing(const std::vector<double>& x) {
    double s = 0.0;
    for (double v : x)
        if (v != MissingValue) s += v;
    return s;
}

double MinOfRange(const std::vector<double>& x, int32_t first, int32_t last) {
    double current = MissingValue;
    for (int64_t i = first; i <= last; ++i) {
        if (i < 0 || i >= static_cast<int64_t>(x.size())) continue;
        if (x[i] < current) current = x[i];
    }
    return current;
}

double ArcSine(double x) {
    if (std::fabs(x) == 1.0) return x > 0 ? 1.5707963267949 : -1.5707963267949;
    if (!(std::fabs(x) < 1.0)) return 0.0;  // the square root below has no value
    return std::atan(x / std::sqrt(1.0 - x * x));
}

void TransposeMatrix(const Matrix1& source, Matrix1& destination) {
    const std::size_t rows = source.empty() ? 0 : source.size() - 1;
    std::size_t cols = 0;
    for (std::size_t i = 1; i < source.size(); ++i)
        if (source[i].size() > cols + 1) cols = source[i].size() - 1;
    destination.assign(cols + 1, std::vector<double>(rows + 1, 0.0));
    for (std::size_t i = 1; i <= rows; ++i)
        for (std::size_t j = 1; j < source[i].size(); ++j) destination[j][i] = source[i][j];
}

double ColumnStdDev(const double* values, int32_t n) {
    if (n < 2 || values == nullptr) return 0.0;
    // About the first value by the corrected two-pass formula (shifted_sums.h).
    const auto all = [values, n](auto&& f) {
        for (int32_t i = 0; i < n; ++i) f(values[i]);
    };
    const double centred = ShiftedMean(all, values[0]);
    const double v = ShiftedSquares(all, values[0], centred) / (n - 1);
    return v > 0 ? std::sqrt(v) : 0.0;
}

}  // namespace korvane::numeric
