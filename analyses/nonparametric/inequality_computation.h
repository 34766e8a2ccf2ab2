// inequality_computation.h: the Gini coefficient with bootstrap percentile and accelerated
// intervals, and the richness, Simpson and Shannon indices of class counts with asymptotic
// and bootstrap intervals.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "analyses/nonparametric/rank_interval_computation.h"

namespace korvane::analyses::nonparametric {

// The largest number of resamples a run accepts.
inline constexpr int32_t kMaxResamples = 1000000;

// The uniform stream the resamples draw from, values in (0, 1).
using UniformStream = std::function<double()>;

// A resampled position among n: floor(n u) + 1, so that every position is equally likely.
int64_t ResamplePosition(int64_t n, double u);

// The bootstrap estimate of bias: the mean of the replicates less the estimate (Efron and
// Tibshirani, An Introduction to the Bootstrap, 1993, ch. 10), so that the estimate less the
// bias is the bias-corrected estimate.
inline double BootstrapBias(double replicateMean, double estimate) {
    return replicateMean - estimate;
}

// The acceleration of the jackknife values (the estimate with each observation left out):
// a = sum (jbar - j)^3 / (6 (sum (jbar - j)^2)^1.5) (Efron and Tibshirani, eq. 14.15); 0 when
// the values are all equal.
double JackknifeAcceleration(const std::vector<double>& jack);

struct BootstrapLimits {
    double lower = 0, upper = 0;
};

// The bias-corrected accelerated limits of ascending replicates (Efron and Tibshirani, eq.
// 14.10): the replicates at the fractions Phi(z0 + (z0 -+ z) / (1 - a (z0 -+ z))), each the
// one at round((B - 1) f) from 0; MissingValue for a fraction that is not one.
BootstrapLimits AcceleratedLimits(const std::vector<double>& sorted, double z0, double a, double z);

// G = sum (2k - n - 1) y(k) / (n sum y) of an ascending sample.
double GiniOfSorted(const std::vector<double>& y);

struct GiniResult {
    int32_t n = 0;
    double G = 0, CV = 0;
    // MissingValue when the bootstrap was cancelled (or B < 2 for se).
    double bias = 0, se = 0;
    double percentileLower = 0, percentileUpper = 0;
    double acceleratedLower = 0, acceleratedUpper = 0;
    double z0 = 0, acceleration = 0;
    bool cancelled = false;
};

// x ascending, every value positive; c the confidence fraction, z its two-sided normal
// quantile. The acceleration comes from a jackknife of each reduced sample's own Gini.
GiniResult ComputeGini(const std::vector<double>& x, int32_t B, double c, double z,
                       const UniformStream& uniform, const ProgressCallback& progress = {});

struct DiversityResult {
    int32_t s = 0;                                                 // classes
    double N = 0;                                                  // total count
    int64_t richness = 0, richnessLower = -1, richnessUpper = -1;  // -1: not computed
    double richnessVariance = 0;
    double simpson = 0, dominance = 0, reciprocal = 0;
    double VD = 0, VDs = 0, simpsonLower = 0, simpsonUpper = 0;
    double shannon = 0, VH = 0, VHs = 0, shannonLower = 0, shannonUpper = 0;
    // Bootstrap: MissingValue when cancelled or not defined.
    double simpsonBias = 0, simpsonSE = 0, simpsonSELower = 0, simpsonSEUpper = 0;
    double simpsonTLower = 0, simpsonTUpper = 0;
    double shannonBias = 0, shannonSE = 0, shannonSELower = 0, shannonSEUpper = 0;
    double shannonTLower = 0, shannonTUpper = 0;
    bool cancelled = false;
};

// counts: the class counts (positive whole numbers), at least three of them, their total at
// most 2^31 - 1. z the normal and t the Student (B - 1 df) critical values.
DiversityResult ComputeDiversity(const std::vector<double>& counts, int32_t B, double confidence,
                                 double z, double t, const UniformStream& uniform,
                                 const ProgressCallback& progress = {});

}  // namespace korvane::analyses::nonparametric
