// peto_computation.cpp: Peto odds ratio meta-analysis.
//
// Method: each stratum gives O - E = a - (a + b)(a + c)/N and the hypergeometric variance
// V = (a + b)(c + d)(a + c)(b + d) / (N^2 (N - 1)); the odds ratio is exp((O - E)/V), and the
// pooled one exp(sum(O - E) / sum V). Q = sum V (ln OR_i - ln OR)^2 over the strata that carry
// information. Yusuf S, Peto R, Lewis J, Collins R, Sleight P. Beta blockade during and after
// myocardial infarction. Prog Cardiovasc Dis 1985;27:335-371.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/peto_computation.h"

#include <cmath>

namespace korvane::analyses::meta {

using platform::runtime::MissingValue;

PetoResult ComputePetoOddsRatioMeta(const numeric::MetaStratumTable& table, double z) {
    PetoResult r;
    const size_t k = table.size();
    r.N.assign(k, 0);
    r.OE.assign(k, 0);
    r.V.assign(k, MissingValue);
    r.OR.assign(k, MissingValue);
    r.lower.assign(k, MissingValue);
    r.upper.assign(k, MissingValue);
    r.Z.assign(k, MissingValue);
    r.logSE.assign(k, MissingValue);
    for (size_t i = 0; i < k; ++i) {
        const auto& [a, b, c, d] = table[i];
        const double n = a + b + c + d;
        if (!(n > 0)) continue;
        r.N[i] = n;
        r.OE[i] = a - (a + b) * (a + c) / n;
        r.SOE += r.OE[i];
        const double v = n == 1 ? 0 : (a + b) * (c + d) * (a + c) * (b + d) / (n * n * (n - 1));
        r.V[i] = v;
        r.SV += v;
        if (v > 0) {
            const double s = std::sqrt(v);
            r.OR[i] = std::exp(r.OE[i] / v);
            r.Z[i] = r.OE[i] / s;
            r.logSE[i] = 1 / s;
            r.lower[i] = std::exp((r.OE[i] - z * s) / v);
            r.upper[i] = std::exp((r.OE[i] + z * s) / v);
        }
    }
    if (!(r.SV > 0)) {
        r.fault = kPetoNoVariance;
        return r;
    }
    const double s = std::sqrt(r.SV);
    r.pooled = std::exp(r.SOE / r.SV);
    r.pooledLower = std::exp((r.SOE - z * s) / r.SV);
    r.pooledUpper = std::exp((r.SOE + z * s) / r.SV);
    r.pooledZ = r.SOE / s;
    const double logPooled = r.SOE / r.SV;
    // A stratum without variance carries no information, so it adds neither to Q nor to its
    // degrees of freedom.
    for (size_t i = 0; i < k; ++i) {
        if (!numeric::IsStratumIncluded(table[i]) || !(r.V[i] > 0)) continue;
        ++r.m;
        const double e = r.OE[i] / r.V[i] - logPooled;
        r.Q += r.V[i] * e * e;
    }
    // One stratum is its own pooled estimate: what the sum holds then is rounding alone.
    if (r.m <= 1) r.Q = 0;
    return r;
}

}  // namespace korvane::analyses::meta
