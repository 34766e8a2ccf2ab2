// regression_plots_window.h: the graphs of the regression window: the scatter with the fitted
// line, the confidence and prediction bands of simple regression, the fitted polynomial with
// its bands and the linearised curve, each appended to the result box.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::analyses::regression {

class RegressionWindow;
struct ProbitFit;

void PlotSimpleRegression(RegressionWindow& w);
void PlotMeanConfidenceBand(RegressionWindow& w);
void PlotPredictionBand(RegressionWindow& w);
// The curve alone, then with its confidence band, then with its prediction band.
void PlotPolynomialFunction(RegressionWindow& w);
void PlotLinearisedFunction(RegressionWindow& w);
// Residuals against the fitted values and against each predictor, and their normal plot.
void PlotSimpleRegressionResiduals(RegressionWindow& w);
void PlotMultipleRegressionResiduals(RegressionWindow& w);
// The observed adjusted proportions with the fitted sigmoid and its band; q is the critical
// value of the band. With log doses the X axis is labelled in dose units.
void PlotProbitCurve(RegressionWindow& w, const ProbitFit& fit, double q);

}  // namespace korvane::analyses::regression
