// summary_statistic_computation.h: studies known by an estimate with its confidence interval
// or standard error, pooled by inverse variance and by DerSimonian-Laird.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::meta {

inline constexpr int32_t kSummaryInvalidEstimate = 1;       // a ratio of 0 or below
inline constexpr int32_t kSummaryInvalidStandardError = 2;  // a standard error not above 0

struct SummaryStatisticInput {
    bool ratio = false;  // pooled on the log scale
    double z = 1.959963984540054;
    std::vector<double> estimate;
    // Either limits at the level of z (swapped when reversed) or standard errors (of the log
    // ratio for a ratio measure).
    bool limitsGiven = true;
    std::vector<double> lower, upper, se;
};

struct SummaryStatisticResult {
    std::vector<double> se, lower, upper, w, wRandom;  // per study, from 0
    double fixed = platform::runtime::MissingValue;
    double fixedLower = platform::runtime::MissingValue;
    double fixedUpper = platform::runtime::MissingValue;
    double fixedZ = platform::runtime::MissingValue;
    double Q = 0, tauSquared = 0;
    double random = platform::runtime::MissingValue;
    double randomLower = platform::runtime::MissingValue;
    double randomUpper = platform::runtime::MissingValue;
    double randomZ = platform::runtime::MissingValue;
    int32_t fault = 0;
};

SummaryStatisticResult ComputeSummaryStatisticMeta(const SummaryStatisticInput& in);

}  // namespace korvane::analyses::meta
