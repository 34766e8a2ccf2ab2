// shifted_sums.h: means and sums of squares that keep their digits beside a common offset.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::numeric {

// Sums of squares that keep their digits beside a common offset (Chan, Golub and LeVeque, Am.
// Stat. 37 (1983) 242-247): each value is taken less a shift, a value of the data, so that values
// near it differ from it exactly; the mean of the differences by the corrected two-pass formula;
// a sum of squares as the sum of squared deviations from that mean. Summing the values in one
// pass instead leaves 1e12 + 0.4 with four of its digits. A visitor visit(f) calls f(x) for
// every value taken.

// The mean of x - shift over the visited values, count their number; 0 when there is none.
template <typename Visit>
double ShiftedMean(const Visit& visit, double shift, int64_t* count = nullptr) {
    double sum = 0;
    int64_t n = 0;
    visit([&](double x) {
        sum += x - shift;
        ++n;
    });
    if (count) *count = n;
    if (n == 0) return 0;
    const double first = sum / double(n);
    double correction = 0;
    visit([&](double x) { correction += (x - shift) - first; });
    return first + correction / double(n);
}

// The sum of ((x - shift) - centre)^2 over the visited values; exactly 0 when they are all
// equal, where a centre that rounding moves off their common value would leave a small sum.
template <typename Visit>
double ShiftedSquares(const Visit& visit, double shift, double centre) {
    double ss = 0, first = 0;
    bool any = false, equal = true;
    visit([&](double x) {
        if (!any) first = x;
        any = true;
        equal = equal && x == first;
        const double d = (x - shift) - centre;
        ss += d * d;
    });
    return equal ? 0.0 : ss;
}

// A visitor of the elements of values other than skip (MissingValue for a cell left empty).
template <typename Values>
auto PresentValues(const Values& values, double skip) {
    return [&values, skip](auto&& f) {
        for (double x : values)
            if (x != skip) f(x);
    };
}

// The first element of values other than skip, the shift of ShiftedMean; 0 when there is none.
template <typename Values>
double FirstPresent(const Values& values, double skip) {
    for (double x : values)
        if (x != skip) return x;
    return 0;
}

}  // namespace korvane::numeric
