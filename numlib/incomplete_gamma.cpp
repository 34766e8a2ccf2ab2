// incomplete_gamma.cpp: the regularized incomplete gamma ratio (GAMMAD), both tails.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: P(shape, x) and Q(shape, x) = 1 - P(shape, x).
// Method:   AS 239 (Shea, Applied Statistics 37, 1988, 466-473): Pearson's series for x <= 1 or
//           x < shape, Legendre's continued fraction otherwise; for shape >= 100 and x within
//           about 0.27..2.1 times it, Temme's uniform expansion (incomplete_gamma_uniform.h)
//           gives each tail directly. The continued fraction yields Q and the series P; the
//           other tail is 1 minus it.
// Accuracy: measured against R 4.2 pgamma for 0.05 <= shape <= 1000, x within a factor e^1.5
//           of shape: in the tail each branch computes directly the error is limited by the
//           rounding of shape ln x - x - ln Gamma(shape), which grows with shape (1e-14 below
//           shape 10). From shape 100 on Temme's expansion carries about
//           (1 + shape eta^2/2) eps relative (see there); beyond its range the tails are tiny
//           and carry the rounding of the series' exponent.
// Special cases: x = 0 gives exactly 0 (lower) or 1 (upper); x > 1e12 gives 1 or 0 (for
//           shape <= 1000); shape <= 0 or x < 0 fault 1 with result 0.
#include "numlib/incomplete_gamma.h"

#include <cmath>

#include "numlib/gamma_function.h"
#include "numlib/incomplete_gamma_uniform.h"
#include "numlib/korvane.h"

namespace korvane::numlib {

double IncompleteGammaRatio(double x, double shape, Tail tail, int32_t* fault) {
    if (AnyMissing(x, shape)) {
        *fault = 1;
        return kMissingValue;
    }
    if (!(shape > 0.0) || !std::isfinite(shape) || x < 0.0) {
        *fault = 1;
        return 0.0;
    }
    *fault = 0;
    if (x == 0.0) return AtLowerSupportEnd(tail);
    if (shape >= 100.0) {
        // Temme's expansion gives both tails to rounding; outside its range a tail is below
        // about 1e-15 (1e-150 from shape 1000 on) and the series or the fraction takes it.
        double lower = 0.0, upper = 0.0;
        if (IncompleteGammaUniform(shape, x, &lower, &upper))
            return tail == Tail::kLower ? lower : upper;
    }
    if (x > 1e12 && shape <= 1000.0) return AtUpperSupportEnd(tail);

    constexpr double kTol = kHalfEps;
    const double kOflo = std::sqrt(kMaxDouble);
    const double kElimit = std::log(kMinNormal);  // below this exp() underflows
    if (x <= 1.0 || x < shape) {
        // Pearson's series for P: terms x^n / (shape+1)...(shape+n), all positive.
        double arg = shape * std::log(x) - x - LogGamma(shape + 1.0);
        double c = 1.0, s = 1.0, a = shape;
        do {
            a += 1.0;
            c *= x / a;
            s += c;
        } while (c > kTol);
        arg += std::log(s);
        const double lower = arg >= kElimit ? std::exp(arg) : 0.0;
        return tail == Tail::kLower ? lower : 1.0 - lower;
    }
    // Continued fraction for Q, evaluated by the three-term recurrences with rescaling.
    double arg = shape * std::log(x) - x - LogGamma(shape);
    double a = 1.0 - shape;
    double b = a + x + 1.0;
    double c = 0.0;
    double pn1 = 1.0, pn2 = x, pn3 = x + 1.0, pn4 = x * b;
    double g = pn3 / pn4;
    for (;;) {
        a += 1.0;
        b += 2.0;
        c += 1.0;
        const double an = a * c;
        const double pn5 = b * pn3 - an * pn1;
        const double pn6 = b * pn4 - an * pn2;
        if (std::fabs(pn6) > 0.0) {
            const double rn = pn5 / pn6;
            if (std::fabs(g - rn) <= std::fmin(kTol, kTol * rn)) break;
            g = rn;
        }
        pn1 = pn3;
        pn2 = pn4;
        pn3 = pn5;
        pn4 = pn6;
        // Rescale the recurrences before they overflow; the ratio g is unaffected.
        if (std::fabs(pn5) >= kOflo) {
            pn1 /= kOflo;
            pn2 /= kOflo;
            pn3 /= kOflo;
            pn4 /= kOflo;
        }
    }
    arg += std::log(g);
    // Q directly from the fraction: no 1 - P cancellation in the upper tail.
    const double upper = arg >= kElimit ? std::exp(arg) : 0.0;
    return tail == Tail::kUpper ? upper : 1.0 - upper;
}

}  // namespace korvane::numlib

extern "C" double GAMMAD(const double* x, const double* shape, int32_t* ifault) {
    return korvane::numlib::IncompleteGammaRatio(*x, *shape, korvane::numlib::Tail::kLower, ifault);
}
