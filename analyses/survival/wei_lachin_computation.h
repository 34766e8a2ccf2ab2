// wei_lachin_computation.h: the Wei-Lachin test of two groups with m survival times per subject:
// per repeat a Gehan or log-rank statistic, and over the repeats a chi-square with m degrees of
// freedom and a combined z, from a covariance matrix estimated from the subjects' scores; and
// the packed symmetric factor and generalised inverse (AS 6 and AS 7) it inverts with.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::survival {

using platform::runtime::MissingValue;

// Packed lower triangle by rows, positions 1..NN (index 0 unused). Fault 0 success, 1 N < 1,
// 2 not positive semi-definite, 3 NN is not N (N + 1) / 2.
void FactorPackedSymmetric(const std::vector<double>& A, int32_t N, int32_t NN,
                           std::vector<double>& U, int32_t& nullity, int32_t& fault);
void InvertPackedSymmetric(const std::vector<double>& A, int32_t N, int32_t NN,
                           std::vector<double>& C, int32_t& nullity, int32_t& fault);

struct WeiLachinInput {
    int32_t m = 1;                             // repeats
    int32_t n = 0;                             // subjects
    int32_t groupSize[3] = {0, 0, 0};          // used from 1
    std::vector<int32_t> group;                // 1..n
    std::vector<std::vector<double>> times;    // [r][k], r 1..m, k 1..n
    std::vector<std::vector<int32_t>> events;  // [r][k]
};

struct WeiLachinRow {
    int32_t D1 = 0, D2 = 0;
    double T = 0, var = MissingValue, chi = MissingValue, p = MissingValue;
};

enum WeiLachinFault : int32_t {
    kWeiLachinEmptyRiskSet = 1,
    kWeiLachinBadGroup = 2,
    kWeiLachinZeroVariance = 3,
};

struct WeiLachinResult {
    int32_t fault = 0;
    std::vector<WeiLachinRow> rows;  // 1..m
    std::vector<double> V, Vinv;     // packed, 1..m(m+1)/2
    double X2 = MissingValue, pX2 = MissingValue;
    // MissingValue when the elements of V sum to 0.
    double z = MissingValue, p1 = MissingValue, p2 = MissingValue;
};

enum WeiLachinWeighting : int32_t { kWeiLachinGehan = 1, kWeiLachinLogRank = 2 };

WeiLachinResult ComputeWeiLachinTests(const WeiLachinInput& input, int32_t weighting);

}  // namespace korvane::analyses::survival
