// rank_test_computation.h: the two-sample rank tests (Mann-Whitney U with exact or normal P),
// the Wilcoxon signed ranks statistic, and the Smirnov two-sample distances.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::analyses::nonparametric {

// The median of sample 1 (sample = 1: pooled[0..firstSize-1]) or of sample 2 (the rest);
// MissingValue for a sample of fewer than two values.
double MedianOfPooledSample(const std::vector<double>& pooled, int32_t firstSize, int32_t sample);
// P(U <= u) without ties for sample sizes m and n, by the generating function of U.
double MannWhitneyLowerTail(int32_t m, int32_t n, int64_t u);
// The exact tail on the side of U without ties; MissingValue for a size below 1 or U < 0.
double ExactMannWhitneyP(int32_t n1, int32_t n2, double U);
// The same given the tie pattern of the pooled mid-ranks (in pooled order).
double ExactMannWhitneyTiedP(int32_t n1, int32_t n2, const std::vector<double>& ranks, double U);

struct MannWhitneyTest {
    static constexpr int32_t kSampleEmpty = 1;
    int32_t fault = 0;
    int32_t n1 = 0, n2 = 0;
    double median1 = 0, median2 = 0;
    double R1 = 0, U = 0, Uprime = 0, z = 0, T = 0;
    bool exact = false;
    // P(U' <= U) and P(U' >= U), each counting the observed U (exact) or from z (normal), and
    // twice the smaller, at most 1. MissingValue when the exact routine fails.
    double PL = 0, PU = 0, P2 = 0;
};
MannWhitneyTest ComputeMannWhitneyTest(const std::vector<double>& x, const std::vector<double>& y);

struct SignedRankTest {
    static constexpr int32_t kNoDifference = 1;
    int32_t fault = 0;
    int32_t n = 0;   // pairs, zero differences included
    int32_t nz = 0;  // non-zero differences
    bool exact = false;
    double statistic = 0;  // T+ (exact) or the sum of signed ranks S (normal)
    // P(T+' <= T+) and P(T+' >= T+) (exact), or from z (normal), and twice the smaller.
    double PL = 0, PU = 0, P2 = 0;
    double z = 0, T = 0;
};
// Differences x_i - y_i; exact from the distribution of T+ for up to 50 pairs.
SignedRankTest ComputeSignedRankStatistics(const std::vector<double>& x,
                                           const std::vector<double>& y);

struct SmirnovTest {
    double D = 0, D1 = 0, D2 = 0;
    double P = 0;   // two-sided, of D; MissingValue on a fault
    double P1 = 0;  // one-sided, P(D1' >= D1)
    double P2 = 0;  // one-sided, P(D2' >= D2)
};
// P(D' >= d) for D = max(F1 - F2), sample 1 of m values and sample 2 of n: exact by lattice
// paths for m n <= 10000, else the limit exp(-2 m n d^2 / (m + n)) (Smirnov 1939).
double SmirnovOneSidedP(int32_t m, int32_t n, double d);
// D1 = max(F1 - F2), D2 = max(F2 - F1) over the merged samples, every copy of a shared value
// counted before the distance is taken.
SmirnovTest ComputeSmirnovStatistics(std::vector<double> x, std::vector<double> y);

}  // namespace korvane::analyses::nonparametric
