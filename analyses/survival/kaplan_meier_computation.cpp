// kaplan_meier_computation.cpp: the product-limit estimates.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/survival/kaplan_meier_computation.h"

#include <algorithm>
#include <cmath>

#include "platform/sortlib/record_sort.h"

namespace korvane::analyses::survival {

namespace {

bool Present(double x) { return x != MissingValue; }

// A product of factors (n - d) / n that equals a fraction p exactly comes out a few units in
// the last place off it, as does p itself when formed from the confidence level (0.5 - 0.05
// is 0.44999999999999996); within a relative 1e-12 the estimate counts as p.
constexpr double kFractionTolerance = 1e-12;
bool FallenTo(double S, double p) { return S <= p * (1 + kFractionTolerance); }
bool StillAt(double S, double p) { return S >= p * (1 - kFractionTolerance); }

}  // namespace

std::vector<SurvivalRecord> SortSurvivalRecords(const std::vector<double>& groups,
                                                const std::vector<double>& times,
                                                const std::vector<double>& events, int32_t n) {
    std::vector<SurvivalRecord> records;
    records.reserve(size_t(std::max(n, 0)));
    for (int32_t r = 1; r <= n; ++r) {
        const double t = times[size_t(r)], e = events[size_t(r)], g = groups[size_t(r)];
        if (!Present(t) || !Present(e)) continue;
        SurvivalRecord rec;
        rec.Time = t;
        rec.Group = Present(g) ? int32_t(std::nearbyint(g)) : 0;
        rec.Event = int32_t(std::nearbyint(e));
        records.push_back(rec);
    }
    // One sort for the whole run: each group is then one stretch in time order.
    using platform::sortlib::Ascending;
    platform::sortlib::DxSortArrayMulti(records, 0, int32_t(records.size()) - 1,
                                        Ascending(&SurvivalRecord::Group),
                                        Ascending(&SurvivalRecord::Time));
    return records;
}

ProductLimitTable SortSurvivalTimes(const std::vector<SurvivalRecord>& sorted, int32_t g) {
    ProductLimitTable tb;
    // The group's stretch of the sorted records.
    size_t from = 0;
    while (from < sorted.size() && sorted[from].Group < g) ++from;
    size_t to = from;
    while (to < sorted.size() && sorted[to].Group == g) ++to;
    const int32_t size = int32_t(to - from);
    tb.t.assign(1, 0);
    tb.d.assign(1, 0);
    tb.c.assign(1, 0);
    tb.n.assign(2, 0);
    tb.n[1] = size;
    tb.RecordTimes.assign(1, 0);
    tb.RecordEvents.assign(1, 0);
    for (size_t i = from; i < to;) {
        const double time = sorted[i].Time;
        int32_t d = 0, c = 0;
        // Deaths and censorings at one time form one distinct time.
        for (; i < to && sorted[i].Time == time; ++i) {
            if (sorted[i].Event == 1)
                ++d;
            else
                ++c;
            tb.RecordTimes.push_back(time);
            tb.RecordEvents.push_back(sorted[i].Event);
        }
        ++tb.K;
        tb.t.push_back(time);
        tb.d.push_back(d);
        tb.c.push_back(c);
        tb.n.push_back(tb.n.back() - d - c);
    }
    EstimateProductLimitRows(tb);
    return tb;
}

void EstimateProductLimitRows(ProductLimitTable& tb) {
    const size_t K = size_t(tb.K);
    tb.S.assign(K + 1, MissingValue);
    tb.H.assign(K + 1, MissingValue);
    tb.VarS.assign(K + 1, MissingValue);
    tb.VarH.assign(K + 1, MissingValue);
    double S = 1, W = 0;
    for (size_t k = 1; k <= K; ++k) {
        const double n = tb.n[k], d = tb.d[k];
        if (n < 1) {
            S = 0;
            W = 0;
        } else {
            S = S * (n - d) / n;
            // Everyone at risk dies: the Greenwood term has no finite value.
            W = n - d < 1 ? 0 : W + d / (n * (n - d));
        }
        tb.S[k] = S;
        if (S > 0) {
            tb.H[k] = -std::log(S);
            tb.VarS[k] = S * S * W;
            tb.VarH[k] = W;
        }
    }
}

KaplanMeierSummary SummariseProductLimit(const ProductLimitTable& tb, double conf, double z) {
    KaplanMeierSummary s;
    const int32_t K = tb.K;
    if (K == 0) return s;
    const auto& S = tb.S;
    const auto& t = tb.t;
    int32_t m = 0;
    for (int32_t k = 1; k <= K && m == 0; ++k)
        if (FallenTo(S[size_t(k)], 0.5)) m = k;
    const double e = 1 - conf;
    int32_t l = 0, u = 0;
    for (int32_t k = 1; k <= K && l == 0; ++k)
        if (FallenTo(S[size_t(k)], 0.5 - e)) l = k;
    for (int32_t k = K; k >= 1 && u == 0; --k)
        if (StillAt(S[size_t(k)], 0.5 + e)) u = k;
    if (m != 0) {
        s.median = t[size_t(m)];
        const double v = tb.VarS[size_t(m)];
        if (v != MissingValue && l != 0 && u != 0 && t[size_t(l)] != t[size_t(u)]) {
            // The variance of the median from the slope of the curve across the band.
            const double f = (S[size_t(u)] - S[size_t(l)]) / (t[size_t(l)] - t[size_t(u)]);
            const double V = v / (f * f);
            if (V >= 0 && std::isfinite(V)) {
                // A survival time is never below 0: the symmetric interval is cut there.
                s.approxLower = std::max(0.0, s.median - z * std::sqrt(V));
                s.approxUpper = s.median + z * std::sqrt(V);
            }
        }
    }

    // The times whose survival does not differ from one half at the level.
    int32_t lo = 0, hi = 0;
    for (int32_t k = 1; k <= K; ++k) {
        const double v = tb.VarS[size_t(k)];
        if (v == MissingValue || v <= 0) continue;
        if (std::fabs(S[size_t(k)] - 0.5) / std::sqrt(v) <= z) {
            if (lo == 0) lo = k;
            hi = k;
        }
    }
    if (lo != 0) {
        s.testLowerKind = BoundKind::Value;
        s.testLower = t[size_t(lo)];
    } else if (m != 0) {
        s.testLowerKind = BoundKind::Infinite;
    }
    // S holds its value from t_hi until the next distinct time, so the times that do not
    // differ from one half run up to that next time, where the curve leaves the band; inside
    // to the last time, the band is not left within the follow-up.
    if (hi != 0 && hi < K && m != 0) {
        s.testUpperKind = BoundKind::Value;
        s.testUpper = t[size_t(hi) + 1];
    } else if (m != 0) {
        s.testUpperKind = BoundKind::Infinite;
    }

    // Restricted mean: the area under the curve to t_K, held at its last death's value, so
    // that deaths tied with censorings still count.
    int32_t J = 0;
    for (int32_t k = K; k >= 1 && J == 0; --k)
        if (tb.d[size_t(k)] > 0) J = k;
    const double tK = t[size_t(K)];
    if (J == 0) {
        // No death: S = 1 all the way, and no variance.
        s.mean = tK;
        return s;
    }
    const double tJ = t[size_t(J)];
    const double tail = (tK - tJ) * S[size_t(J)];
    s.limited = tJ != tK;
    s.limitTime = tK;
    s.lastDeathTime = tJ;
    // A_m from the end: A_J = tail, A_m = A_(m+1) + (t_(m+1) - t_m) S_m.
    std::vector<double> A(size_t(J) + 1, 0);
    A[size_t(J)] = tail;
    for (int32_t k = J - 1; k >= 1; --k)
        A[size_t(k)] = A[size_t(k) + 1] + (t[size_t(k) + 1] - t[size_t(k)]) * S[size_t(k)];
    s.mean = t[1] + A[1];
    double var = 0, D = 0;
    for (int32_t k = 1; k <= J; ++k) {
        const double n = tb.n[size_t(k)], d = tb.d[size_t(k)];
        D += d;
        const double q = n * (n - d);
        if (q == 0) continue;
        var += A[size_t(k)] * A[size_t(k)] * d / q;
    }
    if (D > 1 && var > 0) {
        var = var * D / (D - 1);
        s.meanLower = s.mean - z * std::sqrt(var);
        s.meanUpper = s.mean + z * std::sqrt(var);
    }
    return s;
}

void LogLogSurvivalLimits(const ProductLimitTable& tb, double z, std::vector<double>& lower,
                          std::vector<double>& upper) {
    const size_t K = size_t(tb.K);
    lower.assign(K + 1, MissingValue);
    upper.assign(K + 1, MissingValue);
    double W = 0, L = 0;
    for (size_t k = 1; k <= K; ++k) {
        const double n = tb.n[k], d = tb.d[k];
        if (n - d < 1) continue;
        W += d / (n * (n - d));
        L += std::log((n - d) / n);
        const double S = tb.S[k];
        if (L == 0 || S >= 1 || S <= 0) continue;
        const double se = std::sqrt(W / (L * L));
        const double f = std::log(-std::log(S));
        lower[k] = std::exp(-std::exp(f + z * se));
        upper[k] = std::exp(-std::exp(f - z * se));
    }
}

std::vector<SurvivalColumns> KaplanMeierColumns(const ProductLimitTable& tb, double z) {
    std::vector<double> lower, upper;
    LogLogSurvivalLimits(tb, z, lower, upper);
    std::vector<SurvivalColumns> out(size_t(tb.K) + 1);
    for (size_t k = 1; k <= size_t(tb.K); ++k) {
        SurvivalColumns& c = out[k];
        const double S = tb.S[k], vs = tb.VarS[k], H = tb.H[k];
        if (vs != MissingValue) {
            c.seS = std::sqrt(vs);
            c.lowerS = lower[k] != MissingValue ? lower[k] : S - z * c.seS;
            c.upperS = lower[k] != MissingValue ? upper[k] : S + z * c.seS;
        }
        if (H != MissingValue) {
            c.H = H;
            c.seH = std::sqrt(tb.VarH[k]);
            c.lowerH = H - z * c.seH;
            c.upperH = H + z * c.seH;
        }
    }
    return out;
}

}  // namespace korvane::analyses::survival
