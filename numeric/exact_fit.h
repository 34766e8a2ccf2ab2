// exact_fit.h: the rule that tells an exact least-squares fit from a close one, and a value
// within rounding of another.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cfloat>
#include <cmath>

namespace korvane::numeric {

// The roundings of the data a residual of an exact fit may carry: its own, and what the
// arithmetic of the fit adds to it (a few operations on values of the data's size).
inline constexpr double kExactFitRoundings = 8;

// The rounding, with that margin, of values as large as largest.
inline double RoundingOf(double largest) {
    return kExactFitRoundings * DBL_EPSILON * std::fabs(largest);
}

// A fit is exact when its residuals are within the rounding of the data: the residual sum of
// squares of count values (or the sum of their weights) at most count roundings of the
// largest |y|, squared. Noise of 1e-9 on values near 40 is 1e5 roundings and is no exact fit,
// however small against the total sum of squares.
inline bool ResidualsWithinRounding(double residualSS, double count, double largestAbsY) {
    const double unit = RoundingOf(largestAbsY);
    return residualSS <= count * unit * unit;
}

// Whether a and b differ by no more than the rounding of values of size scale.
inline bool WithinRounding(double a, double b, double scale) {
    return std::fabs(a - b) <= RoundingOf(scale);
}

}  // namespace korvane::numeric
