// risk_difference_computation.h: the risk differences of stratified 2 x 2 tables, pooled by
// Mantel-Haenszel with the Greenland-Robins variance and by DerSimonian-Laird.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "numeric/stratified_tables.h"

namespace korvane::analyses::meta {

// Series are sized by the caller to k and count strata from 0. A stratum with an empty arm has
// no difference, limits, weights or variance term ("*" in the reports) and stays out of Q,
// tau-squared and the random effects. resultStatus -1 when a stratum has no subjects or nothing
// could be pooled (the caller shows the invalid-input message), else 0. The options are the
// continuity correction and the exact (Miettinen score) stratum limits. limitSE gets each
// stratum's standard error that its limits stand for: the approximate limits' own, or half the
// width of the exact ones over z; MissingValue where it has none.
void StratumRiskDifferences(int32_t strataCount, const numeric::MetaStratumTable& stratumCells,
                            double& mhDifference, double& mhLower, double& mhUpper,
                            double& mhChiSquare, double zValue, double confidenceLevel,
                            std::vector<double>& stratumDifferences, std::vector<double>& mhWeights,
                            std::vector<double>& randomWeights, std::vector<double>& lowerLimits,
                            std::vector<double>& upperLimits, std::vector<double>& stratumTotals,
                            std::vector<int32_t>& lowerMissing, std::vector<int32_t>& upperMissing,
                            double& heterogeneityQ, double& randomDifference,
                            double& randomChiSquare, double& randomLower, double& randomUpper,
                            double& tauSquared, std::vector<int16_t>& correctedStrata,
                            int32_t& resultStatus, const numeric::MetaPoolingOptions& options,
                            std::vector<double>& limitSE);

}  // namespace korvane::analyses::meta
