// linearised_computation.h: the exponential, geometric and hyperbolic curves fitted by a
// straight line on transformed values, and their values on the scale of the data.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "analyses/regression/simple_regression_computation.h"

namespace korvane::analyses::regression {

enum class LinearisedModel { Exponential = 0, Geometric = 1, Hyperbolic = 2 };

// The report's text of the model.
QString LinearisedModelText(LinearisedModel model);

struct LinearisedFit {
    SimpleRegressionFit line;  // on the transformed scale
    SimpleRegressionSums sums;
    double a = MissingValue, b = MissingValue;  // the constants of the curve
    int32_t leftOut = 0;                        // pairs outside the model's domain
};

// Pairs whose transformed value does not exist (Y <= 0 for the exponential and geometric
// curves, x <= 0 for the geometric, a zero x or Y for the hyperbolic) are left out and counted.
LinearisedFit FitLinearised(LinearisedModel model, const std::vector<double>& x,
                            const std::vector<double>& y);

// The curve at x; a hyperbolic denominator of exactly 0 stands as 1E-07.
double EvaluateLinearised(LinearisedModel model, double a, double b, double x);

}  // namespace korvane::analyses::regression
