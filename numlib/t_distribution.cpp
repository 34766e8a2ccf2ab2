// t_distribution.cpp: Student t quantiles, one upper tail (TFROMP) and two-sided (TFROMP2).
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: t with P(T > t) = p, and t with P(|T| > t) = p.
// Method:   closed forms for df = 1 and 2; for df < 60 the inverse of the incomplete beta,
//           t^2 = df (1/x - 1) with I_x(df/2, 1/2) = p (for p > 1/2 through the mirrored ratio
//           I_(1-x)(1/2, df/2) = 1 - p, so small t keeps its digits, unless 1 - x exceeds
//           1/2, as df far below 1 allows); for df >= 60 Hill's Algorithm 396 (CACM 13, 1970,
//           619-620) from the normal quantile, refined up to df 1e5 by Newton steps on the
//           incomplete beta.
// Accuracy: against R 4.2 qt over df 1 to 1e5 and p 1e-10 to 0.999: within 64 + df/2 eps
//           relative (1e-11 at df 1e5, the incomplete beta's own error there). Above df 1e5
//           Hill's value stands: within 1.4e-8 (1e5/df)^2 relative. For df below 1
//           a t so large that x = df/(df + t^2) underflows (TFROMP(1e-10, 0.05), t near 1e193)
//           is out of reach: the result is then MissingValue.
// Special cases: p = 0 with df 1 or 2 gives an infinite t; one-sided p = 0.5 gives t = 0.
#include "numlib/t_distribution.h"

#include <cmath>

#include "numlib/boundaries.h"
#include "numlib/gamma_function.h"
#include "numlib/incomplete_beta.h"
#include "numlib/korvane.h"
#include "numlib/normal_distribution.h"

namespace korvane::numlib {

namespace {

constexpr int kMaxNewtonSteps = 4;
// Hill's error falls as 1/df^2 (1.4e-8 relative at df 1e5, p 1e-10), while each Newton step
// costs an incomplete beta whose series runs about df terms at x near 1 (a second at df 1e7,
// where a summary of ten million values asks for its t): beyond this the value stays Hill's.
constexpr double kMaxPolishedDf = 1e5;

// Newton steps on P(|T| > t) = p from Hill's value, which is only good to about 3e-7
// relative (1.2823984 for 1.2823987 at p 0.2, df 1000); each step squares that error, so two
// reach the incomplete beta's own accuracy. Below p = 1/2 the residual is formed from
// P(|T| <= t) = I_y(1/2, df/2), y = t^2/(df + t^2), against the exact 1 - p.
double PolishedT(double t, double p, double df) {
    const double log_density_scale =
        LogGamma(0.5 * (df + 1.0)) - LogGamma(0.5 * df) - 0.5 * std::log(df * kPi);
    for (int step = 0; step < kMaxNewtonSteps; ++step) {
        const double t2 = t * t;
        int32_t fault = 0;
        const double residual =
            p > 0.5
                ? (1.0 - p) - IncompleteBeta(t2 / (df + t2), 0.5, 0.5 * df, Tail::kLower, &fault)
                : IncompleteBeta(df / (df + t2), 0.5 * df, 0.5, Tail::kLower, &fault) - p;
        if (fault != 0) return t;
        const double density = std::exp(log_density_scale - 0.5 * (df + 1.0) * std::log1p(t2 / df));
        const double correction = residual / (2.0 * density);
        // A step that would cross 0 means the start was poor; halve towards 0 instead.
        t = t + correction > 0.0 ? t + correction : 0.5 * t;
        if (std::fabs(correction) <= 4.0 * kEps * t) break;
    }
    return t;
}

}  // namespace

double FINVT(double p, double df, int32_t* fault) {
    if (IsMissing(p) || !IsProbability(p)) {
        *fault = 3;
        return kMissingValue;
    }
    if (IsMissing(df) || !std::isfinite(df)) {
        *fault = 1;
        return kMissingValue;
    }
    *fault = 0;
    const double half_pi = 0.5 * kPi;
    if (df == 2.0) return std::sqrt(2.0 / (p * (2.0 - p)) - 2.0);
    if (df == 1.0) return std::cos(p * half_pi) / std::sin(p * half_pi);
    if (df < 60.0) {
        if (p > 0.5 && p < 1.0) {
            // Usually small t: x is near 1 and 1/x - 1 would cancel; invert the mirrored ratio
            // for y = 1 - x instead (1 - p is exact here).
            const double y = XINBTA(0.5, 0.5 * df, 1.0 - p, fault);
            if (*fault != 0) {
                // Report the degrees-of-freedom fault under the code of the direct form.
                if (*fault == 2) *fault = 1;
                return kMissingValue;
            }
            // For df well below 1 even p > 1/2 can mean x near 0, where 1 - y rounds to 0 and
            // the direct form is the accurate one (TFROMP(0.3, 0.01) would come out infinite).
            if (y <= 0.5) return std::sqrt(std::fabs(df * y / (1.0 - y)));
        }
        const double x = XINBTA(0.5 * df, 0.5, p, fault);
        if (*fault != 0) return kMissingValue;
        const double t = std::sqrt(std::fabs(df * (1.0 / x - 1.0)));
        // A root just above the smallest double can still put t beyond the largest one.
        if (!std::isfinite(t)) {
            *fault = 4;
            return kMissingValue;
        }
        return t;
    }
    // Hill (1970), Algorithm 396.
    const double a = 1.0 / (df - 0.5);
    const double b = 48.0 / (a * a);
    double c = ((20700.0 * a / b - 98.0) * a - 16.0) * a + 96.36;
    const double d = ((94.5 / (b + c) - 3.0) / b + 1.0) * std::sqrt(a * half_pi) * df;
    double y = std::pow(d * p, 2.0 / df);
    const double x = NormalQuantile(0.5 * p, Tail::kLower, fault);
    if (*fault != 0) return kMissingValue;
    if (y > a + 0.5) {
        // Asymptotic inverse expansion about the normal quantile.
        y = x * x;
        if (df < 5.0) c += 0.3 * (df - 4.5) * (x + 0.6);
        c = (((0.05 * d * x - 5.0) * x - 7.0) * x - 2.0) * x + b + c;
        y = (((((0.4 * y + 6.3) * y + 36.0) * y + 94.5) / c - y - 3.0) / b + 1.0) * x;
        y = a * y * y;
        // Two terms of e^y - 1 where exp would cancel.
        y = y > 0.002 ? std::exp(y) - 1.0 : 0.5 * y * y + y;
    } else {
        y = ((1.0 / (((df + 6.0) / (df * y) - 0.089 * d - 0.822) * (df + 2.0) * 3.0) +
              0.5 / (df + 4.0)) *
                 y -
             1.0) *
                (df + 1.0) / (df + 2.0) +
            1.0 / y;
    }
    const double t = std::sqrt(df * y);
    return df <= kMaxPolishedDf ? PolishedT(t, p, df) : t;
}

double TUpperQuantile(double p, double df) {
    if (IsMissing(p) || !IsProbability(p)) return kMissingValue;
    int32_t fault = 0;
    // The smaller tail is doubled into a two-sided probability; 1 - p is exact for p >= 0.5.
    const double t = p < 1.0 - p ? FINVT(2.0 * p, df, &fault) : -FINVT(2.0 * (1.0 - p), df, &fault);
    return fault != 0 ? kMissingValue : t;
}

double TTwoSidedQuantile(double p, double df) {
    int32_t fault = 0;
    const double t = FINVT(p, df, &fault);
    return fault != 0 ? kMissingValue : t;
}

}  // namespace korvane::numlib

extern "C" double TFROMP(const double* p, const double* df) {
    return korvane::numlib::TUpperQuantile(*p, *df);
}

extern "C" double TFROMP2(const double* p, const double* df) {
    return korvane::numlib::TTwoSidedQuantile(*p, *df);
}
