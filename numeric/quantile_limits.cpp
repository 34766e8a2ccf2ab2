// quantile_limits.cpp: quantile confidence limits from the binomial distribution of the
// number of observations below the quantile (exact up to n = 200, normal above).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/quantile_limits.h"

#include <cmath>

#include "numeric/numlib_routines.h"
#include "platform/runtime/missing_value.h"

namespace korvane::numeric {

using platform::runtime::MissingValue;

namespace {

// P(X <= i) for X ~ Binomial(n, q); 0 for i < 0.
double BinomialLe(int32_t n, double q, int32_t i, int32_t& fault) {
    // A negative i returns before fault is reset, so the caller's own starting value of 0 is what
    // it reads back.
    if (i < 0) return 0.0;
    double pk = 0, ple = 0, pge = 0;
    fault = 0;
    lib::BINO(&n, &q, &i, &pk, &ple, &pge, &fault);
    return ple;
}

}  // namespace

// Works on ranks: the estimate interpolates between neighbouring order statistics, and each limit
// is a single observation at the rank the binomial count selects. q sets the estimate and the
// count's success probability.
QuantileLimits ComputeQuantileConfidenceLimits(double q, const std::vector<double>& x,
                                               double confidence, bool conservative) {
    QuantileLimits r;
    const int32_t n = static_cast<int32_t>(x.size());
    if (n < 1) {  // no order statistic to read
        r.estimate = r.lower = r.upper = MissingValue;
        r.error = -1;
        return r;
    }
    auto at = [&](int64_t k) { return x[static_cast<std::size_t>(k - 1)]; };  // x(k), 1-based

    // The clamp to 1..n keeps both reads in range, since x(k+1) is needed only when pos is
    // fractional and so below n. With q = 0.5, n = 9 gives x(5) and n = 10 gives pos = 5.5, midway
    // between x(5) and x(6).
    double pos = (n + 1.0) * q;
    if (pos > n) pos = n;
    if (pos < 1) pos = 1;
    const double k = std::floor(pos);
    r.estimate =
        pos == k ? at(static_cast<int64_t>(k))
                 : at(static_cast<int64_t>(k)) +
                       (pos - k) * (at(static_cast<int64_t>(k) + 1) - at(static_cast<int64_t>(k)));

    const double a = (1.0 - confidence) / 2.0;
    r.error = 0;
    const double z = std::fabs(lib::GAUINV(&a, &r.error));
    if (r.error != 0) {
        r.lower = r.upper = MissingValue;
        return r;
    }
    double cHi = 0, cLo = 0;
    if (n > 200) {
        const double sd = std::sqrt(n * q * (1.0 - q));
        double lo = n * q - z * sd, hi = n * q + z * sd;
        // A bound below 1 would index before x(1). For n = 400, q = 0.5 and z = 1.96, sd is 10 and
        // the bounds 180.4 and 219.6 pick x(181) and x(220).
        if (lo < 1) {
            lo = 0;
            r.lowerCapped = true;
        }
        if (hi + 1 > n) {
            hi = n - 1;
            r.upperCapped = true;
        }
        r.lower = at(static_cast<int64_t>(std::floor(lo)) + 1);
        r.upper = at(static_cast<int64_t>(std::floor(hi)) + 1);
        int32_t fault = 0;
        cHi = BinomialLe(n, q, static_cast<int32_t>(std::nearbyint(hi - 1)), fault);
        // A capped lo of 0 asks for i = -1, which counts as probability 0.
        if (fault == 0) cLo = BinomialLe(n, q, static_cast<int32_t>(std::nearbyint(lo - 1)), fault);
        r.error = fault;
    } else {
        std::vector<double> c(static_cast<std::size_t>(n) + 1);
        for (int32_t i = 0; i <= n; ++i) {
            int32_t fault = 0;
            c[i] = BinomialLe(n, q, i, fault);
            if (fault != 0) {
                r.error = fault;
                r.lower = r.upper = MissingValue;
                return r;
            }
        }
        // With n = 10, q = 0.5 and 95% confidence, the closest cumulative values are 0.0107 at l =
        // 1 and 0.9893 at u = 8, giving x(2), x(9) and 97.9% achieved. conservative admits only
        // values at or beyond each target.
        const double tU = 1.0 - a, tL = a;
        double bestU = 99, bestL = 99;
        int32_t u = 0, l = 0;
        for (int32_t i = 0; i <= n; ++i) {
            if (std::fabs(c[i] - tU) < bestU && (!conservative || c[i] >= tU)) {
                bestU = std::fabs(c[i] - tU);
                u = i;
                cHi = c[i];
            }
            if (std::fabs(c[i] - tL) < bestL && (!conservative || c[i] <= tL)) {
                bestL = std::fabs(c[i] - tL);
                l = i;
                cLo = c[i];
            }
        }
        if (l < 1) {
            r.lowerCapped = true;
            cLo = c[0];
        }
        // u = n would read x(n+1), so the largest observation serves and cHi drops to match it.
        if (u + 1 > n) {
            u = n - 1;
            r.upperCapped = true;
            cHi = c[n - 1];
        }
        r.lower = at(l + 1);
        r.upper = at(u + 1);
    }
    r.achieved = (cHi - cLo) * 100.0;
    // Above n = 200 a fault arises after the limits were read, so they are withdrawn here; the
    // estimate stays.
    if (r.error != 0) r.lower = r.upper = MissingValue;
    return r;
}

}  // namespace korvane::numeric
