// probit_window.h: probit and logit analysis in the regression window: the front end, the base
// analysis that keeps the fit, and its options (plot, interpolation, further statistics).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::regression {

class RegressionWindow;

// model 0 probit, otherwise logit.
void LaunchProbitAnalysis(int16_t model, int32_t helpContext);

void RunProbitAnalysis(RegressionWindow& w);
void PlotProbit(RegressionWindow& w);
void InterpolateProbit(RegressionWindow& w);
void ReportProbitFurtherStatistics(RegressionWindow& w);

}  // namespace korvane::analyses::regression
