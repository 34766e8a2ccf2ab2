// glm_model_state.h: the logistic or Poisson model the regression window keeps between its
// options, as its diagnostic plots read it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::analyses::regression {

// Observations are 0-based here; Design is row-major, observation by predictor, without a
// constant column. Labels holds the response's title, then each predictor's.
struct GlmModelState {
    int32_t ObservationCount = 0;
    int32_t PredictorCount = 0;
    int32_t ParameterCount = 0;
    bool HasIntercept = true;
    bool UseWeights = false;
    std::vector<double> Design;
    std::vector<QString> Labels;
    std::vector<double> Responses;  // logistic: responders; Poisson: events
    std::vector<double> Trials;     // logistic: subjects; Poisson: exposure or 1
    std::vector<double> PriorWeights;
    std::vector<double> Coefficients;
    std::vector<double> StdErrors;
    int32_t ResidualDf = 0;
    std::vector<double> Fitted;  // logistic: expected responders; Poisson: expected events
    std::vector<double> DevianceResiduals;
    std::vector<double> Leverages;
};

}  // namespace korvane::analyses::regression
