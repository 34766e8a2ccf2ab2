// reference_range_computation.h: the reference range of one column under a normal model, a
// log-normal model and without a model (sample quantiles), each limit with its confidence interval.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "numeric/quantile_limits.h"

namespace korvane::analyses::describe {

// Fewer valid values than this give no reference range.
inline constexpr int32_t kReferenceRangeMinValues = 8;

// Count, mean and standard deviation of the valid values.
struct ColumnMoments {
    int32_t n = 0;
    double mean = 0.0;
    double sd = 0.0;
};

// Centre limits L and U with a confidence interval for each.
struct ModelLimits {
    double lower = 0.0;      // L
    double upper = 0.0;      // U
    double lowerFrom = 0.0;  // confidence interval of L
    double lowerTo = 0.0;
    double upperFrom = 0.0;  // confidence interval of U
    double upperTo = 0.0;
};

struct QuantileRangeLimit {
    double p = 0.0;
    numeric::QuantileLimits limits;
};

struct ReferenceRangeResult {
    ColumnMoments moments;
    ModelLimits normal;
    bool logNormal = false;            // every valid value is positive
    ColumnMoments logMoments;          // of the logarithms (sd MissingValue on overflow)
    ModelLimits logLimits;             // on the original scale (exponentials)
    QuantileRangeLimit quantileLower;  // p = (1 - r) / 2
    QuantileRangeLimit quantileUpper;  // p = 1 - (1 - r) / 2
};

// The count of values of column[1..rows] that are not MissingValue.
int32_t CountValidValues(const std::vector<double>& column, int32_t rows);

// zr, the multiplier of the reference limits for coverage r (a fraction); false when no
// finite multiplier exists (r outside [0, 1), or the normal quantile fails).
bool ReferenceMultiplier(double r, double& zr);

// L, U = centre -/+ zr s with se = sqrt(s^2 / n + zr^2 s^2 / (2n)) and the limits of each
// -/+ zc se. All MissingValue when the mean or sd is missing or undefined.
ModelLimits NormalReferenceLimits(const ColumnMoments& m, double zr, double zc);

// The whole report for column[1..rows] (column[0] is not read), coverage r and confidence c
// as fractions, with the given moments of the valid values.
ReferenceRangeResult ComputeReferenceRange(const std::vector<double>& column, int32_t rows,
                                           const ColumnMoments& moments, double r, double c,
                                           bool conservative);

}  // namespace korvane::analyses::describe
