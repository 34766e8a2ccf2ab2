// rounding_zero.h: the rule that tells a figure left by rounding from an exact zero.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

namespace korvane::numeric {

// A sum formed by subtracting nearly equal terms keeps rounding of a few eps times their size;
// below this fraction of its total it is an exact 0.
inline constexpr double kRoundingZeroRelative = 1e-12;

// 0 when value is within the rounding of total, else value.
inline double ZeroBelowRounding(double value, double total) {
    return std::fabs(value) <= kRoundingZeroRelative * std::fabs(total) ? 0.0 : value;
}

}  // namespace korvane::numeric
