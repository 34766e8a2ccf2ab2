// anova_arithmetic.h: the guarded arithmetic of the analysis-of-variance computations: a
// figure that cannot be computed is MissingValue, never a non-finite number.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

#include "numeric/shifted_sums.h"
#include "numeric/tail_areas.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"

namespace korvane::analyses::anova {

inline constexpr double kMissing = platform::runtime::MissingValue;

inline double Finite(double x) { return std::isfinite(x) && x != kMissing ? x : kMissing; }

inline double Divide(double a, double b) {
    if (a == kMissing || b == kMissing || b == 0) return kMissing;
    return Finite(a / b);
}

inline double Root(double x) { return x == kMissing || x < 0 ? kMissing : std::sqrt(x); }

// A sum of squares left as a difference of sums: below 0 only through rounding, so 0.
inline double NonNegative(double ss) { return ss != kMissing && ss < 0 ? 0.0 : ss; }

// A visitor of the cells that hold a value, for the shifted sums of numeric/shifted_sums.h.
template <typename Values>
auto PresentCells(const Values& values) {
    return numeric::PresentValues(values, kMissing);
}

// F = ms / errorMS and its upper tail on df1, df2. An error mean square of exactly 0 under a
// positive mean square is an unbounded ratio (InfinityCode, P 0); 0 / 0 stays MissingValue.
inline void VarianceRatio(double ms, double df1, double errorMS, double df2, double& F, double& P) {
    if (errorMS == 0 && ms != kMissing && ms > 0 && df1 >= 1 && df2 >= 1) {
        F = report::InfinityCode;
        P = 0;
        return;
    }
    F = Divide(ms, errorMS);
    P = F == kMissing || df1 < 1 || df2 < 1 ? kMissing : Finite(numeric::FTailP(F, df1, df2));
}

// Twice the smaller tail of t on df; t and df are taken as they come.
inline double TwoSidedTail(double t, double df) {
    double p = Finite(numeric::TTailP(t, df));
    if (p == kMissing) return kMissing;
    if (1 - p < p) p = 1 - p;
    return 2 * p;
}

// The two-sided P of t on df; MissingValue without a t or a degree of freedom.
inline double TwoSidedT(double t, double df) {
    if (t == kMissing || df < 1) return kMissing;
    return TwoSidedTail(std::fabs(t), df);
}

}  // namespace korvane::analyses::anova
