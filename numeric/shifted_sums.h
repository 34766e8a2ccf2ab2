// shifted_sums.h: means and sums of squares that keep their digits beside a common offset.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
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

// Means, sums of squares and the sum of cross-products of pairs (x, y), each taken less the
// first pair's values and centred in a corrected second pass, as ShiftedMean and ShiftedSquares
// do for one variable: a common offset of 1e12 in x or y leaves the digits of sxx, syy and sxy.
// A visitor visit(f) calls f(x, y) for every pair taken.
struct PairSums {
    int64_t n = 0;
    double shiftX = 0, shiftY = 0;  // the first pair
    double meanX = 0, meanY = 0;    // means of x - shiftX and y - shiftY
    double sxx = 0, syy = 0, sxy = 0;
    double MeanX() const { return shiftX + meanX; }
    double MeanY() const { return shiftY + meanY; }
};

template <typename VisitPairs>
PairSums ShiftedPairSums(const VisitPairs& visit) {
    PairSums s;
    bool any = false, equalX = true, equalY = true;
    double sumX = 0, sumY = 0;
    visit([&](double x, double y) {
        if (!any) {
            s.shiftX = x;
            s.shiftY = y;
            any = true;
        }
        equalX = equalX && x == s.shiftX;
        equalY = equalY && y == s.shiftY;
        sumX += x - s.shiftX;
        sumY += y - s.shiftY;
        ++s.n;
    });
    if (s.n == 0) return s;
    const double n = double(s.n), firstX = sumX / n, firstY = sumY / n;
    double cx = 0, cy = 0;
    visit([&](double x, double y) {
        cx += (x - s.shiftX) - firstX;
        cy += (y - s.shiftY) - firstY;
    });
    s.meanX = firstX + cx / n;
    s.meanY = firstY + cy / n;
    visit([&](double x, double y) {
        const double dx = (x - s.shiftX) - s.meanX, dy = (y - s.shiftY) - s.meanY;
        s.sxx += dx * dx;
        s.syy += dy * dy;
        s.sxy += dx * dy;
    });
    // Values all equal have no spread, whatever the rounding of their centre leaves.
    if (equalX) s.sxx = s.sxy = 0;
    if (equalY) s.syy = s.sxy = 0;
    return s;
}

// The weighted mean of x - shift over the visited pairs (x, w), by the corrected two-pass
// formula of ShiftedMean; weight gets the sum of the weights. 0 when the weights sum to 0.
// A visitor visit(f) calls f(x, w) for every value and its weight.
template <typename VisitWeighted>
double ShiftedWeightedMean(const VisitWeighted& visit, double shift, double* weight = nullptr) {
    double sum = 0, total = 0;
    visit([&](double x, double w) {
        sum += w * (x - shift);
        total += w;
    });
    if (weight) *weight = total;
    if (total == 0) return 0;
    const double first = sum / total;
    double correction = 0;
    visit([&](double x, double w) { correction += w * ((x - shift) - first); });
    return first + correction / total;
}

// The sum of w ((x - shift) - centre)^2 over the visited pairs (x, w); exactly 0 when the
// values of non-zero weight are all equal, as ShiftedSquares.
template <typename VisitWeighted>
double ShiftedWeightedSquares(const VisitWeighted& visit, double shift, double centre) {
    double ss = 0, first = 0;
    bool any = false, equal = true;
    visit([&](double x, double w) {
        if (w == 0) return;
        if (!any) first = x;
        any = true;
        equal = equal && x == first;
        const double d = (x - shift) - centre;
        ss += w * d * d;
    });
    return equal ? 0.0 : ss;
}

// The power of two 2^-e for spread = m 2^e (0.5 <= m < 1), 1 for a spread that is 0 or not
// finite: a column multiplied by it has a spread in [0.5, 1) and keeps every bit, so that a fit
// on the scaled column maps back to the column as given exactly.
inline double PowerOfTwoScale(double spread) {
    if (!(spread > 0) || !std::isfinite(spread)) return 1.0;
    int exponent = 0;
    std::frexp(spread, &exponent);
    return std::ldexp(1.0, -exponent);
}

}  // namespace korvane::numeric
