// polynomial_computation.h: what the polynomial fit gives at a typed x or y: the predicted
// value with its intervals, the x at which the curve reaches a y, and the areas under the
// curve and under the data.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "analyses/regression/linear_model_computation.h"

namespace korvane::analyses::regression {

// b[0] + b[1] x + ... + b[k-1] x^(k-1).
double PolynomialValue(const std::vector<double>& b, int32_t k, double x);

struct PolynomialPrediction {
    std::vector<double> terms;  // 1, x, x^2, ...
    double fitted = MissingValue, alpha = 0;
    double meanLower = MissingValue, meanUpper = MissingValue;
    double predictionLower = MissingValue, predictionUpper = MissingValue;
};
PolynomialPrediction PredictPolynomial(const LinearModelFit& fit, double x0, double confidence);
// The same at a vector of design values (1 first for the intercept), of any linear model.
PolynomialPrediction PredictAtTerms(const LinearModelFit& fit, std::vector<double> terms,
                                    double confidence);

// The default value of each predictor line of a prediction (lines in design order, the
// intercept having none): the mean, 0.5 for a two-valued predictor, or 1/(k + 1) for each of
// k two-valued predictors whose lines share the text before a "(".
std::vector<double> LinearPredictionDefaults(const LinearModelFit& fit,
                                             const std::vector<QString>& lines);

struct BackInterpolation {
    bool inRange = false;
    double minFitted = MissingValue, maxFitted = MissingValue;
    double x = MissingValue, y = MissingValue;  // x MissingValue when the search failed
    bool failed = false;
};
// The first x from the smallest at which the fitted curve reaches y0 (a Y within rounding of
// the least or greatest fitted value lies on the curve). x sorted ascending as the design's
// rows.
BackInterpolation BackInterpolatePolynomial(const LinearModelFit& fit, const std::vector<double>& x,
                                            double y0);

// Romberg's integration of the polynomial over [a, z]; false when it did not converge.
bool IntegratePolynomialRomberg(double a, double z, double& area, const std::vector<double>& b,
                                int32_t k);
// The area under the fitted polynomial over [from, to], integrated by Romberg's rule in the
// centred x; false when it did not converge.
bool PolynomialArea(const LinearModelFit& fit, double from, double to, double& area);
// The trapezoids under the data (x ascending).
double IntegrateDataByTrapezoids(const std::vector<double>& x, const std::vector<double>& y);

}  // namespace korvane::analyses::regression
