// influence_computation.h: the influence statistics of a least-squares fit, row by row, with
// the cut-offs that flag them.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "analyses/regression/linear_model_computation.h"

namespace korvane::analyses::regression {

// Per row of the fit, 0-based; MissingValue where a statistic cannot be formed (a row of
// leverage 0 or 1, or of weight 0).
struct InfluenceStatistics {
    std::vector<double> fittedSd, leverage, studentised, jackknife, cook, dfit;
    double leverageCut = MissingValue, studentisedCut = MissingValue, jackknifeCut = MissingValue,
           cookCut = MissingValue, dfitCut = MissingValue;
};

// alpha is 1 - the confidence level of the cut-offs.
InfluenceStatistics ComputeInfluence(const LinearModelFit& fit, double alpha);

}  // namespace korvane::analyses::regression
