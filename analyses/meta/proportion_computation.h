// proportion_computation.h: single proportions pooled on the Freeman-Tukey double arcsine
// scale by fixed and random effects.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::meta {

// asin(sqrt(r/(n + 1))) + asin(sqrt((r + 1)/(n + 1))); 0 when it cannot be formed.
double FreemanTukeyTransform(double r, double n);
// sqrt(1/(n + 1/2)); 0 when it cannot be formed.
double FreemanTukeyStandardError(double n);
// Miller's inverse of t for a study of n: 0 below the transform of 0 of n, 1 above that of n
// of n; MissingValue when it cannot be formed.
double FreemanTukeyBackTransform(double t, double n);

inline constexpr int32_t kProportionInvalidCounts = 1;  // n <= 0, r < 0 or r > n

struct ProportionMetaResult {
    std::vector<double> t, w, wRandom, p, lower, upper;  // per stratum, from 0
    double fixed = platform::runtime::MissingValue;
    double fixedLower = platform::runtime::MissingValue;
    double fixedUpper = platform::runtime::MissingValue;
    double random = platform::runtime::MissingValue;
    double randomLower = platform::runtime::MissingValue;
    double randomUpper = platform::runtime::MissingValue;
    double Q = 0, tauSquared = 0;
    int32_t fault = 0;
};

// r of n in each stratum; conf the level of the exact stratum limits, z its normal deviate.
// The pooled figures are carried back at the harmonic mean of the n, each limit bounded to 0..1
// by the inverse itself, so that none folds back past the estimate.
ProportionMetaResult ComputeProportionMeta(const std::vector<double>& r,
                                           const std::vector<double>& n, double conf, double z);

}  // namespace korvane::analyses::meta
