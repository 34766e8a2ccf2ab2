// woolf_test_computation.h: Woolf's test of a series of 2 x 2 tables: each table's chi-square,
// its log odds ratio with inverse-variance weight, and the pooled log odds ratio with its
// heterogeneity chi-square, for the counts as they are and with 0.5 added to every cell.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "numeric/stratified_tables.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::tables {

// The series of 2 x 2 tables: table i is a b / c d, groups in rows (a, b the first group with
// and without the outcome).
using TableSeries2x2 = numeric::MetaStratumTable;

struct LogOddsRatio {
    double odds = 0, log = 0, variance = 0, se = 0, weight = 0;
    double chi2 = 0, chi = 0, chiP = 0;
    double lower = 0, upper = 0, oddsLower = 0, oddsUpper = 0;
};

// The odds ratio a d / (b c) with the given variance of its logarithm and limits at z.
LogOddsRatio ComputeLogOddsRatio(double a, double b, double c, double d, double variance, double z);

struct WoolfTable {
    double pcA = 0, pcC = 0, pcT = 0;  // 100 a/R1, 100 c/R2, 100 C1/N
    bool smallExpected = false;        // an expected count below 5
    double chi2 = 0, chi = 0, yatesChi2 = 0, yatesChi = 0, yatesP = 0;
    bool allPositive = false;  // the uncorrected odds ratio exists
    LogOddsRatio raw, corrected;
};

struct WoolfSummary {
    int32_t tables = 0, df = 0;
    double mean = 0, odds = 0, variance = 0, se = 0, lower = 0, upper = 0;
    double oddsLower = 0, oddsUpper = 0, chi2 = 0, chi = 0, chiP = 0, Q = 0, qP = 0;
};

inline constexpr int32_t kWoolfEmptyRow = 1;   // R1, R2 or N not above 0: invalid input
inline constexpr int32_t kWoolfUndefined = 2;  // a figure is undefined (a zero column total)

struct WoolfResult {
    std::vector<WoolfTable> tables;  // up to the table that failed
    WoolfSummary uncorrected, corrected;
    bool showUncorrected = false;  // more than one table, all with four positive cells
    bool showCorrected = false;    // more than one table
    int32_t fault = 0;
};

// The corrected table adds 0.5 to every cell, for its log odds ratio and its variance alike.
WoolfResult ComputeWoolfTest(const TableSeries2x2& T, double z);

}  // namespace korvane::analyses::tables
