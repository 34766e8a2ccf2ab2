// f_distribution.cpp: the F quantile with a given upper-tail probability (FFROMP).
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: f with P(F > f) = p for F ~ F(dfn, dfd) (the denominator df comes first).
// Method:   P(F > f) = I_x(dfd/2, dfn/2) with x = dfd/(dfd + dfn f): invert the incomplete
//           beta (XINBTA) and map back, f = (1/x - 1) dfd/dfn. For p > 1/2 (small f, x near 1)
//           the mirrored ratio I_(1-x)(dfn/2, dfd/2) = 1 - p is inverted instead, so
//           f = y/(1 - y) dfd/dfn keeps its digits (unless y = 1 - x exceeds 1/2, which tiny
//           degrees of freedom allow; then the direct form is used).
// Accuracy: the incomplete beta's own error divided by its slope; against R 4.2 qf (polished
//           by Newton steps on pf) over degrees of freedom 1 to 1e5 and p from 1e-10 to 0.999
//           within 1024 + (dfd + dfn) eps relative (R itself is up to 640 eps off there).
// Special cases: p = 1 gives f = 0; p = 0, p outside [0, 1], any inverse fault and an f
//           beyond the largest double give MissingValue.
#include "numlib/f_distribution.h"

#include <cmath>

#include "numlib/boundaries.h"
#include "numlib/incomplete_beta.h"
#include "numlib/korvane.h"

namespace korvane::numlib {

double FUpperQuantile(double dfd, double dfn, double p) {
    if (AnyMissing(dfd, dfn, p)) return kMissingValue;
    int32_t fault = 0;
    if (p > 0.5 && p < 1.0) {
        // 1 - p is exact for p in (1/2, 1).
        const double y = XINBTA(0.5 * dfn, 0.5 * dfd, 1.0 - p, &fault);
        if (fault != 0) return kMissingValue;
        // y = 1 - x; past 1/2 x is the small one and the direct form keeps the digits (1 - y
        // could round to 0 and make f infinite).
        if (y <= 0.5) return y / (1.0 - y) * dfd / dfn;
    }
    const double x = XINBTA(0.5 * dfd, 0.5 * dfn, p, &fault);
    if (fault != 0) return kMissingValue;
    const double f = (1.0 / x - 1.0) * dfd / dfn;
    // A root just above the smallest double can still put f beyond the largest one.
    return std::isfinite(f) ? f : kMissingValue;
}

}  // namespace korvane::numlib

extern "C" double FFROMP(const double* dfd, const double* dfn, const double* p) {
    return korvane::numlib::FUpperQuantile(*dfd, *dfn, *p);
}
