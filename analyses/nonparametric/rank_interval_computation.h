// rank_interval_computation.h: the Hodges-Lehmann estimates with their rank-based confidence
// limits: the critical counts of the Mann-Whitney and signed-rank statistics, the exact
// signed-rank distribution, and order statistics of the pairwise differences of two samples
// and of the Walsh averages of one.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace korvane::analyses::nonparametric {

// Told the fraction of the work done; true stops the work (the user cancelled).
using ProgressCallback = std::function<bool(double fraction)>;

// The k-th smallest (k from 1) of the n1 n2 differences x_i - y_j, with multiplicity, found by
// randomised selection over the two sorted samples (no difference array is formed). x and y
// must be sorted ascending. False when cancelled or when k is outside 1..n1 n2.
bool KthSmallestDifference(const std::vector<double>& x, const std::vector<double>& y, int64_t k,
                           double& value, const ProgressCallback& progress = {});
// The k-th smallest of the n(n + 1)/2 Walsh averages (d_i + d_j)/2, i <= j, of the sorted d.
bool KthSmallestWalshAverage(const std::vector<double>& d, int64_t k, double& value,
                             const ProgressCallback& progress = {});

// The frequencies of U for sample sizes m and n (algorithm AS 62): freq[k] holds the number
// of arrangements with U = k, k = 0..mn. 0 on success, 1 when a size is below 1.
int32_t GenerateMannWhitneyFrequencies(int32_t m, int32_t n, std::vector<double>& freq);

struct MannWhitneyCount {
    int64_t K = 0;              // the limits are the K-th smallest and K-th largest differences
    double achievedTail = 0.0;  // one-sided tail outside the limits given
    bool approximate = false;   // K from the normal approximation
};
// The critical count for the difference between the medians at a two-sided confidence level;
// exact whenever the frequency table of U fits. With K = 0 the limits are the extreme
// differences, and the achieved tail is theirs, P(U <= 0).
MannWhitneyCount FindMannWhitneyCriticalCount(int32_t n2, int32_t n1, double confidence);

// A location shift or median difference with its limits.
struct ShiftInterval {
    double estimate = 0.0;
    double lower = 0.0;
    double upper = 0.0;
    bool cancelled = false;
};
// Median of the differences x_i - y_j and the K-th smallest and K-th largest of them (K = 0
// as K = 1). x and y need not be sorted.
ShiftInterval EstimateMannWhitneyInterval(std::vector<double> x, std::vector<double> y, int64_t K,
                                          const ProgressCallback& progress = {});

// The number of subsets of {1, ..., n} whose sum is at most w: 2^n P(T+ <= w) without ties.
double CountSignedRankSubsets(int64_t w, int32_t n);

struct SignedRankCount {
    int64_t K = 0;
    double achieved = -99.0;  // the confidence reached; -99 when only approximate
};
// Exact counts from the table for 4 to 29 pairs (columns 99 %, 90 %, and 95 % for any other
// level), the normal approximation from 30 pairs on.
SignedRankCount FindSignedRankCriticalCount(int32_t n, double confidence);

// Median of the Walsh averages of the differences and their K-th smallest and K-th largest
// (K = 0 as K = 1).
ShiftInterval EstimateSignedRankInterval(std::vector<double> d, int64_t K,
                                         const ProgressCallback& progress = {});

}  // namespace korvane::analyses::nonparametric
