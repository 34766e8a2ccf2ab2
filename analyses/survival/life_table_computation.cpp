// life_table_computation.cpp: the life-table computations.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/survival/life_table_computation.h"

#include <cmath>

#include "numeric/generator_seed.h"
#include "numeric/graph_routines.h"
#include "numeric/random_variates.h"
#include "platform/sortlib/array_sort.h"
#include "platform/sortlib/record_sort.h"

namespace korvane::analyses::survival {

// Two passes: the forward one turns death rates into q, carries the survivors l down the table and
// gives the years lived L. The backward one sums L into T and divides by l for e.
// SimulateLifeTableLimits calls this once per simulated table with the same output vectors, so
// each entry from 1 to n is written afresh on every call.
void ComputeAbridgedLifeTable(int32_t n, const std::vector<double>& D, const std::vector<double>& P,
                              const std::vector<double>& a, std::vector<double>& l,
                              std::vector<double>& M, const std::vector<double>& len,
                              std::vector<double>& q, std::vector<double>& d,
                              std::vector<double>& L, std::vector<double>& T,
                              std::vector<double>& e) {
    // Only grows the outputs; longer vectors keep their size, so callers must go by n and not by
    // size().
    for (std::vector<double>* v : {&l, &M, &q, &d, &L, &T, &e})
        if (v->size() < size_t(n) + 1) v->resize(size_t(n) + 1, 0);
    l[1] = 100000;
    for (int32_t i = 1; i <= n; ++i) {
        const size_t j = size_t(i);
        M[j] = D[j] / P[j];
        if (i < n) {
            // With len 5, M 0.01 and a 0.5, q is 0.05 / 1.025 = 0.0488. Of 100000 alive about 4878
            // die, and L is 5 * 95122 + 0.5 * 5 * 4878, about 487800 years.
            q[j] = len[j] * M[j] / (1 + len[j] * (1 - a[j]) * M[j]);
            d[j] = l[j] * q[j];
            l[j + 1] = l[j] - d[j];
            L[j] = len[j] * (l[j] - d[j]) + a[j] * len[j] * d[j];
        } else {
            // Everyone who reaches the open interval dies in it, so q is 1 and the years lived
            // come from the rate alone; len and a of interval n are not read.
            d[j] = l[j];
            q[j] = 1;
            L[j] = l[j] / M[j];
            T[j] = L[j];
            e[j] = l[j] != 0 ? T[j] / l[j] : MissingValue;
        }
    }
    // Runs backwards because T at j needs T at j + 1, which starts from the open interval set
    // above.
    for (int32_t i = n - 1; i >= 1; --i) {
        const size_t j = size_t(i);
        T[j] = T[j + 1] + L[j];
        e[j] = l[j] != 0 ? T[j] / l[j] : MissingValue;
    }
}

void ComputeLifeTableMedianAge(int32_t n, const std::vector<double>& l,
                               const std::vector<double>& x, double& medianAge) {
    medianAge = x[size_t(n)];
    for (int32_t i = 2; i <= n; ++i) {
        const size_t j = size_t(i);
        // The first l at or below 50000 ends the search. As l[1] is 100000, the l before it is
        // still above 50000 and the divisor below stays positive.
        if (l[j] <= 50000) {
            // Linear interpolation: if l falls from 60000 at age 70 to 40000 at age 80, f is 0.5
            // and the median is 75.
            const double f = (50000 - l[j]) / (l[j - 1] - l[j]);
            medianAge = x[j] + (x[j - 1] - x[j]) * f;
            return;
        }
    }
}

// Needs the q, l and e of a finished ComputeAbridgedLifeTable run, and deaths above 0 in every
// interval, because each variance of q divides by D.
void ComputeLifeTableVariances(int32_t n, std::vector<double>& VarQ, const std::vector<double>& q,
                               const std::vector<double>& D, std::vector<double>& a,
                               const std::vector<double>& len, const std::vector<double>& e,
                               const std::vector<double>& l, std::vector<double>& VarE) {
    const size_t N = size_t(n);
    VarQ.assign(N + 1, 0);
    VarE.assign(N + 1, 0);
    if (a.size() < N + 1) a.resize(N + 1, 0);
    std::vector<double> B(N + 1, 0), S(N + 1, 0);
    for (size_t i = 1; i <= N; ++i) VarQ[i] = q[i] * q[i] * (1 - q[i]) / D[i];
    for (size_t i = 1; i + 1 <= N; ++i) {
        // The years a person gains by surviving interval i: the rest of that interval plus the
        // expectation at the start of the next. It weights the variance of q[i] in the variance of
        // e.
        const double w = (1 - a[i]) * len[i] + e[i + 1];
        B[i] = l[i] * l[i] * w * w * VarQ[i];
    }
    if (N >= 2) {
        S[N - 1] = B[N - 1];
        // S[i] becomes the sum of B from i to N - 1. The decrement sits in the test, so the body
        // runs from N - 2 down to 1.
        for (size_t i = N - 1; i-- > 1;) S[i] = S[i + 1] + B[i];
    }
    for (size_t i = 1; i + 1 <= N; ++i) VarE[i] = l[i] != 0 ? S[i] / (l[i] * l[i]) : MissingValue;
    VarE[N] = VarQ[N] = a[N] = MissingValue;
}

QString IntervalLabel(int32_t i, int32_t n, const std::vector<double>& x) {
    auto W = [](double v) { return QString::number(int64_t(std::nearbyint(v))); };
    if (i < n) {
        // Closed intervals after the first end one year before the next starts: starts of 0, 1, 5
        // and 10 give "0 to 1", "1 to 4", "5 to 9" and "10 up".
        const double c = i == 1 ? 0 : 1;
        return W(x[size_t(i)]) + QStringLiteral(" to ") + W(x[size_t(i) + 1] - c);
    }
    return W(x[size_t(i)]) + QStringLiteral(" up");
}

LifeTableSimulationLimits SimulateLifeTableLimits(int32_t k, const std::vector<double>& D,
                                                  const std::vector<double>& P,
                                                  const std::vector<double>& a,
                                                  const std::vector<double>& len,
                                                  const std::vector<double>& x, int32_t R,
                                                  double C) {
    LifeTableSimulationLimits out;
    // The limits keep their MissingValue defaults when there is nothing to simulate.
    if (R < 1 || k < 1) return out;
    numeric::RndPoisson poisson;
    // Seeded once, outside the loop, so that all R tables draw on one continuing stream.
    poisson.Seed(numeric::MakeDefaultSeed());
    const size_t K = size_t(k) + 1;
    std::vector<double> Ds(K, 0), l(K), M(K), q(K), d(K), L(K), T(K), e(K);
    std::vector<double> E1(size_t(R) + 1, 0), Med(size_t(R) + 1, 0);
    for (int32_t r = 1; r <= R; ++r) {
        for (int32_t i = 1; i <= k; ++i) {
            Ds[size_t(i)] = poisson.GenPoisson(D[size_t(i)]);
            // No deaths in the open interval would make its years lived infinite.
            if (i == k)
                for (int tries = 0; Ds[size_t(i)] <= 0 && D[size_t(i)] > 0 && tries < 1000000;
                     ++tries)
                    Ds[size_t(i)] = poisson.GenPoisson(D[size_t(i)]);
        }
        // Only the deaths vary between tables; the populations, lengths and fractions stay as
        // observed.
        ComputeAbridgedLifeTable(k, Ds, P, a, l, M, len, q, d, L, T, e);
        E1[size_t(r)] = e[1];
        ComputeLifeTableMedianAge(k, l, x, Med[size_t(r)]);
    }
    // The bounds are inclusive and slot 0 is unused. The two arrays are sorted separately, so an
    // index no longer links a median to its own table.
    platform::sortlib::DxSortArray(E1, 1, R);
    platform::sortlib::DxSortArray(Med, 1, R);
    // PercentileOfSorted reads a 0-based array.
    const std::vector<double> e1(E1.begin() + 1, E1.end()), med(Med.begin() + 1, Med.end());
    // The tails are equal: C = 0.95 takes the 0.025 and 0.975 points.
    const double pL = (1 - C) / 2, pU = (1 + C) / 2;
    out.medianLower = numeric::PercentileOfSorted(med, R, pL);
    out.medianUpper = numeric::PercentileOfSorted(med, R, pU);
    out.e1Lower = numeric::PercentileOfSorted(e1, R, pL);
    out.e1Upper = numeric::PercentileOfSorted(e1, R, pU);
    return out;
}

namespace {

struct FollowUpRecord {
    double Time = 0;
    int32_t Withdrawals = 0;
    int32_t Deaths = 0;
};

}  // namespace

std::vector<FollowUpInterval> BuildFollowUpLifeTable(const std::vector<double>& times,
                                                     const std::vector<double>& deaths,
                                                     const std::vector<double>& withdrawals,
                                                     int32_t n, double N) {
    std::vector<FollowUpRecord> recs;
    for (int32_t i = 1; i <= n; ++i) {
        const double t = times[size_t(i)], d = deaths[size_t(i)], w = withdrawals[size_t(i)];
        if (t == MissingValue || d == MissingValue || w == MissingValue) continue;
        recs.push_back({std::trunc(t), int32_t(std::nearbyint(w)), int32_t(std::nearbyint(d))});
    }
    // The grouping below merges only neighbouring records, so equal times have to be adjacent
    // first.
    platform::sortlib::DxSortArrayMulti(recs, 0, int32_t(recs.size()) - 1,
                                        platform::sortlib::Ascending(&FollowUpRecord::Time));
    std::vector<FollowUpInterval> out;
    for (size_t i = 0; i < recs.size();) {
        FollowUpInterval iv;
        iv.T = recs[i].Time;
        for (; i < recs.size() && recs[i].Time == iv.T; ++i) {
            iv.D += recs[i].Deaths;
            iv.W += recs[i].Withdrawals;
        }
        out.push_back(iv);
    }
    double R = N, S = 1, G = 0;
    for (FollowUpInterval& iv : out) {
        iv.R = R;
        // Withdrawals count as at risk for half the interval. With R 100, W 20 and D 9, nx is 90,
        // q 0.1, p 0.9 and G 0.1 / 81; the next interval starts with 71.
        iv.nx = R - iv.W / 2;
        if (iv.nx != 0) {
            iv.q = iv.D / iv.nx;
            iv.p = 1 - iv.q;
            S *= iv.p;
            // When everyone at risk dies p is 0, so the term is left out to avoid dividing by
            // zero; S and V then become 0.
            if (iv.p * iv.nx != 0) G += iv.q / (iv.nx * iv.p);
        } else {
            // Nobody at risk: no probability of dying; the survival is carried on.
            iv.nx = 0;
        }
        iv.S = S;
        iv.G = G;
        iv.V = S * S * G;
        R = R - iv.D - iv.W;
    }
    return out;
}

void FollowUpLimits(double S, double V, double z, double& se100, double& lower, double& upper) {
    se100 = lower = upper = MissingValue;
    // S must lie strictly between 0 and 1, since the log of S is a divisor below and is 0 at S =
    // 1.
    if (!(V > 0) || !(S > 0) || S >= 1) return;
    se100 = 100 * std::sqrt(V);
    // S is below 1, so the larger exponent gives the lower limit, and both stay between 0 and 100.
    // For S 0.8, V 0.0016 and z 1.96, s is about 0.224 and the limits about 70.7 and 86.6.
    const double s = std::sqrt(V) / (-S * std::log(S));
    lower = 100 * std::pow(S, std::exp(z * s));
    upper = 100 * std::pow(S, std::exp(-z * s));
}

}  // namespace korvane::analyses::survival

namespace korvane::analyses::survival {

void NormalLimits(double value, double variance, double z, double& se, double& lower,
                  double& upper) {
    se = lower = upper = MissingValue;
    // The negated comparison also turns away a variance that is not a number.
    if (variance == MissingValue || !(variance >= 0) || value == MissingValue) return;
    se = std::sqrt(variance);
    lower = value - z * se;
    upper = value + z * se;
}

}  // namespace korvane::analyses::survival
