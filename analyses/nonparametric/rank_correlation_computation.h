// rank_correlation_computation.h: Kendall's score and tau with its confidence interval and
// three sets of P values, and Spearman's rho with its interval and exact or series P values.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "analyses/nonparametric/rank_interval_computation.h"

namespace korvane::analyses::nonparametric {

struct KendallStatistics {
    static constexpr int32_t kTooFew = 1;     // fewer than two pairs
    static constexpr int32_t kAllTied = 2;    // every x or every y the same: no tau
    static constexpr int32_t kCancelled = 3;  // the user cancelled
    int32_t fault = kTooFew;
    int32_t n = 0;
    double concordant = 0, discordant = 0, S = 0, M = 0;
    double T1x = 0, T1y = 0;      // pairs tied on x, on y
    double varS = 0;              // tie-corrected when any tie exists
    double tau = 0;               // tau b (S / M without ties)
    double lower = 0, upper = 0;  // limits of tau; MissingValue when no interval was asked
    // The P values: normal, normal with continuity correction, and the distribution of S
    // without ties (exact up to 50 pairs). PL is the lower tail, PU the upper one; the exact
    // set counts the observed S in both. MissingValue where not computed.
    double z1 = 0, PL1 = 0, PU1 = 0, P2_1 = 0;
    double z2 = 0, PL2 = 0, PU2 = 0, P2_2 = 0;
    double PL3 = 0, PU3 = 0, P2_3 = 0;
    bool ties() const { return T1x != 0 || T1y != 0; }
};

// Pairs (x[i], y[i]); z > 0 asks for the interval of tau at that normal quantile. Concordant
// and discordant pairs, tie sums and the per-observation scores are counted in O(n log n)
// (sorting, merge-sort inversions and a binary indexed tree).
KendallStatistics ComputeKendallStatistics(double z, const std::vector<double>& x,
                                           const std::vector<double>& y,
                                           const ProgressCallback& progress = {});

struct SpearmanStatistics {
    static constexpr int32_t kTooFew = 1;
    int32_t fault = kTooFew;
    int32_t n = 0;
    double rho = 0;                 // MissingValue when every x or every y is the same
    bool perfect = false;           // |rho| = 1: no interval
    double lower = 0, upper = 0;    // Fisher z limits; MissingValue for n <= 3 or no rho
    bool pValues = false;           // n >= 4 and the tail routine succeeded
    double PL = 0, PU = 0, P2 = 0;  // rho' <= rho, rho' >= rho (both including rho), two-sided
};

// confidence is a fraction. The tails come from the sum of squared rank differences.
SpearmanStatistics ComputeSpearmanStatistics(const std::vector<double>& x,
                                             const std::vector<double>& y, double confidence);

}  // namespace korvane::analyses::nonparametric
