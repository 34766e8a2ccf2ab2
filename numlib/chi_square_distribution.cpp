// chi_square_distribution.cpp: the chi-square upper tail (CHIVALP, also exported) and quantile
// (PPCHI2, with PPCHIR for extreme probabilities).
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: P(X > chi) and the quantile x_p with P(X <= x_p) = p for X ~ chi-square(df).
// Method:   the tail from the incomplete gamma ratio Q(df/2, chi/2). The quantile is AS 91
//           (Best and Roberts, Applied Statistics 24, 1975, 385-388): a starting value from
//           the small-chi-square series, an iteration for df <= 0.32 or Wilson-Hilferty, then
//           the seven-term Taylor refinement. For p < 0.000002 or p > 0.999998 the quantile is
//           bracketed from the Wilson-Hilferty start and narrowed by the Illinois regula falsi.
//           Above p = 0.5 both searches compare upper tails (Q against 1 - p, exact there), so
//           the root keeps its accuracy as p nears 1.
// Accuracy: measured against R 4.2 qchisq for 0.1 <= df <= 2000 and 2e-6 <= p <= 1 - 2e-6:
//           within 4e-14 relative (the refinement stops at a relative change of 5e-13, which
//           then is quadratically small), except where the small-chi-square start is below
//           5e-13 and returned unrefined: AS 91's ln 2 (0.6931471805) puts it 6e-11 off. For
//           p near 1 the upper-tail residual keeps about 1e-15 (R's lower-tail qchisq is 2e-11
//           off at p = 1 - 1e-12, df 4). Above df = 2000 the ratio is Temme's expansion and
//           the quantile keeps the same stop (measured for df up to 1e6 and p from 1e-10 to
//           0.999; see the tests).
// Special cases: df <= 0 (or infinite) gives -1 with fault 1 for p inside [0.000002, 0.999998];
//           p outside (0, 1) gives MissingValue with fault 1; each search is capped, and a cap
//           reached gives MissingValue with fault 2.
#include "numlib/chi_square_distribution.h"

#include <cmath>

#include "numlib/boundaries.h"
#include "numlib/gamma_function.h"
#include "numlib/illinois_root.h"
#include "numlib/incomplete_gamma.h"
#include "numlib/korvane.h"
#include "numlib/normal_distribution.h"

namespace korvane::numlib {
namespace {

constexpr double kLn2 = 0.6931471805;  // AS 91's own rounding of ln 2
constexpr double kConvergence = 5e-13;
// With valid arguments the refinement converges in a handful of steps; the caps only stop a
// search that cannot.
constexpr int kMaxRefinements = 200;
constexpr int kMaxStartIterations = 200;
constexpr int kMaxProbes = 100;
constexpr int kMaxFalsiIterations = 100;

// The residual whose root is the quantile, signed as P(X <= ch) - p. Above p = 0.5 it is
// formed from the upper tail, (1 - p) - Q, where 1 - p is exact and Q carries full relative
// accuracy, so the residual does not drown in the rounding of P near 1.
double Residual(double ch, double p, double df, int32_t* fault) {
    if (p > 0.5) {
        return (1.0 - p) - IncompleteGammaRatio(0.5 * ch, 0.5 * df, Tail::kUpper, fault);
    }
    return IncompleteGammaRatio(0.5 * ch, 0.5 * df, Tail::kLower, fault) - p;
}

}  // namespace

double CHIVALP(double chi, double df) {
    // Checked here: half of the missing marker is no longer the marker.
    if (AnyMissing(chi, df)) return kMissingValue;
    int32_t fault = 0;
    const double q = IncompleteGammaRatio(0.5 * chi, 0.5 * df, Tail::kUpper, &fault);
    return fault != 0 ? kMissingValue : q;
}

double PPCHIR(double p, double df, int32_t* fault) {
    *fault = 1;
    if (AnyMissing(p, df)) return kMissingValue;
    if (!(p > 0.0 && p < 1.0) || !(df >= 0.5) || !std::isfinite(df)) return kMissingValue;
    *fault = 0;
    constexpr double kTol = 10.0 * kEps;
    const double x = NormalQuantile(p, Tail::kLower, fault);
    if (*fault != 0) return kMissingValue;
    int32_t gamma_fault = 0;
    // Trial points below 0 are moved to 0, where the residual is -p.
    auto f = [&](double ch) { return Residual(std::fmax(ch, 0.0), p, df, &gamma_fault); };
    const double w = 2.0 / (9.0 * df);
    const double t = x * std::sqrt(w) + 1.0 - w;
    const double ch0 = std::fmax(0.0, df * t * t * t);
    const double f0 = f(ch0);
    if (f0 == 0.0) return ch0;
    const double ch1 = ch0 >= 1.0 ? 1.05 * ch0 : ch0 + 0.05;
    double slope = (f(ch1) - f0) / (ch1 - ch0);
    // A floor on the slope keeps the first step finite where the distribution is flat.
    if (slope < 0.01) slope = 0.01;
    double step = -2.0 * f0 / slope;
    double a = ch0;
    double b = 0.0, fb = 0.0;
    bool bracketed = false;
    for (int probe = 0; probe < kMaxProbes; ++probe) {
        b = std::fmax(a + step, 0.0);
        fb = f(b);
        if (f0 * fb < 0.0 || fb == 0.0) {
            bracketed = true;
            break;
        }
        a = b;
        step *= 2.0;
    }
    if (!bracketed || gamma_fault != 0) {
        *fault = 2;
        return kMissingValue;
    }
    if (fb == 0.0) return b;
    const IllinoisResult root = IllinoisRoot(f, a, f0, b, fb, kTol, kMaxFalsiIterations);
    if (!root.converged || gamma_fault != 0) {
        *fault = 2;
        return kMissingValue;
    }
    return std::fmax(root.x, 0.0);
}

double ChiSquareQuantile(double p, double df, int32_t* fault) {
    if (AnyMissing(p, df)) {
        *fault = 1;
        return kMissingValue;
    }
    *fault = 1;
    if (p < 0.000002 || p > 0.999998) return PPCHIR(p, df, fault);
    if (!(df > 0.0) || !std::isfinite(df)) return -1.0;
    *fault = 0;
    const double xx = 0.5 * df;
    const double c = xx - 1.0;
    const double g = LogGamma(xx);
    double ch;
    if (df < -1.24 * std::log(p)) {
        // Small chi-square: invert the leading term of the series for P.
        ch = std::pow(p * xx * std::exp(g + xx * kLn2), 1.0 / xx);
        if (ch < kConvergence) return ch;
    } else if (df <= 0.32) {
        ch = 0.4;
        const double a = std::log(1.0 - p);
        for (int iteration = 0; iteration < kMaxStartIterations; ++iteration) {
            const double q = ch;
            const double p1 = 1.0 + ch * (4.67 + ch);
            const double p2 = ch * (6.73 + ch * (6.66 + ch));
            const double t = -0.5 + (4.67 + 2.0 * ch) / p1 - (6.73 + ch * (13.32 + 3.0 * ch)) / p2;
            ch -= (1.0 - std::exp(a + g + 0.5 * ch + c * kLn2) * p2 / p1) / t;
            if (std::fabs(q / ch - 1.0) <= 0.01) break;
        }
    } else {
        const double x = NormalQuantile(p, Tail::kLower, fault);
        if (*fault != 0) {
            *fault = 1;
            return -1.0;
        }
        const double p1 = 0.222222 / df;
        const double t = x * std::sqrt(p1) + 1.0 - p1;
        ch = df * t * t * t;
        // Far right tail: the Wilson-Hilferty start is poor; use the asymptotic upper tail.
        if (ch > 2.2 * df + 6.0) ch = -2.0 * (std::log(1.0 - p) - c * std::log(0.5 * ch) + g);
    }
    for (int iteration = 0; iteration < kMaxRefinements; ++iteration) {
        const double q = ch;
        const double p1 = 0.5 * ch;
        int32_t gamma_fault = 0;
        // p - P(X <= ch), from the upper tail above p = 0.5 (see Residual).
        const double p2 = -Residual(ch, p, df, &gamma_fault);
        if (gamma_fault != 0) {
            *fault = 1;
            return -1.0;
        }
        const double t = p2 * std::exp(xx * kLn2 + g + p1 - c * std::log(ch));
        const double b = t / ch;
        const double a = 0.5 * t - b * c;
        // AS 91's seven-term Taylor series for the correction.
        const double s1 =
            (210.0 + a * (140.0 + a * (105.0 + a * (84.0 + a * (70.0 + 60.0 * a))))) / 420.0;
        const double s2 = (420.0 + a * (735.0 + a * (966.0 + a * (1141.0 + 1278.0 * a)))) / 2520.0;
        const double s3 = (210.0 + a * (462.0 + a * (707.0 + 932.0 * a))) / 2520.0;
        const double s4 =
            (252.0 + a * (672.0 + 1182.0 * a) + c * (294.0 + a * (889.0 + 1740.0 * a))) / 5040.0;
        const double s5 = (84.0 + 264.0 * a + c * (175.0 + 606.0 * a)) / 2520.0;
        const double s6 = (120.0 + c * (346.0 + 127.0 * c)) / 5040.0;
        ch += t * (1.0 + 0.5 * t * s1 -
                   b * c * (s1 - b * (s2 - b * (s3 - b * (s4 - b * (s5 - b * s6))))));
        if (std::fabs(q / ch - 1.0) <= kConvergence) return ch;
    }
    // Never converged: report it rather than hand back the last iterate as a success.
    *fault = 2;
    return kMissingValue;
}

}  // namespace korvane::numlib

extern "C" double CHIVALP(const double* chi, const double* df) {
    return korvane::numlib::CHIVALP(*chi, *df);
}

extern "C" double PPCHI2(const double* p, const double* df, int32_t* ifault) {
    return korvane::numlib::ChiSquareQuantile(*p, *df, ifault);
}
