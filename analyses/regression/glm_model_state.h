// glm_model_state.h: the logistic or Poisson model the regression window keeps between its
// options, as its diagnostic plots read it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::analyses::regression {

// Rows are 0-based here; PredictorValues is row-major, rows by predictor.
struct GlmModelState {
    int32_t CaseCount = 0;
    int32_t TermCount = 0;
    int32_t PredictorCount = 0;
    bool InterceptFitted = true;
    std::vector<double> PredictorValues;
    std::vector<QString> PredictorLabels;  // 0 the response, then each predictor
    std::vector<double> EventCounts;
    std::vector<double> TrialCounts;
    std::vector<double> PriorWeights;
    bool PriorWeightsGiven = false;
    std::vector<double> ExpectedEvents;
    std::vector<double> DevianceResiduals;
    std::vector<double> HatValues;
    int32_t ResidualDf = 0;
    std::vector<double> Coefficients;
    std::vector<double> StandardErrors;
};

}  // namespace korvane::analyses::regression
