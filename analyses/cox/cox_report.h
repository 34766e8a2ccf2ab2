// cox_report.h: the reports and further analyses of the Cox results window: the main report,
// hazard ratios, model analysis, baseline survival and hazard, residuals and diagnostics, all
// appended to the window's result box.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "analyses/cox/cox_model_state.h"

class QWidget;

namespace korvane::analyses::cox {

void WriteCoxMainReport(QWidget* target, const CoxModelState& model);
// The baseline subject's covariates as the worksheet holds them: "age = 43.7, sex = 0".
QString BaselineSubjectText(const CoxModelState& model);
// confidenceText: the "Confidence (%)" entry; a level outside (0, 100) is refused.
void WriteCoxHazardRatioReport(QWidget* target, const CoxModelState& model,
                               const QString& confidenceText);
void WriteCoxModelReport(QWidget* target, const CoxModelState& model);

// Report mode writes the event-time table and offers to save three columns; plot mode draws
// the survival and hazard plots split as subGroupText says.
void ComputeCoxBaselineSurvival(QWidget* target, const CoxModelState& model, bool plotMode,
                                const QString& subGroupText, bool ticks = true,
                                bool markers = true);
// The deviance residual plots, and on request six diagnostic columns.
void ComputeCoxResiduals(QWidget* target, const CoxModelState& model);

}  // namespace korvane::analyses::cox
