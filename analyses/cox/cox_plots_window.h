// cox_plots_window.h: the graphs of the Cox results window: survival and cumulative hazard
// step plots (baseline, by stratum or for an individual at each value of a two-valued
// predictor), the log-log plot, and the deviance residual plots.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <vector>

#include "analyses/cox/cox_baseline_computation.h"

class QWidget;

namespace korvane::analyses::cox {

// records: in observation order with the baseline estimates; strataCount: the strata met.
void DrawCoxSurvivalPlots(QWidget* target, const CoxModelState& model,
                          std::vector<CoxBaselineRecord>& records, int32_t strataCount,
                          const QString& subGroupText, bool ticks, bool markers);

// Deviance residuals against the times and against the average ranks of the times.
void DrawCoxResidualPlots(QWidget* target, const std::vector<double>& times,
                          const std::vector<double>& deviance);

}  // namespace korvane::analyses::cox
