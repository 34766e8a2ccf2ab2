// effect_size_computation.cpp: effect size meta-analysis.
//
// Method: Hedges' g = (m_e - m_c)/s from the pooled standard deviation, d = J g with the exact
// small-sample factor J, var(d) = N/(n_e n_c) + d^2/(2N) (Hedges LV, Olkin I. Statistical
// methods for meta-analysis. Academic Press 1985, chapter 5); raw mean differences weighted by
// 1/(s_e^2/n_e + s_c^2/n_c); inverse-variance fixed effects and DerSimonian-Laird random effects
// (Control Clin Trials 1986;7:177-188). Exact limits of g invert the non-central t
// distribution (Steiger JH, Fouladi RT, 1997).
// Accuracy: the exact limits' stepping search stops within 1e-4 of its tail probability; the
// limit is then refined to 1e-12 of itself (agrees with uniroot on R's pt to 1e-9).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/effect_size_computation.h"

#include <algorithm>
#include <cmath>

#include "numeric/numlib_routines.h"

namespace korvane::analyses::meta {

using platform::runtime::MissingValue;

double HedgesCorrection(double m) {
    if (!(m > 1)) return MissingValue;
    if (m >= 200) return 1 - 3 / (4 * m - 1);
    double h = m / 2, h1 = (m - 1) / 2;
    return std::exp(numeric::lib::ALOGAM(&h) - numeric::lib::ALOGAM(&h1)) / std::sqrt(h);
}

namespace {

double Pnct(double t, int32_t df, double delta) {
    int32_t fault = 0;
    return numeric::lib::PNCT(&t, &df, &delta, &fault);
}

// The non-centrality where P(T' <= t | delta) = target, from a delta whose probability the
// stepping search has brought within its tolerance: P falls as delta grows, so a bracket
// about delta, widened until the target lies within it, is closed by Illinois steps until it
// is within kLimitTolerance of delta. Without a bracket delta is kept as found.
double RefineLimit(double t, int32_t df, double delta, double step, double target) {
    constexpr double kLimitTolerance = 1e-12;
    auto excess = [&](double d) { return Pnct(t, df, d) - target; };
    double width = std::max(std::fabs(step), 1e-6 * std::max(1.0, std::fabs(delta)));
    double lo = delta - width, hi = delta + width;
    double flo = excess(lo), fhi = excess(hi);
    for (int i = 0; i < 60 && !(flo >= 0 && fhi <= 0); ++i) {
        width *= 2;
        if (flo < 0) flo = excess(lo -= width);
        if (fhi > 0) fhi = excess(hi += width);
    }
    if (!(flo >= 0 && fhi <= 0) || !std::isfinite(flo) || !std::isfinite(fhi)) return delta;
    int32_t kept = 0;  // the end kept by the last two steps: -1 lo, +1 hi
    for (int i = 0; i < 200 && hi - lo > kLimitTolerance * std::max(1.0, std::fabs(lo)); ++i) {
        double m = flo != fhi ? (lo * fhi - hi * flo) / (fhi - flo) : 0.5 * (lo + hi);
        if (!(m > lo && m < hi)) m = 0.5 * (lo + hi);
        const double fm = excess(m);
        if (fm == 0) return m;
        if (fm > 0) {
            lo = m;
            flo = fm;
            if (kept == 1) fhi /= 2;
            kept = 1;
        } else {
            hi = m;
            fhi = fm;
            if (kept == -1) flo /= 2;
            kept = -1;
        }
    }
    return 0.5 * (lo + hi);
}

// One limit: the non-centrality delta with P(T' <= t | delta) = target, found by the stepping
// search to within 1e-4 of target and then refined to the root.
double SearchLimit(double t, int32_t df, double delta0, double target, double multiplier) {
    constexpr double kTolerance = 1e-4;
    double prev = std::fabs(Pnct(t, df, delta0) - target);
    double h = delta0, P = 0;
    for (int i = 0; i < 100; ++i) {
        h /= 10;
        P = Pnct(t, df, delta0 + h);
        if (P > 0 && P < 1) break;
    }
    if (std::fabs(P - target) > prev) h = -h;
    double delta = delta0;
    for (int i = 0; i < 500; ++i) {
        delta += h;
        const double diff = std::fabs(Pnct(t, df, delta) - target);
        if (diff < kTolerance) return RefineLimit(t, df, delta, h, target) / multiplier;
        if (diff > prev) h = -h / 10;
        prev = diff;
    }
    return MissingValue;
}

}  // namespace

void NoncentralTEffectLimits(double G, int32_t DegreesOfFreedom, double Multiplier,
                             double HalfAlpha, double ApproxUpper, double& ExactLower,
                             double& ExactUpper) {
    const double t = G * Multiplier;
    ExactLower = SearchLimit(t, DegreesOfFreedom, t, 1 - HalfAlpha, Multiplier);
    ExactUpper = SearchLimit(t, DegreesOfFreedom, ApproxUpper * Multiplier, HalfAlpha, Multiplier);
}

EffectSizeResult ComputeEffectSizeMeta(const EffectSizeInput& in) {
    EffectSizeResult r;
    const size_t k = in.nc.size();
    for (auto* v : {&r.N, &r.J, &r.G, &r.estimate, &r.variance, &r.lower, &r.upper, &r.exactLower,
                    &r.exactUpper, &r.weight, &r.limitSE})
        v->assign(k, MissingValue);
    r.poolingPossible = k >= 2;
    const bool standardized = in.type != WeightedMeanDifference;
    for (size_t i = 0; i < k; ++i) {
        const double ne = in.ne[i], nc = in.nc[i], N = ne + nc;
        r.N[i] = N;
        double s2 = MissingValue;
        if (in.type != StandardizedFromG && N > 2)
            s2 = ((ne - 1) * in.se[i] * in.se[i] + (nc - 1) * in.sc[i] * in.sc[i]) / (N - 2);
        if (!standardized) {
            if (!(ne > 0 && nc > 0 && in.sc[i] > 0) || s2 == MissingValue) {
                r.poolingPossible = false;
                continue;
            }
            const double se = std::sqrt((1 / ne + 1 / nc) * s2);
            r.estimate[i] = in.me[i] - in.mc[i];
            r.limitSE[i] = se;
            r.lower[i] = r.estimate[i] - in.z * se;
            r.upper[i] = r.estimate[i] + in.z * se;
            r.variance[i] = in.se[i] * in.se[i] / ne + in.sc[i] * in.sc[i] / nc;
            continue;
        }
        double g = MissingValue;
        if (in.type == StandardizedFromG)
            g = in.g[i];
        else if (s2 != MissingValue && s2 > 0)
            g = (in.me[i] - in.mc[i]) / std::sqrt(s2);
        // Studies too small for the correction factor, or with an empty group, have no
        // effect size.
        const double J = HedgesCorrection(N - 2);
        if (g == MissingValue || J == MissingValue || !(ne > 0 && nc > 0)) {
            r.poolingPossible = false;
            continue;
        }
        r.G[i] = g;
        r.J[i] = J;
        const double d = J * g;
        r.estimate[i] = d;
        r.variance[i] = N / (nc * ne) + d * d / (2 * N);
        r.limitSE[i] = std::sqrt(r.variance[i]);
        r.lower[i] = d - in.z * r.limitSE[i];
        r.upper[i] = d + in.z * r.limitSE[i];
        NoncentralTEffectLimits(g, int32_t(std::nearbyint(N - 2)), std::sqrt(nc * ne / N),
                                (1 - in.conf) / 2, r.upper[i], r.exactLower[i], r.exactUpper[i]);
    }
    if (!r.poolingPossible) return r;
    double S1 = 0, Swd = 0, S2 = 0;
    for (size_t i = 0; i < k; ++i) {
        r.weight[i] = 1 / r.variance[i];
        S1 += r.weight[i];
        Swd += r.weight[i] * r.estimate[i];
        S2 += r.weight[i] * r.weight[i];
    }
    r.fixedEstimate = Swd / S1;
    const double sv = std::sqrt(1 / S1);
    r.fixedZ = r.fixedEstimate / sv;
    r.fixedLower = r.fixedEstimate - in.z * sv;
    r.fixedUpper = r.fixedEstimate + in.z * sv;
    r.Q = 0;
    for (size_t i = 0; i < k; ++i) {
        const double e = r.estimate[i] - r.fixedEstimate;
        r.Q += r.weight[i] * e * e;
    }
    // One study is its own pooled estimate: what the sum holds then is rounding alone.
    if (k <= 1) r.Q = 0;
    const double spread = S1 - S2 / S1;
    r.tauSquared = spread != 0 ? (r.Q - double(k - 1)) / spread : 0;
    if (!(r.tauSquared > 0)) r.tauSquared = 0;
    double T0 = 0, T1 = 0;
    for (size_t i = 0; i < k; ++i) {
        const double w = 1 / (1 / r.weight[i] + r.tauSquared);
        T0 += w;
        T1 += w * r.estimate[i];
    }
    r.randomEstimate = T1 / T0;
    r.randomZ = T1 / std::sqrt(T0);
    r.randomLower = r.randomEstimate - in.z / std::sqrt(T0);
    r.randomUpper = r.randomEstimate + in.z / std::sqrt(T0);
    return r;
}

}  // namespace korvane::analyses::meta
