// incomplete_beta.cpp: the regularized incomplete beta ratio (BETAIN) and its inverse (XINBTA).
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: I_x(p, q) and 1 - I_x(p, q); the x with I_x(p, q) = alpha.
// Method:   AS 63 (Majumder and Bhattacharjee, Applied Statistics 22, 1973, 409-411): Soper's
//           reduction series, run on the tail with x below the mean p/(p + q), or where that
//           series would run past 2000 terms (a large parameter with x near 1 on its tail, as
//           a t tail on 1e5 degrees of freedom is) the continued fraction of I_x evaluated
//           by Lentz's method, on the side where it converges, in about the square root of
//           the larger parameter's terms; the log
//           complete beta from ln Gamma, or past 10 from Stirling's form with the log-gamma
//           correction. The inverse brackets the root from x = alpha with a doubling step
//           (clamped to [0, 1], whose ends always bracket it) and narrows it by the Illinois
//           regula falsi, bisecting (geometrically across orders of magnitude) whenever the
//           secant stalls, until the bracket is eps wide relative, or two adjacent doubles, or
//           an exact root; above alpha = 0.5 it matches upper tails (1 - alpha is exact there).
// Accuracy: AS 63 sums to 1e-16; measured against R 4.2 pbeta for 0.1 <= p, q <= 1000 the
//           directly computed tail is limited by the rounding of p ln x + (q - 1) ln(1 - x)
//           - ln B(p, q): about (p + q) eps, 1e-14 relative for p + q <= 20 and up to 1.5e-12
//           near p + q = 1160; for p + q near 5e4 the long series adds rounding of its own, and
//           quantiles built on the inverse stay within 2e-11 of mpmath (40 digits). The inverse
//           is good to a few eps of the forward ratio's own error divided by its slope. The
//           fraction agrees with R's pbeta to the same rounding of the exponent (8 (p + q) eps
//           at p 5e5, q 0.5).
// Special cases: x = 0 and x = 1 give exactly 0 and 1; faults return x unchanged. The inverse
//           faults (4, result 0) only where the root lies below the smallest positive double.
#include "numlib/incomplete_beta.h"

#include <algorithm>
#include <cmath>

#include "numlib/gamma_function.h"
#include "numlib/illinois_root.h"
#include "numlib/korvane.h"

namespace korvane::numlib {
namespace {

constexpr double kAccuracy = 1e-16;
constexpr int kMaxProbes = 100;
constexpr double kLnSqrt2Pi = 0.918938533204672741780329736406;

// ln B(p, q). From 10 up the Stirling forms with the log-gamma correction keep the large
// ln Gamma terms from cancelling: ln Gamma(5e4) + ln Gamma(0.5) - ln Gamma(5e4 + 0.5) loses
// 5e-11 of the ratio to rounding, which is 1e-11 in a t quantile for 1e5 degrees of freedom.
double LogBeta(double p, double q) {
    const double small = std::fmin(p, q);
    const double large = std::fmax(p, q);
    const double sum = p + q;
    if (large < 10.0) return LogGamma(p) + LogGamma(q) - LogGamma(sum);
    if (small < 10.0) {
        const double corr = D9LGMC(large) - D9LGMC(sum);
        return LogGamma(small) + corr + small - small * std::log(sum) +
               (large - 0.5) * std::log1p(-small / sum);
    }
    const double corr = D9LGMC(small) + D9LGMC(large) - D9LGMC(sum);
    return -0.5 * std::log(large) + kLnSqrt2Pi + corr + (small - 0.5) * std::log(small / sum) +
           large * std::log1p(-small / sum);
}
// The series needs about ns + 37 / (1 - x) terms on the tail it runs on; past this many the
// continued fraction, whose terms grow as the square root of the larger parameter, is taken.
constexpr double kLongSeries = 2000.0;
constexpr int kMaxFractionTerms = 100000;

// I_x(a, b) (x (a + b + 2) < a + 1) by the continued fraction of Numerical Recipes 6.4
// evaluated by Lentz's method; prefactor x^a (1 - x)^b / (a B(a, b)).
double BetaFraction(double x, double a, double b) {
    constexpr double kTiny = 1e-300;
    const double qab = a + b, qap = a + 1.0, qam = a - 1.0;
    double c = 1.0;
    double d = 1.0 - qab * x / qap;
    if (std::fabs(d) < kTiny) d = kTiny;
    d = 1.0 / d;
    double h = d;
    for (int m = 1; m <= kMaxFractionTerms; ++m) {
        const double m2 = 2.0 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1.0 + aa * d;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = 1.0 + aa / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1.0 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1.0 + aa * d;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = 1.0 + aa / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1.0 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1.0) <= kEps) break;
    }
    return h * std::exp(a * std::log(x) + b * std::log1p(-x) - LogBeta(a, b)) / a;
}

// Enough for a bisection of every bit of the exponent and the mantissa, with room for the
// secant steps in between; only a search that cannot converge meets it.
constexpr int kMaxFalsiIterations = 400;

}  // namespace

double IncompleteBeta(double x, double p, double q, Tail tail, int32_t* fault) {
    if (AnyMissing(p, q)) {
        *fault = 1;
        return kMissingValue;
    }
    if (IsMissing(x)) {
        *fault = 2;
        return kMissingValue;
    }
    if (!(p > 0.0) || !(q > 0.0) || !std::isfinite(p) || !std::isfinite(q)) {
        *fault = 1;
        return std::isfinite(x) ? x : kMissingValue;
    }
    if (!std::isfinite(x)) {
        *fault = 2;
        return kMissingValue;
    }
    if (x < 0.0 || x > 1.0) {
        *fault = 2;
        return x;
    }
    *fault = 0;
    if (x == 0.0) return AtLowerSupportEnd(tail);
    if (x == 1.0) return AtUpperSupportEnd(tail);

    double psq = p + q;
    double cx = 1.0 - x;
    double xx, pp, qq;
    // Sum on the tail where x is below the mean: the series converges fastest there.
    const bool swapped = p < psq * x;
    if (swapped) {
        xx = cx;
        cx = x;
        pp = q;
        qq = p;
    } else {
        xx = x;
        pp = p;
        qq = q;
    }
    double term = 1.0, ai = 1.0, sum = 1.0;
    double ns = std::nearbyint(qq + cx * psq);
    if (ns + 37.0 / cx > kLongSeries) {
        // A large parameter with x near 1 on the series' tail (a t on 1e5 degrees of freedom
        // runs 1e5 terms): the fraction, on the side where it converges.
        const bool lower = x * (psq + 2.0) < p + 1.0;
        const double value = lower ? BetaFraction(x, p, q) : BetaFraction(1.0 - x, q, p);
        return lower == (tail == Tail::kLower) ? value : 1.0 - value;
    }
    // Soper's reduction: while ns >= 0 the factors (qq - i) x/(1 - x) reduce q; after that the
    // factors (psq + k) x carry the plain series.
    double rx = xx / cx;
    double temp = qq - ai;
    if (ns == 0.0) rx = xx;
    for (;;) {
        term = term * temp * rx / (pp + ai);
        sum += term;
        const double t = std::fabs(term);
        if (t <= kAccuracy && t <= kAccuracy * sum) break;
        ai += 1.0;
        ns -= 1.0;
        if (ns >= 0.0) {
            temp = qq - ai;
            if (ns == 0.0) rx = xx;
        } else {
            temp = psq;
            psq += 1.0;
        }
    }
    const double beta = LogBeta(p, q);
    const double value = sum * std::exp(pp * std::log(xx) + (qq - 1.0) * std::log(cx) - beta) / pp;
    // value is the ratio of the tail the series ran on: I_x(p, q) unswapped, 1 - I_x swapped.
    const bool value_is_lower = !swapped;
    const bool want_lower = tail == Tail::kLower;
    return value_is_lower == want_lower ? value : 1.0 - value;
}

double XINBTA(double p, double q, double alpha, int32_t* fault) {
    if (IsMissing(p) || !(p > 0.0) || !std::isfinite(p)) {
        *fault = 1;
        return kMissingValue;
    }
    if (IsMissing(q) || !(q > 0.0) || !std::isfinite(q)) {
        *fault = 2;
        return kMissingValue;
    }
    if (!(alpha > 0.0) || alpha > 1.0) {
        *fault = 3;
        return kMissingValue;
    }
    *fault = 0;
    constexpr double kTol = kEps;
    // F(x) = I_x(p, q) - alpha, taken from the upper tail above alpha = 0.5, where 1 - alpha
    // is exact and the upper ratio keeps its relative accuracy near x = 1.
    const bool upper = alpha > 0.5;
    int32_t beta_fault = 0;
    auto f = [&](double x) {
        if (x <= 0.0) return -alpha;
        if (x >= 1.0) return 1.0 - alpha;
        return upper ? (1.0 - alpha) - IncompleteBeta(x, p, q, Tail::kUpper, &beta_fault)
                     : IncompleteBeta(x, p, q, Tail::kLower, &beta_fault) - alpha;
    };
    double a = alpha;
    const double fa = f(a);
    if (fa == 0.0) return a;
    double slope = (f(a + 0.05) - fa) / 0.05;
    // A floor on the slope keeps the first step finite where the ratio is flat.
    if (slope < 0.01) slope = 0.01;
    double step = -2.0 * fa / slope;
    double b = 1.0, fb = 0.0;
    bool bracketed = false;
    for (int probe = 0; probe < kMaxProbes; ++probe) {
        // F(0) < 0 <= F(1): a probe that leaves [0, 1] stops at the end, which brackets the
        // root (unclamped probes could wander past it and never change sign).
        b = std::clamp(a + step, 0.0, 1.0);
        fb = f(b);
        if (fb == 0.0) return b;
        if (fa * fb < 0.0) {
            bracketed = true;
            break;
        }
        a = b;
        step *= 2.0;
    }
    if (!bracketed) {
        // A first step of 1e-300 (alpha that small) doubles 100 times without reaching an end:
        // the end on the root's side closes the bracket.
        b = fa < 0.0 ? 1.0 : 0.0;
        fb = f(b);
    }
    const IllinoisResult root = IllinoisRoot(f, a, fa, b, fb, kTol, kMaxFalsiIterations);
    // A root of 0 means the true one lies below the smallest positive double: none answers.
    *fault = root.converged && root.x > 0.0 ? 0 : 4;
    return root.x;
}

}  // namespace korvane::numlib

extern "C" double BETAIN(const double* x, const double* p, const double* q, int32_t* ifault) {
    return korvane::numlib::IncompleteBeta(*x, *p, *q, korvane::numlib::Tail::kLower, ifault);
}
