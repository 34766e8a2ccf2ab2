// polynomial_interpolation.cpp: polynomial value (POLYFUNC), trapezoid refinement (TRAPZD) and
// Neville interpolation (POLINT), the pieces of Romberg integration of a fitted polynomial.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: POLYFUNC = COEF(1) + COEF(2) X + sum COEF(k) X^(k-1); TRAPZD one stage of the
//           extended trapezoid rule for its integral over [A, B]; POLINT the value at X of the
//           polynomial through N <= 10 points with an error estimate.
// Method:   POLYFUNC sums the terms in order with each power by pow() (not Horner's rule, so the
//           value matches the fitted model's own term-by-term evaluation); TRAPZD is the
//           classical refinement that halves the step and reuses the previous estimate;
//           POLINT is Neville's algorithm with the tableau of differences C and D (Press et al.,
//           Numerical Recipes, 2nd ed., section 3.1).
// Accuracy: POLYFUNC a few eps per term; TRAPZD exact for the trapezoid sums up to rounding;
//           POLINT a few eps relative for well-separated abscissas.
// Special cases: POLYFUNC returns MissingValue for a NaN, infinite or MissingValue X; TRAPZD
//           sets S to MissingValue for such an A, B or incoming S. POLINT sets IFAULT 1 (and leaves
//           partial Y, DY) for two equal abscissas; it never clears IFAULT. N = 1 gives Y = YA(1)
//           and leaves DY alone.
#include <cmath>
#include <cstdint>

#include "numlib/korvane.h"
#include "numlib/numlib_internal.h"

namespace {

using korvane::numlib::kMissingValue;

// No polynomial value exists for a missing, NaN or infinite argument.
bool IsMissing(double v) { return !std::isfinite(v) || v == kMissingValue; }

double Polynomial(double x, const double* coef, int32_t ncoef) {
    if (x == 0.0) return coef[0];
    double sum = coef[0] + coef[1] * x;
    for (int32_t k = 3; k <= ncoef; ++k)
        sum += coef[k - 1] * std::pow(x, static_cast<double>(k - 1));
    return sum;
}

}  // namespace

extern "C" double POLYFUNC(const double* x, const double* coef, const int32_t* ncoef) {
    if (IsMissing(*x)) return kMissingValue;
    return Polynomial(*x, coef, *ncoef);
}

extern "C" void TRAPZD(const double* a, const double* b, double* s, const int32_t* stage,
                       const double* coef, const int32_t* ncoef) {
    if (*stage < 1 || *stage > 32) return;  // outside the routine's limits: nothing defined
    const double lo = *a;
    const double hi = *b;
    if (IsMissing(lo) || IsMissing(hi) || (*stage >= 2 && IsMissing(*s))) {
        *s = kMissingValue;
        return;
    }
    if (*stage == 1) {
        *s = (hi - lo) / 2.0 * (Polynomial(lo, coef, *ncoef) + Polynomial(hi, coef, *ncoef));
        return;
    }
    // 2^(STAGE-2) new points, the midpoints of the previous stage's intervals.
    const int32_t points = static_cast<int32_t>(int64_t{1} << (*stage - 2));
    const double width = hi - lo;
    const double h = width / points;
    double xk = lo + 0.5 * h;
    double sum = 0.0;
    for (int32_t j = 0; j < points; ++j, xk += h) sum += Polynomial(xk, coef, *ncoef);
    *s = (*s + width * sum / points) / 2.0;
}

extern "C" void POLINT(const double* xa, const double* ya, const int32_t* n, const double* x,
                       double* y, double* dy, int32_t* ifault) {
    constexpr int32_t kMaxPoints = 10;
    const int32_t np = *n;
    if (np < 1 || np > kMaxPoints) return;  // outside the routine's limits: nothing defined
    const double xv = *x;
    double c[kMaxPoints];
    double d[kMaxPoints];
    int32_t ns = 1;
    double dif = std::fabs(xv - xa[0]);
    for (int32_t i = 1; i <= np; ++i) {
        const double dift = std::fabs(xv - xa[i - 1]);
        if (dift < dif) {  // strict: the first of equally near abscissas wins
            ns = i;
            dif = dift;
        }
        c[i - 1] = ya[i - 1];
        d[i - 1] = ya[i - 1];
    }
    *y = ya[ns - 1];
    --ns;
    for (int32_t m = 1; m < np; ++m) {
        for (int32_t i = 1; i <= np - m; ++i) {
            const double ho = xa[i - 1] - xv;
            const double hp = xa[i + m - 1] - xv;
            const double wdiff = c[i] - d[i - 1];
            double den = ho - hp;
            if (den == 0.0) {
                *ifault = 1;  // two equal abscissas
                return;
            }
            den = wdiff / den;
            d[i - 1] = hp * den;
            c[i - 1] = ho * den;
        }
        // Take the path through the tableau that stays closest to X: up or down a column.
        if (2 * ns < np - m) {
            *dy = c[ns];
        } else {
            *dy = d[ns - 1];
            --ns;
        }
        *y += *dy;
    }
}
