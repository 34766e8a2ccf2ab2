// glm_diagnostics_computation.h: the influence statistics of a logistic model per covariate
// pattern and the predictors a Poisson model's residual plots show.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "analyses/regression/glm_model_state.h"

namespace korvane::analyses::regression {

// Per observation; MissingValue where a statistic has no finite value: every statistic at a
// fitted probability of 0 or 1 and at leverage 1, the delta chi-square also at leverage 0.
struct LogisticDiagnostics {
    std::vector<double> Probability;  // fitted event probability pi
    std::vector<double> Pearson;
    std::vector<double> DeltaBeta;
    std::vector<double> DeltaBetaStd;
    std::vector<double> DeltaDeviance;
    std::vector<double> DeltaChiSquare;
};
LogisticDiagnostics ComputeLogisticDiagnostics(const GlmModelState& model);

// One residual graph of a Poisson model: predictor p (1-based) and its values.
struct PoissonPredictorSeries {
    int32_t Predictor = 0;
    std::vector<double> Values;
};
// The predictors of the model's terms, without those whose values all lie among -1, 0 and 1
// (indicators and contrast codings).
std::vector<PoissonPredictorSeries> PoissonPlottedPredictors(const GlmModelState& model);

}  // namespace korvane::analyses::regression
