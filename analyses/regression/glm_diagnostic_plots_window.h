// glm_diagnostic_plots_window.h: the diagnostic graphs of the logistic and Poisson models that
// the regression window keeps, appended to its result box.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::analyses::regression {

class RegressionWindow;
struct GlmModelState;

// Eight graphs of the influence statistics against the fitted probability and the leverage.
void PlotLogisticDiagnostics(RegressionWindow& w, const GlmModelState& model);
// The absolute deviance residual against the fitted count, then the deviance residual against
// each predictor that is not an indicator.
void PlotPoissonResiduals(RegressionWindow& w, const GlmModelState& model);

// The window's options: the kept model's graphs; a saturated logistic model has none (the
// user is told).
void RunLogisticDiagnosticPlots(RegressionWindow& w);
void RunPoissonResidualPlots(RegressionWindow& w);

}  // namespace korvane::analyses::regression
