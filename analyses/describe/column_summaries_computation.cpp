// column_summaries_computation.cpp: column and vector summaries.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/column_summaries_computation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numeric/summary.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::describe {

namespace {

constexpr double kMissing = platform::runtime::MissingValue;
constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();
// The sum of squared deviations is given up once it passes this, before the next term.
constexpr double kOverflowGuard = 1E+300;

// The mean of no values and the variance of fewer than two are undefined.
double MeanOf(double sum, int32_t n) { return n > 0 ? sum / n : kUndefined; }

// sum / n corrected by the mean deviation from it, over values[1..last] that are not
// skipped: the second pass recovers what the rounding of a large sum lost (six values near
// 1e9 otherwise shift a single-sample t from 10.516737 to 10.516853).
template <typename Skip>
double CorrectedMean(const std::vector<double>& values, int32_t last, double sum, int32_t n,
                     Skip skip) {
    const double first = MeanOf(sum, n);
    if (!std::isfinite(first)) return first;
    numeric::CompensatedSum deviation;
    for (int32_t i = 1; i <= last; ++i)
        if (!skip(values[size_t(i)])) deviation.Add(values[size_t(i)] - first);
    return first + deviation.Value() / n;
}
double VarianceOf(double squares, int32_t n) { return n > 1 ? squares / (n - 1) : kUndefined; }

}  // namespace

ColumnSummary SummariseValues(const std::vector<double>& column, int32_t rows) {
    ColumnSummary s;
    const int32_t last = int32_t(std::min<int64_t>(rows, int64_t(column.size()) - 1));
    double sum = 0;
    for (int32_t i = 1; i <= last; ++i) {
        if (column[size_t(i)] == kMissing) continue;
        ++s.count;
        sum += column[size_t(i)];
    }
    s.mean = CorrectedMean(column, last, sum, s.count, [](double x) { return x == kMissing; });
    // Deviations from the mean (two passes): Q - S^2/n cancels catastrophically when the
    // values are large beside their spread (1E9+1, 1E9+2, 1E9+3 would give 0, not 2).
    double d = 0;
    for (int32_t i = 1; i <= last; ++i) {
        const double x = column[size_t(i)];
        if (x == kMissing) continue;
        if (std::fabs(d) > kOverflowGuard) {
            d = kMissing;
            break;
        }
        d += (x - s.mean) * (x - s.mean);
    }
    if (d == kMissing) {
        s.correctedSS = s.variance = s.sd = s.se = kMissing;
        return s;
    }
    s.correctedSS = s.count > 0 ? d : kUndefined;
    s.variance = VarianceOf(d, s.count);
    s.sd = std::sqrt(s.variance);
    s.se = s.sd / std::sqrt(double(s.count));
    return s;
}

void SummariseVector(const std::vector<double>& values, int32_t n, double& sum, double& mean,
                     double& variance) {
    sum = mean = variance = 0;
    const int32_t last = int32_t(std::min<int64_t>(n, int64_t(values.size()) - 1));
    for (int32_t i = 1; i <= last; ++i) sum += values[size_t(i)];
    mean = CorrectedMean(values, last, sum, n, [](double) { return false; });
    double d = 0;
    for (int32_t i = 1; i <= last; ++i) {
        if (std::fabs(d) > kOverflowGuard) {
            variance = kMissing;
            return;
        }
        d += (values[size_t(i)] - mean) * (values[size_t(i)] - mean);
    }
    variance = VarianceOf(d, n);
}

}  // namespace korvane::analyses::describe
