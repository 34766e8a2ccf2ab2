// incidence_rate_computation.h: incidence rate differences and ratios of stratified
// exposed/non-exposed cases and person-time, pooled by inverse variance and DerSimonian-Laird.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::analyses::meta {

// Series are sized by the caller to k, strata from 0; the flags arrive 0. An excluded stratum
// has MissingValue estimate, limits and weights and both flags -1. resultStatus -1 when
// nothing could be pooled or an arithmetic step failed, else 0. limitSE gets each stratum's
// standard error (of the log ratio for ratios) that its limits stand for, MissingValue where
// it has none.
//
// Differences: included when a1 + a0 > 0, t1 > 0 and t0 > 0; test-based stratum limits.
void StratumRateDifferences(int32_t k, const std::vector<double>& a1, const std::vector<double>& a0,
                            const std::vector<double>& t1, const std::vector<double>& t0,
                            double& fixed, double& fixedLower, double& fixedUpper, double& fixedZ,
                            double z, double conf, std::vector<double>& estimates,
                            std::vector<double>& fixedWeights, std::vector<double>& randomWeights,
                            std::vector<double>& lower, std::vector<double>& upper,
                            std::vector<int32_t>& lowerMissing, std::vector<int32_t>& upperMissing,
                            double& Q, double& random, double& randomZ, double& randomLower,
                            double& randomUpper, int32_t& included, double& tauSquared,
                            int32_t& resultStatus, std::vector<double>& limitSE);
// Ratios: included when a0 > 0, t1 > 0 and t0 > 0; exact F-based stratum limits; pooled on
// the log scale. A stratum without exposed cases keeps its row (estimate 0, lower 0, exact
// upper) but stays out of the pooling, Q and the included count. The exact limits come from no
// standard error: limitSE is half their log width over z.
void StratumRateRatios(int32_t k, const std::vector<double>& a1, const std::vector<double>& a0,
                       const std::vector<double>& t1, const std::vector<double>& t0, double& fixed,
                       double& fixedLower, double& fixedUpper, double& fixedZ, double z,
                       double conf, std::vector<double>& estimates,
                       std::vector<double>& fixedWeights, std::vector<double>& randomWeights,
                       std::vector<double>& lower, std::vector<double>& upper,
                       std::vector<int32_t>& lowerMissing, std::vector<int32_t>& upperMissing,
                       double& Q, double& random, double& randomZ, double& randomLower,
                       double& randomUpper, int32_t& included, double& tauSquared,
                       int32_t& resultStatus, std::vector<double>& limitSE);

}  // namespace korvane::analyses::meta
