// variance_ratio_computation.h: the variance-ratio (F) test of two samples from their
// variances and counts: the larger variance over the smaller, and its one- and two-sided P.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::describe {

// Fault codes of ComputeVarianceRatio.
inline constexpr int32_t kVarianceRatioNoRatio = 1;  // too few values, or no usable variances
inline constexpr int32_t kVarianceRatioNoTail = 2;   // the F tail could not be computed

struct VarianceRatioResult {
    int32_t numerator = 1;     // index a of the sample whose variance is on top
    int32_t denominator = 0;   // index b
    double F = 0;              // MissingValue when the ratio cannot be formed
    double dfNumerator = 0;    // count[a] - 1
    double dfDenominator = 0;  // count[b] - 1
    double pOneSided = 0;      // upper tail of F; MissingValue when it cannot be computed
    double pTwoSided = 0;      // 2 min(P, 0.5); MissingValue with the one-sided P
    int32_t fault = kVarianceRatioNoRatio;  // 0 when F and both P values are numbers
};

// Sample 0 goes on top only when its variance is strictly larger in magnitude, so equal
// variances put sample 1 first. A sample with fewer than two values, a variance that is not
// a number and a smaller variance of 0 leave F and both P values missing.
VarianceRatioResult ComputeVarianceRatio(double variance0, int32_t count0, double variance1,
                                         int32_t count1);

}  // namespace korvane::analyses::describe
