// glm_model_state.h: the logistic or Poisson model the regression window keeps between its
// options: the observations as prepared, the intercept-only comparison and the full fit.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::regression {

// Observation j and coefficient k sit at index j - 1 and k - 1; Design is row-major, one row of
// PredictorCount values per observation (the intercept is no column). Labels[0] is the
// response's title, Labels[c] the title of predictor c. Covariance is the packed upper
// triangle by columns: element (i, j), i <= j, at index j(j - 1)/2 + i - 1.
struct GlmModelState {
    int32_t ObservationCount = 0;
    int32_t PredictorCount = 0;
    int32_t ParameterCount = 0;
    bool HasIntercept = true;
    bool UseWeights = false;
    double Precision = 1e-7;
    std::vector<double> Design;
    std::vector<QString> Labels;
    std::vector<double> Responses;
    std::vector<double> Trials;
    std::vector<double> PriorWeights;
    std::vector<double> Coefficients;
    std::vector<double> StdErrors;  // 0 marks an aliased coefficient
    std::vector<double> Covariance;
    int32_t Rank = 0;
    double Deviance = platform::runtime::MissingValue;
    int32_t ResidualDf = 0;
    double NullDeviance = platform::runtime::MissingValue;
    double NullLogLikelihood = platform::runtime::MissingValue;
    int32_t NullDf = 0;
    // Logistic: the predictors separate the outcome, so no coefficient exists; the note names
    // them for the reports.
    bool Separated = false;
    QString SeparationNote;
    std::vector<double> Fitted;  // expected responders n pi, or expected events mu
    std::vector<double> DevianceResiduals;
    std::vector<double> Leverages;  // MissingValue throughout without residual df
    // Beyond the model: the row within the selection each observation came from, and the
    // exposure offset of a Poisson model.
    std::vector<int32_t> SourceRows;
    bool ExposureGiven = false;
};

}  // namespace korvane::analyses::regression
