// t_distribution.cpp: Student t quantiles, one upper tail (TFROMP) and two-sided (TFROMP2).
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: t with P(T > t) = p, and t with P(|T| > t) = p.
// Method:   closed forms for df = 1 and 2; for df < 60 the inverse of the incomplete beta,
//           t^2 = df (1/x - 1) with I_x(df/2, 1/2) = p (for p > 1/2 through the mirrored ratio
//           I_(1-x)(1/2, df/2) = 1 - p, so small t keeps its digits, unless 1 - x exceeds
//           1/2, as df far below 1 allows); for df >= 60 Hill's
//           Algorithm 396 (CACM 13, 1970, 619-620) from the normal quantile.
// Accuracy: 1 <= df < 60: within 2e-14 relative of R 4.2 qt (p from 1e-8 to 0.5). For
//           df < 1 and p below about 1e-6 the root lies far below the inverse's start and its
//           100-step search may not converge: the result is then MissingValue. df >= 60:
//           Hill's approximation without refinement, measured against R 4.2 qt over df 60 to
//           1e6 and p 1e-8 to 0.49: up to 2.8e-7 relative (p 0.3, df 150).
// Special cases: p = 0 with df 1 or 2 gives an infinite t; one-sided p = 0.5 gives t = 0.
#include "numlib/t_distribution.h"

#include <cmath>

#include "numlib/boundaries.h"
#include "numlib/incomplete_beta.h"
#include "numlib/korvane.h"
#include "numlib/normal_distribution.h"

namespace korvane::numlib {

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
        return std::sqrt(std::fabs(df * (1.0 / x - 1.0)));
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
    return std::sqrt(df * y);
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
