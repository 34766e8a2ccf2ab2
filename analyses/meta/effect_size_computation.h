// effect_size_computation.h: effect sizes of two-group studies (standardized from means or
// from g, or raw mean differences), their normal and non-central t limits, and their fixed and
// random effects pooling.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::meta {

enum EffectSizeInputType : int32_t {
    StandardizedFromMeans = 1,
    StandardizedFromG = 2,
    WeightedMeanDifference = 3,
};

// One element per study; the means and standard deviations are read for types 1 and 3, g for
// type 2.
struct EffectSizeInput {
    EffectSizeInputType type = StandardizedFromMeans;
    double conf = 0.95;
    double z = 1.959963984540054;
    std::vector<double> ne, me, se, nc, mc, sc, g;
};

struct EffectSizeResult {
    // Per study; MissingValue where a figure cannot be formed.
    std::vector<double> N, J, G, estimate, variance, lower, upper, exactLower, exactUpper, weight;
    // The standard error the normal limits are built from (of the pooled standard deviation for
    // the mean differences, whose weights take the groups' own).
    std::vector<double> limitSE;
    // At least two studies, every one with an estimate.
    bool poolingPossible = false;
    double fixedEstimate = platform::runtime::MissingValue;
    double fixedLower = platform::runtime::MissingValue;
    double fixedUpper = platform::runtime::MissingValue;
    double fixedZ = platform::runtime::MissingValue;
    double Q = platform::runtime::MissingValue;
    double tauSquared = 0;
    double randomEstimate = platform::runtime::MissingValue;
    double randomLower = platform::runtime::MissingValue;
    double randomUpper = platform::runtime::MissingValue;
    double randomZ = platform::runtime::MissingValue;
};

// Hedges' small-sample factor for m = N - 2 degrees of freedom: Gamma(m/2) / (sqrt(m/2)
// Gamma((m - 1)/2)) below 200, 1 - 3/(4m - 1) from there; MissingValue for m <= 1.
double HedgesCorrection(double m);

// Limits of g by inverting the non-central t distribution function at t = g multiplier: the
// non-centralities where t sits at 1 - halfAlpha (lower) and halfAlpha (upper), divided by the
// multiplier. A stepping search with step reversal and tenfold refinement, to within 1e-4 of
// the probability; a search that does not converge gives MissingValue.
void NoncentralTEffectLimits(double G, int32_t DegreesOfFreedom, double Multiplier,
                             double HalfAlpha, double ApproxUpper, double& ExactLower,
                             double& ExactUpper);

EffectSizeResult ComputeEffectSizeMeta(const EffectSizeInput& in);

}  // namespace korvane::analyses::meta
