// summary_statistic_computation.cpp: meta-analysis of summary statistics.
//
// Method: a standard error recovered from limits at the level of z is half the interval's
// width (on the log scale for ratios) over z; studies pooled by inverse variance with
// Cochran's Q and DerSimonian-Laird random effects (Control Clin Trials 1986;7:177-188).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/summary_statistic_computation.h"

#include <cmath>
#include <utility>

namespace korvane::analyses::meta {

SummaryStatisticResult ComputeSummaryStatisticMeta(const SummaryStatisticInput& in) {
    SummaryStatisticResult r;
    const size_t k = in.estimate.size();
    const double z = in.z;
    for (double y : in.estimate)
        if (in.ratio && !(y > 0)) {
            r.fault = kSummaryInvalidEstimate;
            return r;
        }
    r.se.assign(k, 0);
    r.lower.assign(k, 0);
    r.upper.assign(k, 0);
    for (size_t i = 0; i < k; ++i) {
        const double y = in.estimate[i];
        if (in.limitsGiven) {
            double lo = in.lower[i], hi = in.upper[i];
            if (lo > hi) std::swap(lo, hi);
            r.lower[i] = lo;
            r.upper[i] = hi;
            if (!in.ratio)
                r.se[i] = (hi - lo) / 2 / z;
            else if (lo > 0 && hi > 0)
                r.se[i] = (std::log(hi) - std::log(lo)) / 2 / z;
        } else {
            const double se = in.se[i];
            r.se[i] = se;
            r.lower[i] = in.ratio ? std::exp(std::log(y) - z * se) : y - z * se;
            r.upper[i] = in.ratio ? std::exp(std::log(y) + z * se) : y + z * se;
        }
        // A negative standard error is as unusable as 0.
        if (!(r.se[i] > 0)) {
            r.fault = kSummaryInvalidStandardError;
            return r;
        }
    }
    auto t = [&](size_t i) { return in.ratio ? std::log(in.estimate[i]) : in.estimate[i]; };
    auto scale = [&](double x) { return in.ratio ? std::exp(x) : x; };
    r.w.resize(k);
    r.wRandom.resize(k);
    double W = 0, W2 = 0, S = 0;
    for (size_t i = 0; i < k; ++i) {
        r.w[i] = 1 / (r.se[i] * r.se[i]);
        W += r.w[i];
        W2 += r.w[i] * r.w[i];
        S += r.w[i] * t(i);
    }
    const double mF = S / W, seF = 1 / std::sqrt(W);
    r.fixed = scale(mF);
    r.fixedLower = scale(mF - z * seF);
    r.fixedUpper = scale(mF + z * seF);
    r.fixedZ = mF / seF;
    for (size_t i = 0; i < k; ++i) r.Q += r.w[i] * (t(i) - mF) * (t(i) - mF);
    // One study is its own pooled estimate: what the sum holds then is rounding alone.
    if (k <= 1) r.Q = 0;
    const double D = W - W2 / W;
    r.tauSquared = D != 0 ? (r.Q - double(k - 1)) / D : 0;
    if (!(r.tauSquared > 0)) r.tauSquared = 0;
    double Ws = 0, Ss = 0;
    for (size_t i = 0; i < k; ++i) {
        r.wRandom[i] = 1 / (1 / r.w[i] + r.tauSquared);
        Ws += r.wRandom[i];
        Ss += r.wRandom[i] * t(i);
    }
    const double mR = Ss / Ws;
    r.random = scale(mR);
    r.randomLower = scale(mR - z / std::sqrt(Ws));
    r.randomUpper = scale(mR + z / std::sqrt(Ws));
    r.randomZ = Ss / std::sqrt(Ws);
    return r;
}

}  // namespace korvane::analyses::meta
