// regression_arithmetic.h: arithmetic of the regression computations in which an undefined
// operand or result (a division by zero, a root of a negative number) carries on as
// MissingValue, so that every figure built from it prints "*".
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

#include "platform/runtime/missing_value.h"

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

}  // namespace korvane::analyses::regression
