// poisson_rates_computation.h: exact Poisson limits of a count over a time at risk, the typed
// Poisson rate interval and the comparison of two person-time rates.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "numeric/exact_conditional.h"

namespace korvane::analyses::counts {

// Exact (chi-square) limits of the rate x / t at confidence 1 - alpha: half the quantiles at
// alpha/2 with 2x and at 1 - alpha/2 with 2x + 2 degrees of freedom, over t; lower 0 for x = 0.
// A negative or non-finite x gives both MissingValue; a failed quantile leaves its limit so.
void PoissonRateExactLimits(double alpha, double x, double t, double& lower, double& upper);

// The level of a typed test: the typed percent / 100, 0.95 unless strictly inside (0, 1).
double TypedConfidence(double typedPercent);

struct PoissonRateInterval {
    double events = 0, time = 0, rate = 0, lower = 0, upper = 0, confidence = 0.95;
    bool timeReplaced = false;  // a time not above 0 was taken as 1
};
PoissonRateInterval ComputePoissonRateInterval(double events, double time, double confidence);

inline constexpr int32_t kRatesInvalidInput = 1;  // no cases, a person-time or count not valid

struct TwoRatesResult {
    double a = 0, b = 0, m = 0, pt1 = 0, pt2 = 0, pt = 0;
    double ir1 = 0, ir2 = 0, ird = 0;
    double diffLower = 0, diffUpper = 0;  // test-based; MissingValue when chi-square is 0
    double chi2 = 0, p = 0;
    double irr = 0, irrLower = 0, irrUpper = 0;  // irr, irrUpper MissingValue: unbounded
    bool exactRun = false;
    int32_t exactCode = 0;  // the conditional service's code; not 0: every exact figure missing
    numeric::ExactConditionalOutputs exact;
    double confidence = 0.95;
    int32_t fault = 0;
};
TwoRatesResult CompareTwoRates(double a, double b, double pt1, double pt2, double confidence,
                               bool conditional);

}  // namespace korvane::analyses::counts
