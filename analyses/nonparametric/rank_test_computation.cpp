// rank_test_computation.cpp: Mann-Whitney, signed ranks and Smirnov statistics.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/nonparametric/rank_test_computation.h"

#include <algorithm>
#include <cmath>

#include "analyses/nonparametric/rank_interval_computation.h"
#include "numeric/mann_whitney.h"
#include "numeric/numlib_routines.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::nonparametric {

using platform::runtime::MissingValue;

namespace {

double Median(std::vector<double> v) {
    if (v.size() < 2) return MissingValue;
    std::sort(v.begin(), v.end());
    const size_t c = v.size();
    return c % 2 ? v[c / 2] : (v[c / 2 - 1] + v[c / 2]) / 2;
}

double Normal(double z) { return numeric::lib::ALNORM(&z); }

}  // namespace

double MedianOfPooledSample(const std::vector<double>& pooled, int32_t firstSize, int32_t sample) {
    const auto split = pooled.begin() + std::clamp<int32_t>(firstSize, 0, int32_t(pooled.size()));
    return sample == 1 ? Median({pooled.begin(), split}) : Median({split, pooled.end()});
}

double MannWhitneyLowerTail(int32_t m, int32_t n, int64_t u) {
    if (u < 0) return 0;
    const int32_t s = std::min(m, n), l = std::max(m, n);
    if (u >= int64_t(m) * n) return 1;
    std::vector<double> w(size_t(u + 2), 0.0);  // w[k + 1]: coefficient of x^k
    w[1] = 1;
    double total = 1;
    for (int32_t i = 1; i <= s; ++i) {
        total = total * (l + i) / i;
        const int64_t top = std::min<int64_t>(int64_t(i) * l + 1, u + 1);
        for (int64_t j = top; j >= i + l + 1; --j) w[size_t(j)] -= w[size_t(j - i - l)];
        for (int64_t j = i + 1; j <= top; ++j) w[size_t(j)] += w[size_t(j - i)];
    }
    w[1] /= total;
    for (int64_t j = 2; j <= u + 1; ++j) w[size_t(j)] = w[size_t(j)] / total + w[size_t(j - 1)];
    return std::clamp(w[size_t(u + 1)], 0.0, 1.0);
}

double ExactMannWhitneyP(int32_t n1, int32_t n2, double U) {
    if (n1 < 1 || n2 < 1 || U < 0) return MissingValue;
    int64_t u = int64_t(std::floor(U));
    const int64_t mn = int64_t(n1) * n2;
    if (2 * u > mn) u = mn - u;
    return MannWhitneyLowerTail(n1, n2, u);
}

double ExactMannWhitneyTiedP(int32_t n1, int32_t n2, const std::vector<double>& ranks, double U) {
    if (n1 < 1 || n2 < 1 || U < 0) return MissingValue;
    const int32_t N = int32_t(ranks.size());
    std::vector<int32_t> scores(size_t(2 * (N + 1)), 0);
    for (int32_t i = 0; i < N; ++i)
        scores[size_t(i)] = int32_t(std::nearbyint(2 * ranks[size_t(i)]));
    std::sort(scores.begin(), scores.begin() + N);
    const int32_t S = 2 * n1 * n2;
    const int32_t U2 = int32_t(std::nearbyint(2 * U));
    double P = 0;
    int32_t fault = 0;
    if (2 * U2 <= S) {
        numeric::lib::WMWPX(&n1, &n2, scores.data(), &U2, &P, &fault);
    } else {
        const int32_t u2 = S - U2;
        numeric::lib::WMWPX(&n2, &n1, scores.data(), &u2, &P, &fault);
    }
    return fault != 0 ? MissingValue : P;
}

MannWhitneyTest ComputeMannWhitneyTest(const std::vector<double>& x, const std::vector<double>& y) {
    MannWhitneyTest t;
    t.n1 = int32_t(x.size());
    t.n2 = int32_t(y.size());
    std::vector<double> pooled(x);
    pooled.insert(pooled.end(), y.begin(), y.end());
    t.median1 = MedianOfPooledSample(pooled, t.n1, 1);
    t.median2 = MedianOfPooledSample(pooled, t.n1, 2);
    const numeric::MannWhitneyResult u = numeric::ComputeMannWhitneyU(pooled, t.n1);
    if (u.error) {
        t.fault = MannWhitneyTest::kSampleEmpty;
        return t;
    }
    t.R1 = u.R1;
    t.U = u.U;
    t.Uprime = double(t.n1) * t.n2 - u.U;
    t.z = u.z;
    t.T = u.T;
    const double n1 = t.n1, N = double(t.n1) + t.n2;
    const double W = n1 * (n1 + 1) * N + n1 - n1 * (n1 + 1) * (2 * n1 + 1) / 3 + 1;
    t.exact = (t.T == 0 || W <= 64000) && (t.n1 <= 30 || t.n2 <= 30) && t.n1 <= 80 && t.n2 <= 80;
    if (t.exact)
        t.P = t.T == 0 ? ExactMannWhitneyP(t.n1, t.n2, t.U)
                       : ExactMannWhitneyTiedP(t.n1, t.n2, u.ranks, t.U);
    else
        t.P = t.z == MissingValue ? MissingValue : Normal(t.z);
    return t;
}

SignedRankTest ComputeSignedRankStatistics(const std::vector<double>& x,
                                           const std::vector<double>& y) {
    SignedRankTest t;
    t.fault = SignedRankTest::kNoDifference;
    t.n = int32_t(std::min(x.size(), y.size()));
    std::vector<double> absolute;
    std::vector<char> positive;
    for (int32_t i = 0; i < t.n; ++i) {
        const double d = x[size_t(i)] - y[size_t(i)];
        if (d == 0) continue;
        absolute.push_back(std::abs(d));
        positive.push_back(d > 0);
    }
    t.nz = int32_t(absolute.size());
    if (t.nz < 1) return t;
    std::vector<double> ranks(absolute.size());
    const int32_t kind = 1;
    numeric::lib::RANK(absolute.data(), ranks.data(), &t.nz, &kind, &t.T);
    if (t.n <= 50) {
        t.exact = true;
        double Tplus = 0;
        for (size_t i = 0; i < ranks.size(); ++i)
            if (positive[i]) Tplus += ranks[i];
        const double mu = double(t.nz) * (t.nz + 1) / 4;
        t.P = 0.5;
        if (std::abs(Tplus - mu) >= 0.6) {
            const double w = Tplus <= mu ? std::floor(Tplus + 0.6) : std::floor(Tplus - 0.6);
            t.P = CountSignedRankSubsets(int64_t(w), t.nz) / std::ldexp(1.0, t.nz);
        }
        t.statistic = Tplus;
    } else {
        double S = 0, V = 0;
        for (size_t i = 0; i < ranks.size(); ++i) {
            S += positive[i] ? ranks[i] : -ranks[i];
            V += ranks[i] * ranks[i];
        }
        t.z = S / std::sqrt(V);
        t.P = Normal(t.z);
        t.statistic = S;
    }
    t.fault = 0;
    return t;
}

SmirnovTest ComputeSmirnovStatistics(std::vector<double> x, std::vector<double> y) {
    SmirnovTest t;
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    const size_t m = x.size(), n = y.size();
    double F1 = 0, F2 = 0;
    size_t i = 0, j = 0;
    while (i < m && j < n) {
        if (x[i] < y[j]) {
            F1 = double(++i) / double(m);
            t.D1 = std::max(t.D1, F1 - F2);
        } else if (x[i] > y[j]) {
            F2 = double(++j) / double(n);
            t.D2 = std::max(t.D2, F2 - F1);
        } else {
            F1 = double(++i) / double(m);
            F2 = double(++j) / double(n);
            while (i < m && x[i] == x[i - 1]) F1 = double(++i) / double(m);
            while (j < n && y[j] == y[j - 1]) F2 = double(++j) / double(n);
            t.D1 = std::max(t.D1, F1 - F2);
            t.D2 = std::max(t.D2, F2 - F1);
        }
    }
    t.D = std::max(t.D1, t.D2);
    const int32_t mm = int32_t(m), nn = int32_t(n);
    auto p = [&](double d) {
        int32_t fault = 0;
        const double P = numeric::lib::KSP2(&mm, &nn, &d, &fault);
        return fault != 0 ? MissingValue : P;
    };
    t.P = p(t.D);
    const double p1 = p(t.D1), p2 = p(t.D2);
    t.P1 = p1 == MissingValue ? MissingValue : p1 / 2;
    t.P2 = p2 == MissingValue ? MissingValue : p2 / 2;
    return t;
}

}  // namespace korvane::analyses::nonparametric
