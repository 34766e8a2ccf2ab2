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

#include "analyses/regression/glm_model_state.h"
#include "worksheet/analysis_data.h"

class QLabel;
class QWidget;

namespace korvane::analyses::glm {

using regression::GlmModelState;

// The program-wide options array of the regression front ends; column 1 holds, from row 1,
// intercept (1), precision, prior weights (1) and, for Poisson, exposure (1).
std::vector<std::vector<double>>& AuxiliaryMatrix();
// Sizes it to rows 0..rows, columns 0..1, all 0; rows 0 shrinks it to one cell.
void SizeAuxiliaryMatrix(int32_t rows);
// Row r of column 1, 0 when it is not there.
double LaunchOption(int32_t row);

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

// The data the launcher left: columns as the launcher laid them out (element 0 unused), their
// records and the last predictor column.
struct GlmLaunchData {
    const std::vector<std::vector<double>>* columns = nullptr;
    const std::vector<worksheet::ColumnRecord>* records = nullptr;
    int32_t lastColumn = 0;
};
GlmLaunchData LaunchedData();  // analysisData() as it stands

// Fills the observation fields; false (nothing else done) when the data cannot be read.
// Incomplete rows are dropped; dropped reports how many.
bool PrepareLogisticData(GlmModelState& state, const GlmLaunchData& data, int32_t& dropped);
bool PreparePoissonData(GlmModelState& state, const GlmLaunchData& data, bool& exposure,
                        int32_t& dropped);
void WarnDroppedObservations(int32_t count, const GlmPanel& panel);

double LogisticLogLikelihood(const GlmModelState& s);
double PoissonLogLikelihood(const GlmModelState& s);
// The display label of coefficient k (from 1): "Intercept", the predictor's title, or "b" k.
QString CoefficientLabel(const std::vector<QString>& labels, int32_t k, bool hasIntercept);

// The base analyses: false after a fit error (the user has been told; the window goes inert).
bool RunLogisticRegression(GlmModelState& state, const GlmPanel& panel);
bool RunPoissonRegression(GlmModelState& state, const GlmPanel& panel);

// Hosmer-Lemeshow grouping of the fitted proportions into at most 10 groups of about equal
// subjects; records of equal proportion keep their order.
struct HosmerLemeshowResult {
    double statistic = 0;
    int32_t groups = 0;  // groups formed (the last group's number)
    int32_t df = 0;      // non-empty groups - 2
};
HosmerLemeshowResult HosmerLemeshow(const GlmModelState& s);

void ReportLogisticModelAnalysis(GlmModelState& state, const GlmPanel& panel);
void ReportPoissonModelAnalysis(GlmModelState& state, const GlmPanel& panel);
void ReportLogisticOddsRatios(const GlmModelState& state, const GlmPanel& panel);
void ReportIncidenceRateRatios(const GlmModelState& state, const GlmPanel& panel);

// Per-observation statistics of the fits and residuals options, MissingValue where they cannot
// be formed; the same values go to the report and to the worksheet.
struct LogisticFitRow {
    double trials, shownResponders, proportion, deviance, pearson, leverage, stdPearson, deltaBeta,
        stdDeltaBeta, deltaDeviance, deltaChi;
};
LogisticFitRow LogisticFitStatistics(const GlmModelState& s, int32_t i);
struct PoissonFitRow {
    double observed, expected, observedIncidence, expectedIncidence, residual, freemanTukey,
        deviance, pearson, leverage, stdPearson;
};
PoissonFitRow PoissonFitStatistics(const GlmModelState& s, int32_t i);
void ReportLogisticFitsResiduals(const GlmModelState& state, const GlmPanel& panel);
void ReportPoissonFitsResiduals(const GlmModelState& state, const GlmPanel& panel);

// Classification at a cut-off: subjects as whole numbers.
struct ClassificationCounts {
    int32_t tp = 0, fp = 0, fn = 0, tn = 0;
};
ClassificationCounts TallyClassification(const GlmModelState& s, double cutoff);
// Koopman's score limits for (X1/N1) / (X2/N2).
void LikelihoodRatioLimits(double X2, double X1, double N2, double N1, double z, double& lower,
                           double& upper);
void ReportLogisticClassification(const GlmModelState& state, const GlmPanel& panel);
void PredictLogisticResponse(const GlmModelState& state, const GlmPanel& panel);

// Draws re-samples of the subjects, refits each and reports bias-corrected percentile limits
// of the odds ratios; the model is left as it was.
void BootstrapLogisticRegression(const GlmModelState& state, const GlmPanel& panel);
// The observation (from 1) that holds subject t (1..N), given the running subject totals.
int32_t DrawnObservation(const std::vector<double>& cumulative, double t);

}  // namespace korvane::analyses::glm
