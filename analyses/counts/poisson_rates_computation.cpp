// poisson_rates_computation.cpp: exact Poisson limits and the two-rate comparison.
//
// Method: the exact limits are those of Garwood (1936) through the chi-square quantile; the
// rate ratio's limits are the Clopper-Pearson limits of the exposed share of the cases turned
// into limits of the ratio (Breslow and Day 1987, vol. II, 3.3); the chi-square test of equal
// rates is conditional on the total of cases (Rothman and Greenland, Modern Epidemiology).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/poisson_rates_computation.h"

#include <cmath>
#include <vector>

#include "numeric/numlib_routines.h"
#include "numeric/tail_areas.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::counts {

using platform::runtime::MissingValue;

namespace {

double ChiSquareQuantile(double p, double df) {
    int32_t fault = 0;
    const double q = numeric::lib::PPCHI2(&p, &df, &fault);
    return fault == 0 ? q : MissingValue;
}

double FQuantile(double dfd, double dfn, double p) { return numeric::lib::FFROMP(&dfd, &dfn, &p); }

double NormalQuantile(double p) {
    int32_t fault = 0;
    return numeric::lib::GAUINV(&p, &fault);
}

}  // namespace

void PoissonRateExactLimits(double alpha, double x, double t, double& lower, double& upper) {
    lower = upper = MissingValue;
    if (!(x >= 0) || !std::isfinite(x)) return;
    const double lo = x == 0 ? 0.0 : ChiSquareQuantile(alpha / 2, 2 * x);
    const double up = ChiSquareQuantile(1 - alpha / 2, 2 * x + 2);
    if (lo != MissingValue) lower = lo / 2 / t;
    if (up != MissingValue) upper = up / 2 / t;
}

double TypedConfidence(double typedPercent) {
    const double c = typedPercent / 100;
    return c > 0 && c < 1 ? c : 0.95;
}

PoissonRateInterval ComputePoissonRateInterval(double events, double time, double confidence) {
    PoissonRateInterval r;
    r.confidence = confidence;
    r.events = events;
    r.timeReplaced = !(time > 0);
    r.time = r.timeReplaced ? 1.0 : time;
    r.rate = r.events / r.time;
    PoissonRateExactLimits(1 - confidence, r.events, r.time, r.lower, r.upper);
    return r;
}

TwoRatesResult CompareTwoRates(double a, double b, double pt1, double pt2, double confidence,
                               bool conditional) {
    TwoRatesResult r;
    r.confidence = confidence;
    r.a = a, r.b = b, r.pt1 = pt1, r.pt2 = pt2;
    r.m = a + b;
    r.pt = pt1 + pt2;
    // A negative count would make rates, ratio and limits out of any distribution.
    if (!(r.m > 0) || !(pt1 > 0) || !(pt2 > 0) || a < 0 || b < 0) {
        r.fault = kRatesInvalidInput;
        return r;
    }
    r.ir1 = a / pt1;
    r.ir2 = b / pt2;
    r.ird = r.ir1 - r.ir2;
    const double E = r.m * pt1 / r.pt, V = r.m * pt1 * pt2 / (r.pt * r.pt);
    r.chi2 = (a - E) * (a - E) / V;
    r.p = numeric::ChiSquareTailP(r.chi2, 1);
    const double z = NormalQuantile(1 - (1 - confidence) / 2);
    if (r.chi2 == 0) {
        r.diffLower = r.diffUpper = MissingValue;
    } else {
        const double se = std::sqrt(r.ird * r.ird / r.chi2);
        r.diffLower = r.ird - z * se;
        r.diffUpper = r.ird + z * se;
    }
    const double half = (1 - confidence) / 2;
    r.irrLower = a == 0 ? 0.0 : (pt2 / pt1) * (a / (b + 1)) / FQuantile(2 * a, 2 * (b + 1), half);
    if (b == 0) {
        r.irr = r.irrUpper = MissingValue;
    } else {
        r.irr = r.ir1 / r.ir2;
        r.irrUpper = (pt2 / pt1) * ((a + 1) / b) * FQuantile(2 * b, 2 * (a + 1), half);
    }
    if (conditional) {
        r.exactRun = true;
        numeric::ExactStratum s;
        s.Count = a;
        s.Total = a + b;
        s.SizeOne = pt1;
        s.SizeTwo = pt2;
        s.Multiplicity = 1;
        s.Informative = (std::nearbyint(a * pt1) != 0 || std::nearbyint(b * pt2) != 0) ? -1 : 0;
        bool logScale = false;
        numeric::ComputeExactConditionalInference(1, numeric::kExactPersonTime, {s}, confidence,
                                                  r.exact, logScale, r.exactCode);
        // On some codes the service leaves its outputs alone: the starting zeros are no result.
        if (r.exactCode != 0) {
            numeric::ExactConditionalOutputs& o = r.exact;
            o.Estimate = o.ExactUpper = o.ExactLower = o.MidPUpper = o.MidPLower = MissingValue;
            o.ExactOneSidedP = o.ExactTwoSidedP = o.MidPOneSidedP = o.MidPTwoSidedP = MissingValue;
        }
    }
    return r;
}

}  // namespace korvane::analyses::counts
