// regression_arithmetic.h: arithmetic of the regression computations in which an undefined
// operand or result (a division by zero, a root of a negative number) carries on as
// MissingValue, so that every figure built from it prints "*".
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

#include "numeric/rounding_zero.h"
#include "numeric/tail_areas.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"

namespace korvane::analyses::regression {

inline bool IsValue(double x) {
    return std::isfinite(x) && std::fabs(x) < platform::runtime::MissingValue;
}
inline double Checked(double x) { return IsValue(x) ? x : platform::runtime::MissingValue; }
inline double Add(double a, double b) {
    return IsValue(a) && IsValue(b) ? Checked(a + b) : platform::runtime::MissingValue;
}
inline double Sub(double a, double b) {
    return IsValue(a) && IsValue(b) ? Checked(a - b) : platform::runtime::MissingValue;
}
inline double Mul(double a, double b) {
    return IsValue(a) && IsValue(b) ? Checked(a * b) : platform::runtime::MissingValue;
}
inline double Div(double a, double b) {
    return IsValue(a) && IsValue(b) && b != 0 ? Checked(a / b) : platform::runtime::MissingValue;
}
inline double Sqrt(double x) {
    return IsValue(x) && x >= 0 ? std::sqrt(x) : platform::runtime::MissingValue;
}
inline double Log(double x) {
    return IsValue(x) && x > 0 ? std::log(x) : platform::runtime::MissingValue;
}
inline double Exp(double x) {
    return IsValue(x) ? Checked(std::exp(x)) : platform::runtime::MissingValue;
}
// F = ms / residualMS and its upper tail on df1, df2. A perfect fit (residual mean square 0)
// under a positive mean square is an unbounded ratio: InfinityCode with P 0.
inline void VarianceRatio(double ms, double df1, double residualMS, double df2, double& F,
                          double& P) {
    if (residualMS == 0 && IsValue(ms) && ms > 0 && df2 > 0) {
        F = report::InfinityCode;
        P = 0;
        return;
    }
    F = Div(ms, residualMS);
    if (IsValue(F) && df2 > 0) P = numeric::FTailP(F, df1, df2);
}

}  // namespace korvane::analyses::regression
