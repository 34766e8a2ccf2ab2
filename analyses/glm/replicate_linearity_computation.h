// replicate_linearity_computation.h: the straight line through replicate outcomes at a set of
// x levels, with the analysis of variance that tests the regression and the deviation from
// linearity against the variation among replicates.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::glm {

// Some figure could not be formed (k <= 2, a single replicate at every level, all x equal):
// it is MissingValue and the rest stands.
inline constexpr int32_t kLinearityDegenerate = 1;

struct ReplicateLinearityResult {
    int32_t levels = 0;        // k, the levels with at least one replicate
    int32_t observations = 0;  // N
    double regressionSS = platform::runtime::MissingValue;  // REG, 1 df
    double regressionF = platform::runtime::MissingValue;
    double regressionP = platform::runtime::MissingValue;
    double deviationSS = platform::runtime::MissingValue;  // DEV, k - 2 df
    double deviationMS = platform::runtime::MissingValue;
    double deviationF = platform::runtime::MissingValue;
    double deviationP = platform::runtime::MissingValue;
    double residualSS = platform::runtime::MissingValue;  // among replicates, N - k df
    double residualMS = platform::runtime::MissingValue;
    double totalSS = platform::runtime::MissingValue;  // N - 1 df
    int32_t deviationDf = 0, residualDf = 0, totalDf = 0;
    bool regressionNotSignificant = true;  // P_reg > 0.05, or not formed
    bool notLinear = false;                // P_dev <= 0.05
    int32_t fault = 0;
};

// x[j] is level j's predictor value and y[j] its replicates (MissingValue entries are left
// out; a level without a value takes no part). The levels need not be sorted or distinct.
ReplicateLinearityResult ComputeReplicateLinearity(const std::vector<double>& x,
                                                   const std::vector<std::vector<double>>& y);

}  // namespace korvane::analyses::glm
