// chi_square_computation.h: the chi-square statistics of typed tables: a 2 by 2 table with its
// logit odds-ratio limits, and a 2 by k table with Armitage's trend.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::counts {

using platform::runtime::MissingValue;

// a, b the first row (outcome present), c, d the second; columns the characteristic.
struct TwoByTwoChiSquare {
    double r1 = 0, r2 = 0, c1 = 0, c2 = 0, n = 0;
    double ea = 0, eb = 0, ec = 0, ed = 0;  // expected frequencies
    double chi = MissingValue, yates = MissingValue;
    double contingency = MissingValue, phi = MissingValue;
    bool small = false;  // an expected frequency below 5 or n below 20
    int32_t fault = 0;   // kInvalidTable
};
inline constexpr int32_t kInvalidTable = 1;
inline constexpr int32_t kArithmeticFault = 2;

// Invalid: every margin 0 or negative, a negative cell, or the product of the margins not
// positive.
TwoByTwoChiSquare ComputeTwoByTwoChiSquare(double a, double b, double c, double d);

// Logit limits: all MissingValue unless a·d > 0 and b·c > 0.
struct OddsRatioLogit {
    double odds = MissingValue, lower = MissingValue, upper = MissingValue;
};
OddsRatioLogit ComputeOddsRatioLogit(double a, double b, double c, double d, double z);

// Rows of successes r, failures f and scores x (1..k when not typed).
struct TwoByKRow {
    double r = 0, f = 0, x = 0;
};
struct TwoByKChiSquare {
    double S = 0, F = 0, N = 0;
    std::vector<double> er, ef;  // expected frequencies per row
    int32_t smallExpected = 0;   // of the 2k expected frequencies, those below 5
    double chi = MissingValue;   // k - 1 degrees of freedom
    double z = MissingValue;     // trend
    double chiTrend = MissingValue;
    double chiDeparture = MissingValue;  // k - 2 degrees of freedom
    int32_t invalidRow = 0;  // the first row whose total is not positive (1-based), or 0
    bool arithmeticFault = false;
};
TwoByKChiSquare ComputeTwoByKChiSquare(const std::vector<TwoByKRow>& rows, bool trend);

}  // namespace korvane::analyses::counts
