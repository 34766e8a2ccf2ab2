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

namespace {

// P(U' <= U) of a sample of size m against one of size n, given the pooled mid-ranks; the
// scores are the same whichever sample is counted.
double TiedLowerTail(int32_t m, int32_t n, const std::vector<double>& ranks, double U) {
    const int32_t N = int32_t(ranks.size());
    std::vector<int32_t> scores(size_t(2 * (N + 1)), 0);
    for (int32_t i = 0; i < N; ++i)
        scores[size_t(i)] = int32_t(std::nearbyint(2 * ranks[size_t(i)]));
    std::sort(scores.begin(), scores.begin() + N);
    const int32_t U2 = int32_t(std::nearbyint(2 * U));
    double P = 0;
    int32_t fault = 0;
    numeric::lib::WMWPX(&m, &n, scores.data(), &U2, &P, &fault);
    return fault != 0 ? MissingValue : std::clamp(P, 0.0, 1.0);
}

}  // namespace

double ExactMannWhitneyTiedP(int32_t n1, int32_t n2, const std::vector<double>& ranks, double U) {
    if (n1 < 1 || n2 < 1 || U < 0) return MissingValue;
    const double S = 2.0 * n1 * n2;
    // Above the middle the tail on U's side is the lower tail of the other sample's statistic.
    return 2 * std::nearbyint(2 * U) <= S ? TiedLowerTail(n1, n2, ranks, U)
                                          : TiedLowerTail(n2, n1, ranks, double(n1) * n2 - U);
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
    if (t.exact) {
        const int64_t mn = int64_t(t.n1) * t.n2;
        if (t.T == 0) {
            // Without ties U is symmetric about n1 n2 / 2: P(U' >= u) = P(U' <= n1 n2 - u).
            const int64_t u = int64_t(std::nearbyint(t.U));
            t.PL = MannWhitneyLowerTail(t.n1, t.n2, u);
            t.PU = MannWhitneyLowerTail(t.n1, t.n2, mn - u);
        } else {
            t.PL = TiedLowerTail(t.n1, t.n2, u.ranks, t.U);
            t.PU = TiedLowerTail(t.n2, t.n1, u.ranks, double(mn) - t.U);
        }
    } else if (t.z != MissingValue) {
        t.PL = Normal(t.z);
        t.PU = Normal(-t.z);  // not 1 - PL, which loses a small upper tail
    } else {
        t.PL = t.PU = MissingValue;
    }
    t.P2 = t.PL == MissingValue || t.PU == MissingValue ? MissingValue
                                                        : std::min(1.0, 2 * std::min(t.PL, t.PU));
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
        // The untied distribution of T+ is symmetric: P(T+' >= t) = P(T+' <= M - t). A sum
        // ending in one half (ties) is taken half a unit towards the middle in each tail.
        const int64_t M = int64_t(t.nz) * (t.nz + 1) / 2;
        const double all = std::ldexp(1.0, t.nz);
        t.PL = CountSignedRankSubsets(int64_t(std::ceil(Tplus)), t.nz) / all;
        t.PU = CountSignedRankSubsets(M - int64_t(std::floor(Tplus)), t.nz) / all;
        t.statistic = Tplus;
    } else {
        double S = 0, V = 0;
        for (size_t i = 0; i < ranks.size(); ++i) {
            S += positive[i] ? ranks[i] : -ranks[i];
            V += ranks[i] * ranks[i];
        }
        t.z = S / std::sqrt(V);
        t.PL = Normal(t.z);
        t.PU = Normal(-t.z);
        t.statistic = S;
    }
    t.P2 = std::min(1.0, 2 * std::min(t.PL, t.PU));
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
    t.P1 = SmirnovOneSidedP(mm, nn, t.D1);
    t.P2 = SmirnovOneSidedP(nn, mm, t.D2);
    return t;
}

double SmirnovOneSidedP(int32_t m, int32_t n, double d) {
    if (m < 1 || n < 1 || d == MissingValue || std::isnan(d)) return MissingValue;
    if (d <= 0) return 1;
    if (d > 1) return 0;
    const double mn = double(m) * n;
    if (mn > 10000) return std::clamp(std::exp(-2 * mn / (double(m) + n) * d * d), 0.0, 1.0);
    // A path through (i, j), i values of sample 1 and j of sample 2 taken, reaches d when
    // i n - j m >= m n d; that whole number k is rounded up, the 1e-9 absorbing the rounding
    // of an observed D.
    const double k = std::ceil(mn * d - 1e-9);
    // u[j]: the paths to (i, j) that stay below k, divided by C(i + n, i), so that no count
    // overflows: C(i - 1 + n, i - 1) / C(i + n, i) = i / (i + n).
    std::vector<double> u(size_t(n) + 1, 1.0);
    for (int32_t i = 1; i <= m; ++i) {
        const double w = double(i) / (double(i) + n);
        u[0] = double(i) * n >= k ? 0.0 : w * u[0];
        for (int32_t j = 1; j <= n; ++j)
            u[size_t(j)] =
                double(i) * n - double(j) * m >= k ? 0.0 : w * u[size_t(j)] + u[size_t(j - 1)];
    }
    return std::clamp(1.0 - u[size_t(n)], 0.0, 1.0);
}

}  // namespace korvane::analyses::nonparametric
