// clinical_epidemiology_computation.cpp: retrospective risk, numbers needed to treat, the
// diagnostic 2 x 2 test, likelihood ratios and screening-test error probabilities.
//
// Method: Woolf's logit limits and the conditional maximum likelihood odds ratio with exact and
// mid-P limits; the population attributable risk of a case-control study with its variance
// (Walter, Am J Epidemiol 1975;101:6-16); numbers needed to treat from the risk difference and,
// at a baseline risk, from the relative risk, the relative risk of no event and the odds ratio
// (Altman, BMJ 1998;317:1309-1312); exact binomial limits of proportions and Koopman's score
// limits of ratios of proportions (Biometrics 1984;40:513-517); Bayes' theorem for the
// probabilities of false screening results.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/clinical_epidemiology_computation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numeric/numlib_routines.h"
#include "numeric/power_functions.h"
#include "numeric/proportion_intervals.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/vb_conversions.h"
#include "report/report_numbers.h"

namespace korvane::analyses::counts {

using numeric::InfinityCode;
using platform::runtime::MissingValue;

namespace {

double NormalQuantile(double p) {
    int32_t fault = 0;
    return numeric::lib::GAUINV(&p, &fault);
}

// The code printed "-infinity": the negative of InfinityCode.
constexpr double kMinusInfinityCode = -InfinityCode;

bool Marker(double x) { return x == MissingValue || x == InfinityCode || x == kMinusInfinityCode; }

// 1 / d, InfinityCode for d = 0; a missing or unbounded d gives no number.
double Reciprocal(double d) {
    if (Marker(d)) return MissingValue;
    return d == 0 ? InfinityCode : 1 / d;
}

// num / den under the same rules, for a den built from inputs that may be markers.
double Ratio(double num, double den) { return den == 0 ? InfinityCode : num / den; }

EventRate Rate(double events, double total, double confidence) {
    EventRate e;
    e.events = events;
    e.total = total;
    e.rate = events / total;
    numeric::ExactBinomialCI(events, total, e.lower, e.upper, confidence, e.note);
    return e;
}

NntGroup Group(double estimate, double first, double second) {
    x_nn_swap(first, second);
    return {estimate, first, second};
}

}  // namespace

numeric::ExactConditionalOutputs ExactOddsRatio(const std::vector<numeric::ExactStratum>& strata,
                                                double confidence, int32_t* code) {
    numeric::ExactConditionalOutputs o;
    bool logScale = false;
    int32_t result = 0;
    numeric::ComputeExactConditionalInference(int32_t(strata.size()), numeric::kExactTwoByTwo,
                                              strata, confidence, o, logScale, result);
    // On some codes the service leaves its outputs alone: its starting zeros are no result.
    if (result != 0) {
        o.Estimate = o.ExactUpper = o.ExactLower = o.MidPUpper = o.MidPLower = MissingValue;
        o.ExactOneSidedP = o.ExactTwoSidedP = o.MidPOneSidedP = o.MidPTwoSidedP = MissingValue;
    }
    if (code != nullptr) *code = result;
    return o;
}

numeric::ExactConditionalOutputs ExactOddsRatio(double a, double b, double c, double d,
                                                double confidence, int32_t* code) {
    return ExactOddsRatio({numeric::TwoByTwoStratum(a, b, c, d)}, confidence, code);
}

RetrospectiveRiskResult ComputeRetrospectiveRisk(double a, double b, double c, double d,
                                                 double confidence) {
    RetrospectiveRiskResult r;
    r.a = a, r.b = b, r.c = c, r.d = d, r.confidence = confidence;
    if (!(b * c > 0 && d * (a + b) > 0 && b * (a + b) > 0 && d * (c + d) > 0 && c + d > 0) ||
        a < 0 || b < 0 || c < 0 || d < 0) {
        r.fault = kClinicalInvalidInput;
        return r;
    }
    r.z = NormalQuantile(1 - (1 - confidence) / 2);
    r.odds = a * d / (b * c);
    r.askExposure = r.odds > 1;
    r.exposureOffered = c / (c + d);
    bool exact = true;
    r.power = numeric::PowerTwoProportions(1 - confidence, a, b, a + c, b + d, exact);
    r.logitShown = a * d > 0;
    if (r.logitShown) {
        const double se = std::sqrt(1 / a + 1 / b + 1 / c + 1 / d);
        r.logitLower = std::exp(std::log(r.odds) - r.z * se);
        r.logitUpper = std::exp(std::log(r.odds) + r.z * se);
    }
    r.exact = ExactOddsRatio(a, b, c, d, confidence);
    return r;
}

AttributableRisk RetrospectiveAttributableRisk(const RetrospectiveRiskResult& r, double pe) {
    AttributableRisk p;
    const double a = r.a, b = r.b, c = r.c, d = r.d, OR = r.odds;
    p.exposure = pe;
    p.par = (OR - 1) * pe / ((OR - 1) * pe + 1);
    const double k = b * (c + d) / (d * (a + b));
    const double v = k * k * (a / (b * (a + b)) + c / (d * (c + d)));
    p.lower = p.par - r.z * std::sqrt(v);
    p.upper = p.par + r.z * std::sqrt(v);
    return p;
}

double ExposureFromAnswer(const QString& answer, double offered) {
    const double pe = platform::runtime::ParseNumberInput(answer);
    if (answer.isEmpty() || pe == MissingValue || pe < 0 || pe > 1) return offered;
    return pe;
}

QString x_ben_harm(double x, bool roundUp) {
    if (x == MissingValue) return QStringLiteral("*");
    QString number;
    if (x == InfinityCode)
        number = QStringLiteral("infinity");
    else
        number = roundUp ? report::FormatWholeRoundedUp(std::fabs(x))
                         : report::FormatStatDefault(std::fabs(x));
    return number + (x < 0 ? QStringLiteral("_harm") : QStringLiteral("_benefit"));
}

void x_nn_swap(double& lower, double& upper) {
    if (lower < 0 && upper < 0) {
        if (lower < upper) std::swap(lower, upper);
    } else if (lower > upper) {
        std::swap(lower, upper);
    }
}

NumberNeededToTreatResult ComputeNumberNeededToTreat(double nC, double eC, double nT, double eT,
                                                     const QString& peerText, double confidence) {
    NumberNeededToTreatResult r;
    r.confidence = confidence;
    if (nT < eT) std::swap(nT, eT);
    if (nC < eC) std::swap(nC, eC);
    if (!(nC >= 1 && nT >= 1) || eC < 0 || eT < 0) {
        r.fault = kClinicalInvalidInput;
        return r;
    }
    const double z = NormalQuantile(1 - (1 - confidence) / 2);
    r.control = Rate(eC, nC, confidence);
    r.treated = Rate(eT, nT, confidence);
    const double CER = r.control.rate, EER = r.treated.rate;
    // 0/0: with no events in either group the ratio is undefined, not unbounded.
    r.rr = CER == 0 ? (EER == 0 ? MissingValue : InfinityCode) : EER / CER;
    numeric::RatioOfProportionsCI(eC, eT, nC, nT, z, r.rrLower, r.rrUpper);
    r.controlNonEvent = Rate(nC - eC, nC, confidence);
    r.treatedNonEvent = Rate(nT - eT, nT, confidence);
    r.rrne = CER == 1 ? (EER == 1 ? MissingValue : InfinityCode) : (1 - EER) / (1 - CER);
    numeric::RatioOfProportionsCI(nC - eC, nT - eT, nC, nT, z, r.rrneLower, r.rrneUpper);
    const numeric::ExactConditionalOutputs o = ExactOddsRatio(eT, nT - eT, eC, nC - eC, confidence);
    r.orLower = o.ExactLower;
    r.orUpper = o.ExactUpper;
    const double orDen = (nT - eT) * eC;
    r.oddsRatio = orDen == 0 ? MissingValue : eT * (nC - eC) / orDen;
    // Without control events (CER - EER) / CER is unbounded below once the treated have any,
    // as 1 - RR is at an unbounded limit of RR.
    // With no events in either group the reduction is 0/0 as the relative risk is, and so are
    // its limits.
    const bool noEvents = CER == 0 && EER == 0;
    r.rrr = CER == 0 ? (EER > 0 ? kMinusInfinityCode : MissingValue) : (CER - EER) / CER;
    auto reduction = [noEvents](double rr) {
        if (noEvents || rr == MissingValue) return MissingValue;
        return rr == InfinityCode ? kMinusInfinityCode : 1 - rr;
    };
    r.rrrLower = reduction(r.rrLower);
    r.rrrUpper = reduction(r.rrUpper);
    if (r.rrrUpper == kMinusInfinityCode ||
        (!Marker(r.rrrLower) && !Marker(r.rrrUpper) && r.rrrLower > r.rrrUpper))
        std::swap(r.rrrLower, r.rrrUpper);
    r.arr = CER - EER;
    numeric::DifferenceOfProportionsCI(int32_t(std::nearbyint(eC)), int32_t(std::nearbyint(nC)),
                                       int32_t(std::nearbyint(eT)), int32_t(std::nearbyint(nT)),
                                       r.arrLower, r.arrUpper, z, 100 * confidence);
    if (!Marker(r.arrLower) && !Marker(r.arrUpper) && r.arrLower > r.arrUpper)
        std::swap(r.arrLower, r.arrUpper);
    r.nnt = Group(Reciprocal(r.arr), Reciprocal(r.arrLower), Reciprocal(r.arrUpper));

    r.baseline = platform::runtime::IsNumeric(peerText);
    if (!r.baseline) return r;
    double peer = platform::runtime::ParseNumberInput(peerText);
    if (peer >= 0 && peer <= 1) {
    } else if (peer > 1 && peer < 100) {
        peer /= 100;
        r.peerNote = QStringLiteral("(from percentage) ");
    } else {
        peer = CER;
        r.peerNote = QStringLiteral("(reset to control event rate) ");
    }
    r.peer = peer;
    r.fromArr = r.nnt;
    auto fromRrr = [&](double rrr) { return Marker(rrr) ? MissingValue : Ratio(1, peer * rrr); };
    r.fromRrr = Group(fromRrr(r.rrr), fromRrr(r.rrrLower), fromRrr(r.rrrUpper));
    auto fromRrne = [&](double rrne) {
        return Marker(rrne) ? MissingValue : Ratio(1, (1 - peer) * (rrne - 1));
    };
    r.fromRrne = Group(fromRrne(r.rrne), fromRrne(r.rrneLower), fromRrne(r.rrneUpper));
    auto fromOr = [&](double OR) {
        return Marker(OR) ? MissingValue : Ratio(1 - peer * (1 - OR), peer * (1 - peer) * (1 - OR));
    };
    r.fromOr = Group(fromOr(r.oddsRatio), fromOr(r.orLower), fromOr(r.orUpper));
    return r;
}

DiagnosticTestResult ComputeDiagnosticTest(double a, double b, double c, double d,
                                           double confidence) {
    DiagnosticTestResult r;
    r.a = a, r.b = b, r.c = c, r.d = d, r.confidence = confidence;
    r.tot = a + b + c + d;
    if (!(r.tot > 0) || a < 0 || b < 0 || c < 0 || d < 0) {
        r.fault = kClinicalInvalidInput;
        return r;
    }
    auto whole = [](double x) { return std::nearbyint(x); };
    auto row = [&](double value, double x, double n) {
        DiagnosticRow w;
        w.value = value;
        numeric::ExactBinomialCI(x, n, w.lower, w.upper, confidence, w.note);
        return w;
    };
    const double prevalence = (a + c) / r.tot;
    r.prevalence = row(prevalence, a + c, r.tot);
    r.ppv = row(a + b > 0 ? a / (a + b) : MissingValue, a, a + b);
    r.ppv.change = a + b > 0 ? whole(100 * r.ppv.value) - whole(100 * prevalence) : MissingValue;
    r.npv = row(c + d > 0 ? d / (c + d) : MissingValue, d, c + d);
    r.npv.change =
        c + d > 0 ? whole(100 * r.npv.value) - whole(100 * (b + d) / r.tot) : MissingValue;
    // The probability of the disease after a negative test: the complement of the NPV.
    r.postNegative = r.npv;
    r.postNegative.value = c + d > 0 ? 1 - d / (c + d) : MissingValue;
    r.postNegative.change =
        c + d > 0 ? whole(100 * r.postNegative.value) - whole(100 * prevalence) : MissingValue;
    r.sensitivity = row(a + c > 0 ? a / (a + c) : MissingValue, a, a + c);
    r.specificity = row(b + d > 0 ? d / (b + d) : MissingValue, d, b + d);
    const double z = NormalQuantile(1 - (1 - confidence) / 2);
    // Each ratio with its limits from the same counts.
    r.lrPositive = numeric::RatioOfProportions(b, a, b + d, a + c);
    numeric::RatioOfProportionsCI(b, a, b + d, a + c, z, r.lrPositiveLower, r.lrPositiveUpper);
    r.lrNegative = numeric::RatioOfProportions(d, c, b + d, a + c);
    numeric::RatioOfProportionsCI(d, c, b + d, a + c, z, r.lrNegativeLower, r.lrNegativeUpper);
    const numeric::ExactConditionalOutputs o = ExactOddsRatio(a, b, c, d, confidence);
    r.oddsLower = o.ExactLower;
    r.oddsUpper = o.ExactUpper;
    // As the likelihood ratios: 0 when a d = 0 < b c, unbounded when b c = 0 < a d, 0/0 undefined.
    r.odds = b * c > 0 ? a * d / (b * c) : (a * d > 0 ? InfinityCode : MissingValue);
    return r;
}

LikelihoodRatiosResult ComputeLikelihoodRatios(const std::vector<double>& positive,
                                               const std::vector<double>& negative,
                                               double confidence) {
    LikelihoodRatiosResult r;
    r.confidence = confidence;
    const size_t k = std::min(positive.size(), negative.size());
    double P = 0, Q = 0;
    for (size_t i = 0; i < k; ++i) {
        if (positive[i] < 0 || negative[i] < 0) r.fault = kClinicalInvalidInput;
        P += positive[i];
        Q += negative[i];
    }
    if (!(P > 0) || !(Q > 0)) r.fault = kClinicalInvalidInput;
    if (r.fault != 0) return r;
    const double z = NormalQuantile(1 - (1 - confidence) / 2);
    for (size_t i = 0; i < k; ++i) {
        LikelihoodLevel l;
        l.positive = positive[i];
        l.negative = negative[i];
        l.ratio = l.negative > 0 ? (l.positive / P) / (l.negative / Q) : MissingValue;
        numeric::RatioOfProportionsCI(l.negative, l.positive, Q, P, z, l.lower, l.upper);
        r.levels.push_back(l);
    }
    return r;
}

FalseResultProbability ComputeFalseResultProbability(double s, double f, double n) {
    FalseResultProbability r;
    // n below 1 gives no case rate 1/n in (0, 1].
    r.faultBox = !(std::fabs(s - 0.5) < 0.5)   ? 0
                 : !(std::fabs(f - 0.5) < 0.5) ? 1
                 : !(n >= 1)                   ? 2
                                               : -1;
    if (r.faultBox >= 0) {
        r.fault = kClinicalInvalidInput;
        return r;
    }
    const double p = 1 / n;
    r.population = 10000 * p;
    r.falsePositive = (1 - p) * f / (f + p * (s - f));
    r.falseNegative = (1 - s) * p / (1 - f - p * (s - f));
    r.sensitivity = 100 * s;
    r.specificity = 100 * (1 - f);
    return r;
}

}  // namespace korvane::analyses::counts
