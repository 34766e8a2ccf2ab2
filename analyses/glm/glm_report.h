// glm_report.h: the logistic and Poisson analyses of the regression window: the data
// preparation, the base analyses that fit and keep the model, and every option that reads it
// (model analysis, odds and rate ratios, fits and residuals with saving, classification with
// its ROC curve, prediction, bootstrap). They see the window only through GlmPanel.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "analyses/glm/glm_model_computation.h"

class QLabel;
class QWidget;

namespace korvane::analyses::glm {

// The program-wide options array of the regression front ends; column 1 holds, from row 1,
// intercept (1), precision, prior weights (1) and, for Poisson, exposure (1).
std::vector<std::vector<double>>& AuxiliaryMatrix();
// Sizes it to rows 0..rows, columns 0..1, all 0; rows 0 shrinks it to one cell.
void SizeAuxiliaryMatrix(int32_t rows);
// Row r of column 1, 0 when it is not there.
double LaunchOption(int32_t row);
// The options as the data preparation reads them, and the launcher's data in analysisData().
GlmLaunchOptions LaunchedOptions();
GlmLaunchData LaunchedData();

// What an analysis reads of and does to the regression window.
struct GlmPanel {
    QWidget* owner = nullptr;
    QWidget* out = nullptr;  // the result box Out
    QString caption;         // the window's caption, the title of the dropped-rows message
    QString confText;        // Conf
    QString cutoffText;      // Value(0)
    std::vector<QString> predictionLines;  // List2, one line per predictor
    std::vector<double> predictionDefaults;
    // Bootstrap progress and its Stop button; the controls it locks while it runs.
    QLabel* label1 = nullptr;
    QLabel* label2 = nullptr;
    QWidget* stop = nullptr;
    bool* stopRequested = nullptr;
    std::vector<QWidget*> locked;
};

// The dropped-rows message; zeroExposures of them were dropped for an exposure of 0 or less.
void WarnDroppedObservations(int32_t count, const GlmPanel& panel, int32_t zeroExposures = 0);

// The base analyses: false after a fit error (the user has been told; the window goes inert).
bool RunLogisticRegression(GlmModelState& state, const GlmPanel& panel);
bool RunPoissonRegression(GlmModelState& state, const GlmPanel& panel);

void ReportLogisticModelAnalysis(GlmModelState& state, const GlmPanel& panel);
void ReportPoissonModelAnalysis(GlmModelState& state, const GlmPanel& panel);
void ReportLogisticOddsRatios(const GlmModelState& state, const GlmPanel& panel);
void ReportIncidenceRateRatios(const GlmModelState& state, const GlmPanel& panel);

void ReportLogisticFitsResiduals(const GlmModelState& state, const GlmPanel& panel);
void ReportPoissonFitsResiduals(const GlmModelState& state, const GlmPanel& panel);

void ReportLogisticClassification(const GlmModelState& state, const GlmPanel& panel);
void PredictLogisticResponse(const GlmModelState& state, const GlmPanel& panel);

// Draws re-samples of the subjects, refits each and reports bias-corrected percentile limits
// of the odds ratios; the model is left as it was.
void BootstrapLogisticRegression(const GlmModelState& state, const GlmPanel& panel);
}  // namespace korvane::analyses::glm
