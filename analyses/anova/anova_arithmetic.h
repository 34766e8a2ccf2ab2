// anova_arithmetic.h: the guarded arithmetic of the analysis-of-variance computations: a
// figure that cannot be computed is MissingValue, never a non-finite number.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::anova {

inline constexpr double kMissing = platform::runtime::MissingValue;

inline double Finite(double x) { return std::isfinite(x) && x != kMissing ? x : kMissing; }

inline double Divide(double a, double b) {
    if (a == kMissing || b == kMissing || b == 0) return kMissing;
    return Finite(a / b);
}

inline double Root(double x) { return x == kMissing || x < 0 ? kMissing : std::sqrt(x); }

}  // namespace korvane::analyses::anova
