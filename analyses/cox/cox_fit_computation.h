// cox_fit_computation.h: the proportional-hazards engine: the data checks and processing
// order, the Newton-Raphson fit of the stratified partial likelihood with Breslow ties, the
// one-pass likelihood evaluator with its Cholesky factorisation and splitting rule, and the
// final estimates with the per-observation baseline results.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "analyses/cox/cox_model_state.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::cox {

using platform::runtime::MissingValue;

// The engine's faults, by the numbers the Cox command words or shows.
enum class CoxFault : int32_t {
    None = 0,
    ZeroTotalWeight = 1,     // no weight among the used observations
    TooFewObservations = 2,  // one observation or none used
    BadTolerance = 3,        // a negative tolerance
    NotConverged = 3,        // the likelihood fell at every step factor
    BadSplittingRatio = 4,   // neither >= 0 nor -1
    IterationLimit = 5,      // unconverged when the iterations ran out
    SplitInIterations = 6,   // a trial evaluation divided a stratum
    BadCensoringCode = 10,   // a code outside 0..3
    NoTerms = 14,
    NegativeWeight = 15,
    PresortedOutOfOrder = 16,
    Singular = 100,  // information matrix not positive semi-definite; + term number
};

// The fit's input: one column per role and one column per term, each of n values, as the
// worksheet rows stand (observation i at index i - 1).
struct CoxFitInput {
    std::vector<double> time;
    std::vector<double> censoring;  // 0 event, 1 censored, 2 and 3 dropped; empty: all events
    std::vector<double> weight;     // frequency weights; empty: all 1
    std::vector<double> stratum;    // empty: one stratum
    std::vector<std::vector<double>> terms;
    int32_t iterationLimit = 30;
    double tolerance = 1e-4;     // 0 means 0.0001
    double splittingRatio = -1;  // -1: no splitting
    bool presorted = false;      // observations already in processing order
};

// Per observation, in input order. Figures of an excluded observation are MissingValue.
struct CoxObservationResult {
    double survival = MissingValue;     // exp(-H) at the observation's time
    double leverage = MissingValue;     // events only
    double coxSnell = MissingValue;     // r x H
    double hazard = MissingValue;       // H, cumulative baseline hazard at covariate means
    double risk = MissingValue;         // r = exp(b'(x - mean))
    double hazardRatio = MissingValue;  // exp(b'x)
};

struct CoxFitResult {
    int32_t fault = 0;  // a CoxFault number, 100 + i for a singular term i
    int32_t m = 0;
    int32_t estimatedTerms = 0;  // terms the factorisation kept
    double logLikelihood = MissingValue;
    double nullLogLikelihood = MissingValue;  // the first evaluation, at b = 0
    std::vector<double> b, se, z;
    std::vector<bool> estimated;     // false where the factorisation dropped the term
    std::vector<double> covariance;  // m x m, row-major
    std::vector<double> means;
    std::vector<int32_t> strata;  // per observation; -1 excluded
    std::vector<CoxObservationResult> observations;
    int32_t missingCovariateCount = 0;
    int32_t iterations = 0;
};

CoxFitResult FitCoxModel(const CoxFitInput& input);

// The fit's input read where it lies: n values at each pointer, observation i at index i.
struct CoxFitData {
    int32_t n = 0;
    const double* time = nullptr;
    const double* censoring = nullptr;  // as CoxFitInput's; nullptr: all events
    const double* weight = nullptr;     // nullptr: all 1
    const double* stratum = nullptr;    // nullptr: one stratum
    std::vector<const double*> terms;
    int32_t iterationLimit = 30;
    double tolerance = 1e-4;
    double splittingRatio = -1;
    bool presorted = false;
};

// The fit of data with, in place of the result's observations and strata, the rows the Cox
// window keeps, one per observation in input order: time, event (censoring 0 or none), stratum
// (-1 excluded), and for the observations used the leverage, Cox-Snell value, risk and hazard
// ratio, each as CoxObservationResult's; rows is complete only without a fault.
CoxFitResult FitCoxModel(const CoxFitData& data, std::vector<CoxObservationRow>& rows);

// The working state of one fit, in processing order; exposed so that the evaluator can be
// driven directly. A fit lays out the observations itself and divides no stratum: it leaves x,
// weight, code, time, order, ties and laidX empty, which only a new layout and per-observation
// evaluations read.
struct CoxFitState {
    int32_t n = 0, m = 0;
    std::vector<double> x;         // n x m, by observation, row-major
    std::vector<double> weight;    // per observation; empty: all 1
    std::vector<int32_t> code;     // rounded censoring code
    std::vector<double> time;      // not read by the evaluator; the fit reads its input's
    std::vector<int32_t> order;    // observation numbers (from 0) in processing order
    std::vector<int32_t> ties;     // size of a tied-event group on its last member
    std::vector<int32_t> stratum;  // 1, 2, ...; -1 excluded
    std::vector<char> varies;      // per term: varies within some stratum
    std::vector<double> means;
    // The splitting rule's score (value 5; empty: all 0) and its running maximum and event
    // minimum.
    std::vector<double> splitScore, runningMax, eventMin;
    // The used observations in processing order, laid out by the first evaluation so that the
    // passes read memory in sequence: observation number, covariates raw and centred (row-major),
    // weight, splitting score, code, stratum and tie-group size. A split of a stratum lays them
    // out again.
    bool laidOut = false;
    // The splitting ratio under which the layout was last found to divide no stratum (NaN:
    // none); neither the scores nor the layout move with the coefficients, so the finding
    // holds until the layout changes.
    double unsplitRatio = std::numeric_limits<double>::quiet_NaN();
    std::vector<int32_t> laidObservation, laidCode, laidStratum, laidTies;
    std::vector<double> laidX, laidCentred, laidWeight, laidSplitScore;
    // The risks of the last evaluation with the observed information or per-observation
    // results, and its coefficients.
    std::vector<double> laidRisk, riskBeta;
};

struct CoxEvaluation {
    int32_t fault = 0;
    double logLikelihood = 0;
    std::vector<double> step;         // the Newton step, information inverse times score
    std::vector<double> factor;       // m x m upper factor R, R'R = information
    std::vector<double> risk;         // exp(clamped b'(x - mean)) per observation
    std::vector<double> hazardRatio;  // exp(clamped b'x)
    bool split = false;
};

// One pass over the processing order at the coefficients beta (with the splitting rule
// repeating it when it divides a stratum). Without perObservation, risk and hazardRatio are
// left empty.
CoxEvaluation EvaluateCoxLikelihood(CoxFitState& state, const std::vector<double>& beta,
                                    bool fullInformation, double splittingRatio,
                                    bool perObservation = true);

// Upper Cholesky factor of the n x n matrix a (upper triangle read, row-major) with
// tolerance eta; zero pivots within the tolerance give zero rows. Returns 0, 1 for a bad
// tolerance, 2 when the matrix is not positive semi-definite.
int32_t CholeskyFactor(int32_t n, const std::vector<double>& a, std::vector<double>& u, double eta,
                       int32_t& rank);

// a / b guarded against underflow and overflow; MissingValue for 0/0 and missing operands.
double SafeDivide(double a, double b);

}  // namespace korvane::analyses::cox
