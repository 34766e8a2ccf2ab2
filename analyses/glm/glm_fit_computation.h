// glm_fit_computation.h: the logistic and Poisson fit drivers: data checks, starting values,
// the iteratively reweighted least-squares fit over a Householder triangularisation and a
// singular value decomposition, and the figures derived from the fit (residual df, deviance
// residuals, leverages, packed covariance, standard errors).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "analyses/glm/plane_rotation_computation.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::glm {

using platform::runtime::MissingValue;

// The fit's error codes, as the logistic and Poisson reports word them.
inline constexpr int32_t kGlmFitted = 0;
inline constexpr int32_t kGlmInvalidArguments = 1;  // n < 2, p < 1, k < 1, limit or tolerance < 0
inline constexpr int32_t kGlmNegativeWeight = 2;    // weights in use and a prior weight < 0
inline constexpr int32_t kGlmInvalidModel = 3;      // include < 0, columns != k, active < k
inline constexpr int32_t kGlmNegativeTrials = 4;    // logistic: trials < 0
inline constexpr int32_t kGlmInvalidResponse = 5;   // y < 0, or (logistic) y > trials
inline constexpr int32_t kGlmBoundaryHit = 6;       // a fitted mean off the family's range
inline constexpr int32_t kGlmDecompositionFailed = 7;
inline constexpr int32_t kGlmNotConverged = 8;   // iteration limit exceeded; figures valid
inline constexpr int32_t kGlmRankChanged = 9;    // figures valid
inline constexpr int32_t kGlmNoResidualDf = 10;  // figures valid, no leverages
inline constexpr int32_t kGlmNoWorkStorage = 99;

// One fit. Observation i is at index i - 1 of every per-observation vector; the design is
// row-major, n rows of p values.
struct GlmFitInput {
    bool intercept = true;    // prepend a column of ones
    bool useOffset = false;   // false: the offset is taken as 0
    bool useWeights = false;  // prior weights in use
    int32_t n = 0;
    int32_t p = 0;
    std::vector<double> design;    // n x p
    std::vector<int32_t> include;  // p entries: >= 1 in the model, 0 left out, < 0 invalid
    int32_t k = 0;                 // parameters: the included columns, plus 1 with intercept
    std::vector<double> response;  // responders (logistic) or events (Poisson)
    // Logistic: trials (an observation with 0 trials is inactive). Poisson: exposure or 1,
    // not used for the mean; empty reads as all 1.
    std::vector<double> size;
    std::vector<double> priorWeights;  // read when useWeights; empty reads as all 1
    std::vector<double> offset;        // read when useOffset (e.g. log exposure); empty: 0
    double tolerance = 1e-7;           // below 1.11022302462516E-16 runs with ten times that
    int32_t iterationLimit = 0;        // 0 runs with 10
};

// Codes 1..5 and 99 leave every figure empty or MissingValue; 6 and 7 fill only the
// coefficients, fitted means, deviance, rank and iterations as the fit left them; 8 and 9 fill
// everything; 10 everything but the leverages (MissingValue).
struct GlmFitResult {
    int32_t fault = kGlmNoWorkStorage;  // one of the kGlm... codes
    double deviance = MissingValue;
    int32_t residualDf = 0;  // active observations minus rank
    int32_t rank = 0;
    int32_t iterations = 0;   // passes of the fit, the final one included (both fits on a refit)
    int32_t activeCount = 0;  // observations that took part in the fit
    std::vector<double> coefficients;    // k, in design-column order, the intercept first
    std::vector<double> standardErrors;  // k; 0 for a parameter whose variance is not positive
    // Packed upper triangle by columns: element (i, j), 1 <= i <= j <= k, at index
    // j(j - 1)/2 + i - 1; no dispersion factor.
    std::vector<double> covariance;
    std::vector<double> fittedMeans;        // n: expected responders m pi, or expected events
    std::vector<double> varianceScales;     // n: 1 / sqrt(V(mu)), 0 for inactive observations
    std::vector<double> devianceResiduals;  // n, signed
    std::vector<double> leverages;          // n: diagonal of the weighted hat matrix
    // After the fit: weights are in use when the caller's were or an observation was dropped
    // for complete determination; dropped observations have prior weight 0.
    bool weightsUsed = false;
    std::vector<double> priorWeights;  // n
    std::vector<double> offset;        // n, as used (0 without offset)
    // Observations (from 1) dropped for complete determination, in the order met, and the
    // sentence that lists them ("" when none).
    std::vector<int32_t> dropped;
    QString droppedText;
    // What the fit met beside its code: code 10 replaces 8 and 9, and both can have happened.
    bool iterationLimitReached = false;
    bool rankChanged = false;
};

// Binomial counts with the logit link.
GlmFitResult FitLogisticRegression(const GlmFitInput& input);
// Counts with the log link.
GlmFitResult FitPoissonRegression(const GlmFitInput& input);

// The per-observation figures a fit forms: all of them; the fitted means, deviance residuals
// and leverages; or the fitted means alone. Short of all, the prior weights come back only when
// the fit used them or dropped an observation, and the variance scales and offset not at all.
enum class GlmFigures { All, Diagnostics, Means };

// One fit over data read where they lie, as GlmFitInput describes them, for a caller that holds
// them already: at a million rows a copy of the design costs more than a pass of the fit. The
// caller's sizes are not checked; every array given holds n values (the design n x p).
struct GlmFitData {
    bool intercept = true;
    bool useOffset = false;
    bool useWeights = false;
    int32_t n = 0;
    int32_t p = 0;
    // nullptr: the intercept alone, given as a column of ones (intercept false, p = k = 1).
    const double* design = nullptr;
    const int32_t* include = nullptr;
    int32_t k = 0;
    const double* response = nullptr;
    const double* size = nullptr;          // nullptr reads as all 1
    const double* priorWeights = nullptr;  // read when useWeights; nullptr reads as all 1
    const double* offset = nullptr;        // read when useOffset; nullptr reads as 0
    double tolerance = 1e-7;
    int32_t iterationLimit = 0;
    GlmFigures figures = GlmFigures::All;
};
GlmFitResult FitLogisticRegression(const GlmFitData& data);
GlmFitResult FitPoissonRegression(const GlmFitData& data);

// Separation of a binomial outcome: some combination of the predictors splits the responders
// from the non-responders (completely, or with ties on the dividing line), so the likelihood
// has no maximum and the coefficients grow without bound over the iterations. It shows in a
// fit as fitted probabilities numerically 0 or 1 (observations dropped for complete
// determination among them).
struct GlmSeparation {
    bool found = false;
    bool complete = false;         // the deviance goes to 0: no observation is left uncertain
    std::vector<int32_t> columns;  // design columns (from 0) that separate the outcome alone
};
// design: n x p row-major as GlmFitInput; response, trials and (empty for none) prior weights
// per observation; fit: the logistic fit of that design.
GlmSeparation FindLogisticSeparation(int32_t n, int32_t p, const std::vector<double>& design,
                                     const std::vector<double>& response,
                                     const std::vector<double>& trials,
                                     const std::vector<double>& priorWeights,
                                     const GlmFitResult& fit);

// The engine under the drivers, exposed for its tests. Vectors are indexed from 1 (index 0
// unused) as the fit addresses them.

inline constexpr int32_t kGlmLogistic = 1;
inline constexpr int32_t kGlmPoisson = 2;
// -ln(eps): a linear predictor this large determines the outcome completely.
inline constexpr double kGlmDeterminationBound = 36.7368005696771;

// Per-observation values addressed from 1 over storage from 0, so that a result can take the
// storage over as it stands.
struct GlmObservations {
    std::vector<double> values;  // n
    double& operator[](int32_t i) { return values[static_cast<size_t>(i) - 1]; }
    const double& operator[](int32_t i) const { return values[static_cast<size_t>(i) - 1]; }
};

// The caller's values, read where they are (from 1); without them each reads as absent.
struct GlmSizes {
    const double* values = nullptr;  // n
    double absent = 1;
    double operator[](int32_t i) const {
        return values ? values[static_cast<size_t>(i) - 1] : absent;
    }
};

// The working arrays of one iteratively reweighted least-squares fit; the drivers size and
// fill them, and a second call continues from what the first left.
struct GlmIterativeFit {
    int32_t family = kGlmLogistic;
    bool intercept = false;
    bool weightsFlag = false;  // set by the fit when it drops an observation
    int32_t n = 0;
    int32_t p = 0;
    int32_t k = 0;
    const double* design = nullptr;  // n x p, row-major, from 0
    std::vector<int32_t> columns;    // the included predictor columns (from 0), in order
    // Per included column, the fit reads (x - centre) * factor: the drivers centre each
    // column on its mean (with an intercept) and scale it by a power of two near its spread,
    // so that beta holds the coefficients of those columns. Empty reads as 0 and 1.
    std::vector<double> centre, factor;
    GlmSizes y;                     // 1..n
    GlmSizes offset{nullptr, 0.0};  // 1..n
    GlmSizes m;                     // 1..n: trials, or the Poisson exposure (negative: boundary)
    // 1..n, the prior weights; empty while every observation is active with weight 1, which
    // is then what they read as.
    GlmObservations w;
    int32_t active = 0;
    double deviance = 0;
    int32_t rank = 0;
    std::vector<double> beta;       // 1..k
    GlmObservations mu, eta, d, e;  // 1..n: means, linear predictor, 1/sqrt(V), weight roots
    GlmObservations ex;             // 1..n: e^eta of the active rows, as the means were formed
    // workRows x (k + 1) by columns: a block of rows of the weighted design, then the working
    // response; after a pass rows 1..rank hold v_l / s_l. workRows is GlmWorkRows(n, k).
    std::vector<double> work;
    int32_t workRows = 0;
    std::vector<double> s;  // 1..2k: reflection leaders, singular values, their reciprocals
    double tolerance = 0;
    int32_t iterationLimit = 0;
    int32_t passes = 0;
    int32_t status = 0;         // 0 converged, 1 boundary, 2 decomposition, 3 limit, 4 rank changed
    bool limitReached = false;  // status 3 was set at some time, whatever replaced it
    bool rankChanged = false;   // status 4 likewise
    QString droppedText;
    std::vector<int32_t> dropped;
};

// The rows of the design a pass reduces at a time, and the rows of the work block: the whole
// design when it has no more rows than a block, else a block under the k rows of the triangle.
int32_t GlmBlockRows(int32_t k);
int32_t GlmWorkRows(int32_t n, int32_t k);

void FitGlmIterative(GlmIterativeFit& fit);

// Twice the deviance contributions, on the count scale; 0 where a logarithm fails.
double BinomialDevianceTerm(double mu, double y, double m);
// A mean that is not positive sets flag to -1.
double PoissonDevianceTerm(double mu, double y, double& flag);

// Singular values counted while above eps times the running maximum.
int32_t RankFromSingularValues(int32_t k, const double* s);

}  // namespace korvane::analyses::glm
