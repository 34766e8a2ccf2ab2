// glm_model_computation.h: the figures of the logistic and Poisson reports that need no window:
// the observations prepared from the launcher's columns, log-likelihoods, the Hosmer-Lemeshow
// grouping, per-observation fits and residuals, classification counts, Koopman's score limits
// and the bootstrap's subject search.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "analyses/glm/glm_fit_computation.h"
#include "analyses/regression/glm_model_state.h"
#include "worksheet/analysis_data.h"

namespace korvane::analyses::glm {

using platform::runtime::MissingValue;
using regression::GlmModelState;

// The logistic launcher's merge of covariate patterns over rows 1..n of the fetched columns
// (element 0 unused): the rows of one pattern merge into the first complete row of weight 1
// that carries it, which takes their totals and responders in row order; a row that is
// incomplete or weighted otherwise is never merged into. Returns the rows left, in order.
std::vector<int32_t> MergeCovariatePatterns(std::vector<double>& total,
                                            std::vector<double>& responders,
                                            const std::vector<double>& weight,
                                            const std::vector<std::vector<double>>& x, int32_t n);

// The Poisson launcher's rows (from 1) of n: those with events, predictors and, when given,
// exposure and weight.
std::vector<int32_t> CompletePoissonRows(const std::vector<std::vector<double>>& base,
                                         const std::vector<std::vector<double>>& x, bool exposure,
                                         bool weighted, int32_t n);

// The columns the launchers hand the regression window, from the fetched columns of allRows
// rows (element 0 unused) and the rows kept: total (or events), response (or exposure),
// weight, the predictors and each kept row's number, the kept rows from element 1 and 0 below
// them. The fetched columns become those columns.
std::vector<std::vector<double>> GlmWindowColumns(std::vector<std::vector<double>> base,
                                                  std::vector<std::vector<double>> x,
                                                  const std::vector<int32_t>& rows,
                                                  int32_t allRows);

// The data the launcher left: columns as the launcher laid them out (element 0 unused), their
// records and the last predictor column.
struct GlmLaunchData {
    const std::vector<std::vector<double>>* columns = nullptr;
    const std::vector<worksheet::ColumnRecord>* records = nullptr;
    int32_t lastColumn = 0;
};
GlmLaunchData LaunchedData();  // analysisData() as it stands

// The choices of the options form, as the launcher leaves them.
struct GlmLaunchOptions {
    bool intercept = true;
    double precision = 1e-7;
    bool weights = false;
    bool exposure = false;  // Poisson: the exposure is given
};

// Fill the observation fields; false (nothing else done) when the data cannot be read.
// Incomplete rows are dropped; dropped says how many.
bool PrepareLogisticData(GlmModelState& state, const GlmLaunchData& data,
                         const GlmLaunchOptions& options, int32_t& dropped);
bool PreparePoissonData(GlmModelState& state, const GlmLaunchData& data,
                        const GlmLaunchOptions& options, int32_t& dropped);
// zeroExposures: how many of the dropped rows had every value but an exposure of 0 or less,
// whose logarithm the offset cannot take.
bool PreparePoissonData(GlmModelState& state, const GlmLaunchData& data,
                        const GlmLaunchOptions& options, int32_t& dropped, int32_t& zeroExposures);

// The fits the regression window runs on prepared observations: the model of the intercept
// alone, for the comparison (its deviance, df and log-likelihood; none without an intercept or
// when that fit fails), then the full model, and for a logistic model the search for a
// separation of the outcome. The full fit's figures go to s; the result returned is that fit's
// without its per-observation figures, which s took. offset: the log exposures, when given.
GlmFitResult FitGlmModels(GlmModelState& s, bool poisson, const std::vector<double>& offset);
// Whether the window reports a fit with this code.
bool GlmFitAccepted(int32_t fault);

double LogisticLogLikelihood(const GlmModelState& s);
double PoissonLogLikelihood(const GlmModelState& s);
// The figures common to the logistic and Poisson model analyses. The log-likelihood is that of
// the individual subjects (a binomial pattern of n subjects is n Bernoulli terms, no binomial
// coefficient; a Poisson count keeps its -ln y!), so that AIC = -2 L + 2 p and
// Schwarz = -2 L + p ln(subjects) with p the rank of the fit are those of R's AIC() and BIC()
// of the same model fitted to one row per subject, and rank models the right way round.
// McFadden's R-squared is 1 - L / L0; the deviance-explained ratio is kept apart.
struct GlmModelStatistics {
    double x2 = 0;  // Pearson chi-square, 0 without residual df
    double ll = MissingValue;
    double aic = MissingValue, schwarz = MissingValue;
    double subjects = 0;                  // n of Schwarz's ln n
    double lr = MissingValue;             // D0 - D
    double devianceRatio = MissingValue;  // LR / D0
    double mcFadden = MissingValue;       // 1 - L / L0
};
GlmModelStatistics ModelStatistics(const GlmModelState& s, bool poisson);

// The display label of coefficient k (from 1): "Intercept", the predictor's title, or "b" k.
QString CoefficientLabel(const std::vector<QString>& labels, int32_t k, bool hasIntercept);

// Hosmer-Lemeshow grouping of the fitted proportions into at most 10 groups of about equal
// subjects; records of equal proportion keep their order.
struct HosmerLemeshowResult {
    double statistic = 0;
    int32_t groups = 0;  // groups formed (the last group's number)
    int32_t df = 0;      // non-empty groups - 2
};
HosmerLemeshowResult HosmerLemeshow(const GlmModelState& s);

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
// Classification at a cut-off: subjects as whole numbers.
struct ClassificationCounts {
    int32_t tp = 0, fp = 0, fn = 0, tn = 0;
};
ClassificationCounts TallyClassification(const GlmModelState& s, double cutoff);
// The area under the empirical ROC curve of the fitted proportions: every fitted proportion is
// a cut-off, counted as TallyClassification counts it, and the trapezoidal rule joins the
// points, so that subjects of equal proportion count a half (the c statistic, pROC's auc).
// MissingValue without responders or without non-responders.
double ClassificationRocArea(const GlmModelState& s);
// The variance of the linear predictor x'b of a logistic model at the parameter values x
// (ParameterCount of them from 0, the intercept's 1 first), without its dispersion: the inverse
// of X'WX at the fitted proportions taken over the predictors centred on their means, where it
// keeps its digits beside predictors far from 0 (the packed covariance of the coefficients
// loses them there, to cancellation). MissingValue when that cross-product is singular.
double LogisticLinearPredictorVariance(const GlmModelState& s, const std::vector<double>& x);
// Koopman's score limits for (X1/N1) / (X2/N2).
void LikelihoodRatioLimits(double X2, double X1, double N2, double N1, double z, double& lower,
                           double& upper);
// The observation (from 1) that holds subject t (1..N), given the running subject totals.
int32_t DrawnObservation(const std::vector<double>& cumulative, double t);

}  // namespace korvane::analyses::glm
