// proportion_computation.cpp: proportion meta-analysis.
//
// Method: Freeman MF, Tukey JW. Transformations related to the angular and the square root.
// Ann Math Stat 1950;21:607-611; t = asin(sqrt(r/(n + 1))) + asin(sqrt((r + 1)/(n + 1))) with
// variance 1/(n + 1/2), inverse-variance and DerSimonian-Laird pooling, pooled values carried
// back by Miller's inverse at the harmonic mean of the study sizes (Miller JJ. The inverse of
// the Freeman-Tukey double arcsine transformation. Am Stat 1978;32:138), as metafor's
// transf.ipft.hm. sin(t/2)^2 is the inverse of the plain arcsine, not of this transform, and
// pulls a pooled proportion towards 1/2. Stratum limits are the exact (Clopper-Pearson) ones.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/proportion_computation.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "numeric/proportion_intervals.h"

namespace korvane::analyses::meta {

using platform::runtime::MissingValue;

namespace {

double ArcSine(double x) { return x >= 1 ? std::numbers::pi / 2 : std::asin(x); }

}  // namespace

double FreemanTukeyTransform(double r, double n) {
    const double v = ArcSine(std::sqrt(r / (n + 1))) + ArcSine(std::sqrt((r + 1) / (n + 1)));
    return std::isfinite(v) ? v : 0;
}

double FreemanTukeyStandardError(double n) {
    const double v = std::sqrt(1 / (n + 0.5));
    return std::isfinite(v) ? v : 0;
}

double FreemanTukeyBackTransform(double t, double n) {
    if (!std::isfinite(t) || !(n > 0)) return MissingValue;
    // Beyond the transforms of 0 and of n out of n the inverse is 0 or 1.
    if (t < FreemanTukeyTransform(0, n)) return 0;
    if (t > FreemanTukeyTransform(n, n)) return 1;
    const double s = std::sin(t), c = std::cos(t);
    const double u = s + (s - 1 / s) / n;
    const double root = 1 - u * u;
    if (!(root >= 0)) return MissingValue;
    const double p = 0.5 * (1 - (c > 0 ? 1 : c < 0 ? -1 : 0) * std::sqrt(root));
    return std::clamp(p, 0.0, 1.0);
}

ProportionMetaResult ComputeProportionMeta(const std::vector<double>& r,
                                           const std::vector<double>& n, double conf, double z) {
    ProportionMetaResult res;
    const size_t k = n.size();
    for (size_t i = 0; i < k; ++i)
        if (!(n[i] > 0) || !(r[i] >= 0) || r[i] > n[i]) {
            res.fault = kProportionInvalidCounts;
            return res;
        }
    res.t.resize(k);
    res.w.resize(k);
    res.wRandom.resize(k);
    res.p.resize(k);
    res.lower.resize(k);
    res.upper.resize(k);
    double W = 0, W2 = 0, S = 0;
    for (size_t i = 0; i < k; ++i) {
        res.t[i] = FreemanTukeyTransform(r[i], n[i]);
        const double se = FreemanTukeyStandardError(n[i]);
        res.w[i] = 1 / (se * se);
        W += res.w[i];
        W2 += res.w[i] * res.w[i];
        S += res.w[i] * res.t[i];
        res.p[i] = r[i] / n[i];
        QString note;
        numeric::ExactBinomialCI(r[i], n[i], res.lower[i], res.upper[i], conf, note);
    }
    const double fixed = S / W, fixedSe = 1 / std::sqrt(W);
    for (size_t i = 0; i < k; ++i) {
        const double e = res.t[i] - fixed;
        res.Q += res.w[i] * e * e;
    }
    // One study is its own pooled estimate: what the sum holds then is rounding alone.
    if (k <= 1) res.Q = 0;
    const double D = W - W2 / W;
    res.tauSquared = D != 0 ? (res.Q - double(k - 1)) / D : 0;
    if (!(res.tauSquared > 0)) res.tauSquared = 0;
    double Ws = 0, Ss = 0;
    for (size_t i = 0; i < k; ++i) {
        res.wRandom[i] = 1 / (1 / res.w[i] + res.tauSquared);
        Ws += res.wRandom[i];
        Ss += res.wRandom[i] * res.t[i];
    }
    const double random = Ss / Ws, randomSe = 1 / std::sqrt(Ws);
    double inverseSizes = 0;
    for (size_t i = 0; i < k; ++i) inverseSizes += 1 / n[i];
    const double harmonic = double(k) / inverseSizes;
    auto back = [harmonic](double x) { return FreemanTukeyBackTransform(x, harmonic); };
    res.fixed = back(fixed);
    res.fixedLower = back(fixed - z * fixedSe);
    res.fixedUpper = back(fixed + z * fixedSe);
    res.random = back(random);
    res.randomLower = back(random - z * randomSe);
    res.randomUpper = back(random + z * randomSe);
    return res;
}

}  // namespace korvane::analyses::meta
