// clinical_epidemiology_computation.h: the typed clinical-epidemiology tests: retrospective risk,
// the number needed to treat, the diagnostic 2 x 2 test, likelihood ratios by test level and the
// false result probabilities of a screening test.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "analyses/counts/prospective_risk_computation.h"
#include "numeric/exact_conditional.h"

namespace korvane::analyses::counts {

inline constexpr int32_t kClinicalInvalidInput = 1;

// Exact conditional inference on 2 x 2 strata; every output MissingValue unless the service
// returned 0. The service's code goes into code when it is given.
numeric::ExactConditionalOutputs ExactOddsRatio(const std::vector<numeric::ExactStratum>& strata,
                                                double confidence, int32_t* code = nullptr);
// The same on one stratum: a group one with the outcome, b group two with it, c and d without.
numeric::ExactConditionalOutputs ExactOddsRatio(double a, double b, double c, double d,
                                                double confidence, int32_t* code = nullptr);

// ---- Retrospective risk -------------------------------------------------------------------

struct RetrospectiveRiskResult {
    double a = 0, b = 0, c = 0, d = 0, confidence = 0.95, z = 0;
    double odds = 0, power = 0;
    bool logitShown = false;
    double logitLower = 0, logitUpper = 0;
    numeric::ExactConditionalOutputs exact;
    bool askExposure = false;    // odds ratio above 1: the population exposure is asked
    double exposureOffered = 0;  // c / (c + d)
    int32_t fault = 0;
};
RetrospectiveRiskResult ComputeRetrospectiveRisk(double a, double b, double c, double d,
                                                 double confidence);

AttributableRisk RetrospectiveAttributableRisk(const RetrospectiveRiskResult& r, double exposure);
// The exposure proportion of an answer: blank, missing or outside 0 to 1 gives the offered one.
double ExposureFromAnswer(const QString& answer, double offered);

// ---- Number needed to treat -----------------------------------------------------------------

struct EventRate {
    double events = 0, total = 0, rate = 0, lower = 0, upper = 0;
    QString note;
};
struct NntGroup {
    double estimate = 0, first = 0, second = 0;  // the limits in reporting order
};
struct NumberNeededToTreatResult {
    double confidence = 0.95;
    EventRate control, treated, controlNonEvent, treatedNonEvent;
    double rr = 0, rrLower = 0, rrUpper = 0;
    double rrne = 0, rrneLower = 0, rrneUpper = 0;
    double oddsRatio = 0, orLower = 0, orUpper = 0;
    double rrr = 0, rrrLower = 0, rrrUpper = 0;
    double arr = 0, arrLower = 0, arrUpper = 0;
    NntGroup nnt;
    bool baseline = false;  // the baseline-risk block
    double peer = 0;
    QString peerNote;
    NntGroup fromArr, fromRrr, fromRrne, fromOr;
    int32_t fault = 0;
};
// peerText is the expected-risk box as typed (not a number: no baseline block).
NumberNeededToTreatResult ComputeNumberNeededToTreat(double nC, double eC, double nT, double eT,
                                                     const QString& peerText, double confidence);
// The number text of a number needed to treat and "_benefit" or "_harm".
QString x_ben_harm(double x, bool roundUp);
// Puts two limits of a number needed to treat in reporting order.
void x_nn_swap(double& lower, double& upper);

// ---- Diagnostic 2 x 2 test ------------------------------------------------------------------

struct DiagnosticRow {
    double value = 0, lower = 0, upper = 0;
    QString note;
    double change = 0;  // predictive rows: the change from the pre-test probability, in per cent
};
struct DiagnosticTestResult {
    double a = 0, b = 0, c = 0, d = 0, tot = 0, confidence = 0.95;
    DiagnosticRow prevalence, ppv, npv, postNegative, sensitivity, specificity;
    double lrPositive = 0, lrPositiveLower = 0, lrPositiveUpper = 0;
    double lrNegative = 0, lrNegativeLower = 0, lrNegativeUpper = 0;
    double odds = 0, oddsLower = 0, oddsUpper = 0;
    int32_t fault = 0;
};
DiagnosticTestResult ComputeDiagnosticTest(double a, double b, double c, double d,
                                           double confidence);

// ---- Likelihood ratios ----------------------------------------------------------------------

struct LikelihoodLevel {
    double positive = 0, negative = 0, ratio = 0, lower = 0, upper = 0;
};
struct LikelihoodRatiosResult {
    std::vector<LikelihoodLevel> levels;
    double confidence = 0.95;
    int32_t fault = 0;
};
LikelihoodRatiosResult ComputeLikelihoodRatios(const std::vector<double>& positive,
                                               const std::vector<double>& negative,
                                               double confidence);

// ---- False result probability ---------------------------------------------------------------

struct FalseResultProbability {
    double population = 0;                    // cases per 10,000
    double sensitivity = 0, specificity = 0;  // per cent
    double falsePositive = 0, falseNegative = 0;
    int32_t fault = 0;
    int32_t faultBox = -1;  // the first box refused: 0 the sensitivity, 1 the rate, 2 n
};
// A sensitivity or false-positive rate outside (0, 1), or n below 1, is invalid input.
FalseResultProbability ComputeFalseResultProbability(double s, double f, double n);

}  // namespace korvane::analyses::counts
