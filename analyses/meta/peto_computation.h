// peto_computation.h: Peto's one-step pooling of the odds ratios of stratified 2 x 2 tables.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "numeric/stratified_tables.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::meta {

inline constexpr int32_t kPetoNoVariance = 1;  // no stratum has a positive variance

// Per-stratum vectors count strata from 0; MissingValue where a figure is undefined.
struct PetoResult {
    std::vector<double> N;   // stratum total, 0 for an empty stratum
    std::vector<double> OE;  // observed minus expected treated events
    std::vector<double> V;   // hypergeometric variance, the Peto weight
    std::vector<double> OR, lower, upper, Z;
    std::vector<double> logSE;  // 1/sqrt(V), the standard error the limits are built from
    double SOE = 0, SV = 0;
    double pooled = platform::runtime::MissingValue;
    double pooledLower = platform::runtime::MissingValue;
    double pooledUpper = platform::runtime::MissingValue;
    double pooledZ = platform::runtime::MissingValue;
    double Q = 0;
    // Strata in the heterogeneity statistic: included and with a positive variance.
    int32_t m = 0;
    int32_t fault = 0;
};

// z: the normal deviate of the confidence level.
PetoResult ComputePetoOddsRatioMeta(const numeric::MetaStratumTable& table, double z);

}  // namespace korvane::analyses::meta
