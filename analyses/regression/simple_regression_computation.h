// simple_regression_computation.h: the straight-line fit of one outcome on one predictor, its
// correlation test, analysis of variance, interpolations and intervals for the mean of Y.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::regression {

using platform::runtime::MissingValue;

// The fit kept by the window from its base analysis until it closes. Figures that cannot be
// formed (a slope with every x equal, a residual mean square with n = 2) are MissingValue.
struct SimpleRegressionFit {
    double LineSlope = 0;
    double LineIntercept = 0;
    std::vector<double> XValues;  // 0-based here; the pairs in the order the launcher packed
    std::vector<double> YValues;
    double Alpha = 0;
    double SumX = 0;
    double CiCriticalT = 0;
    double SumSquaresX = 0;
    double TotalSumOfSquares = 0;
    double RegressionSumOfSquares = 0;
    double ResidualSumOfSquares = 0;
    double ResidualMeanSquare = 0;
    // The means of x and y, each as a shift (the first pair) and the mean less it, which
    // ComputeSimpleRegression sets: the line is evaluated about them, where b x + a would keep
    // only the digits that an offset in x leaves.
    bool Centred = false;
    double ShiftX = 0, ShiftY = 0, MeanX = 0, MeanY = 0;
};

// The sums of one fit beside the line itself.
struct SimpleRegressionSums {
    bool perfectFit = false;
    bool noSpreadX = false;  // every x equal: no line, no correlation
    double sumX = 0, sxx = 0, syy = 0, stdDevX = 0, regressionSS = 0, residualSS = 0,
           residualMS = 0;
    double r = MissingValue, residualSD = MissingValue;
    // 1 - r^2 as the residual sum over the total, which r near 1 no longer holds.
    double unexplained = MissingValue;
};

// Fits y = b x + a over fit.XValues and fit.YValues, writes LineSlope, LineIntercept and the
// means. The fit is perfect when its residuals are within the rounding of the data.
SimpleRegressionSums ComputeSimpleRegression(SimpleRegressionFit& fit);

// The slope's interval at the critical value t.
struct SlopeInterval {
    double standardError = MissingValue, lower = MissingValue, upper = MissingValue;
};
SlopeInterval ComputeSlopeInterval(const SimpleRegressionFit& fit, const SimpleRegressionSums& s,
                                   double t);

// The test of r against zero with Fisher's interval at 1 - alpha; unexplained is 1 - r^2 when
// known better than from r (MissingValue: from r).
struct CorrelationTest {
    double lower = MissingValue, upper = MissingValue;
    int32_t df = 0;
    double t = MissingValue, P = MissingValue, power = MissingValue;
};
CorrelationTest TestCorrelation(double r, int32_t n, double alpha,
                                double unexplained = MissingValue);

struct SimpleAnovaTable {
    double regressionSS = 0, residualSS = 0, totalSS = 0;
    int32_t residualDf = 0, totalDf = 0;
    double residualMS = MissingValue, F = MissingValue, P = MissingValue;
    double rSquared = MissingValue, rootMse = MissingValue;
};
SimpleAnovaTable SimpleRegressionAnova(const SimpleRegressionFit& fit, int32_t n);

// y at x, and x at y (MissingValue for a zero slope).
double InterpolateY(const SimpleRegressionFit& fit, double x);
double InterpolateX(const SimpleRegressionFit& fit, double y);

// The fitted value at x0 with the half-widths for the mean of Y and for one new Y at the kept
// critical value.
struct MeanYConfidence {
    double fitted = MissingValue, meanSe = MissingValue, meanLower = MissingValue,
           meanUpper = MissingValue, predictionSe = MissingValue, predictionLower = MissingValue,
           predictionUpper = MissingValue;
};
MeanYConfidence ComputeMeanYConfidence(const SimpleRegressionFit& fit, int32_t n, double x0);

}  // namespace korvane::analyses::regression
