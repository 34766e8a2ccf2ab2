// rank_interval_computation.cpp: critical counts, the signed-rank distribution and the
// order statistics behind the Hodges-Lehmann estimates and limits.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Order statistics of the pairwise differences (or Walsh averages) are found by randomised
// selection over a matrix whose rows are sorted (Monahan, ACM TOMS 10 (1984), Algorithm 616;
// Johnson and Mizoguchi, SIAM J. Comput. 7 (1978)): each row keeps the range of its entries
// still in play, a random candidate is the pivot, and binary searches count the entries below
// and at it. Expected O(n log n) work per statistic and O(n) memory; the values are formed in
// double precision from the data as they stand, so there is no scaling and no overflow of a
// 32-bit integer, and equal differences compare equal.
#include "analyses/nonparametric/rank_interval_computation.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "numeric/numlib_routines.h"

namespace korvane::analyses::nonparametric {

namespace {

// Rows 0..rows-1 with entries value(i, j), j in [0, length(i)), nondecreasing in j.
template <class Value>
bool SelectKth(std::vector<int64_t> lo, std::vector<int64_t> hi, int64_t k, const Value& value,
               double& out, const ProgressCallback& progress) {
    const size_t rows = lo.size();
    int64_t below = 0;
    int64_t initial = 0;
    for (size_t i = 0; i < rows; ++i) initial += hi[i] - lo[i];
    if (k < 1 || k > initial) return false;
    if (progress && progress(0)) return false;
    std::mt19937_64 generator(20240531u);
    std::vector<int64_t> lt(rows), le(rows);
    for (;;) {
        int64_t total = 0;
        for (size_t i = 0; i < rows; ++i) total += hi[i] - lo[i];
        if (total <= int64_t(4 * rows + 64)) {
            std::vector<double> c;
            c.reserve(size_t(total));
            for (size_t i = 0; i < rows; ++i)
                for (int64_t j = lo[i]; j < hi[i]; ++j) c.push_back(value(i, j));
            const auto nth = c.begin() + (k - below - 1);
            std::nth_element(c.begin(), nth, c.end());
            out = *nth;
            return true;
        }
        std::uniform_int_distribution<int64_t> pick(0, total - 1);
        int64_t r = pick(generator);
        size_t row = 0;
        while (r >= hi[row] - lo[row]) {
            r -= hi[row] - lo[row];
            ++row;
        }
        const double pivot = value(row, lo[row] + r);
        int64_t countLt = below, countLe = below;
        for (size_t i = 0; i < rows; ++i) {
            int64_t a = lo[i], b = hi[i];
            while (a < b) {  // first entry not below the pivot
                const int64_t m = a + (b - a) / 2;
                if (value(i, m) < pivot)
                    a = m + 1;
                else
                    b = m;
            }
            lt[i] = a;
            b = hi[i];
            while (a < b) {  // first entry above it
                const int64_t m = a + (b - a) / 2;
                if (value(i, m) <= pivot)
                    a = m + 1;
                else
                    b = m;
            }
            le[i] = a;
            countLt += lt[i] - lo[i];
            countLe += le[i] - lo[i];
        }
        if (k <= countLt) {
            hi = lt;
        } else if (k <= countLe) {
            out = pivot;
            return true;
        } else {
            below = countLe;
            lo = le;
        }
        if (progress) {
            const double f = 1.0 - std::log(double(std::max<int64_t>(total, 2))) /
                                       std::log(double(std::max<int64_t>(initial, 2)));
            if (progress(f)) return false;
        }
    }
}

// One statistic of several: its progress runs over its own share of the whole.
ProgressCallback Stage(const ProgressCallback& progress, int stage, int stages) {
    if (!progress) return {};
    return [progress, stage, stages](double f) { return progress((stage + f) / stages); };
}

double RoundEven(double x) { return std::nearbyint(x); }

// The median of the M ordered values kth finds (the middle one, or the mean of the middle two)
// with the K-th smallest and largest as limits; cancelled when there are none or the user
// cancels one of the four searches.
using KthValue = std::function<bool(int64_t k, double& value, const ProgressCallback& progress)>;
ShiftInterval OrderStatisticInterval(int64_t M, int64_t K, const ProgressCallback& progress,
                                     const KthValue& kth) {
    ShiftInterval r;
    if (M == 0) {
        r.cancelled = true;
        return r;
    }
    const int64_t lo = M % 2 ? (M + 1) / 2 : M / 2, hi = M % 2 ? lo : M / 2 + 1;
    const int64_t k = std::min(std::max<int64_t>(K, 1), M);
    double a = 0, b = 0;
    if (!kth(lo, a, Stage(progress, 0, 4)) || !kth(hi, b, Stage(progress, 1, 4)) ||
        !kth(k, r.lower, Stage(progress, 2, 4)) ||
        !kth(M + 1 - k, r.upper, Stage(progress, 3, 4))) {
        r.cancelled = true;
        return r;
    }
    r.estimate = lo == hi ? a : (a + b) / 2;
    return r;
}

}  // namespace

bool KthSmallestDifference(const std::vector<double>& x, const std::vector<double>& y, int64_t k,
                           double& value, const ProgressCallback& progress) {
    if (x.empty() || y.empty()) return false;
    const int64_t n2 = int64_t(y.size());
    std::vector<int64_t> lo(x.size(), 0), hi(x.size(), n2);
    auto entry = [&](size_t i, int64_t j) { return x[i] - y[size_t(n2 - 1 - j)]; };
    return SelectKth(std::move(lo), std::move(hi), k, entry, value, progress);
}

bool KthSmallestWalshAverage(const std::vector<double>& d, int64_t k, double& value,
                             const ProgressCallback& progress) {
    if (d.empty()) return false;
    const size_t n = d.size();
    std::vector<int64_t> lo(n, 0), hi(n);
    for (size_t i = 0; i < n; ++i) hi[i] = int64_t(n - i);
    auto entry = [&](size_t i, int64_t j) { return (d[i] + d[i + size_t(j)]) / 2; };
    return SelectKth(std::move(lo), std::move(hi), k, entry, value, progress);
}

int32_t GenerateMannWhitneyFrequencies(int32_t m, int32_t n, std::vector<double>& freq) {
    const int32_t s = std::min(m, n), l = std::max(m, n);
    if (s < 1) return 1;
    const int64_t mn = int64_t(m) * n;
    // 1-based as published: freq(k + 1) is the frequency of U = k.
    std::vector<double> f(size_t(mn + 2), 0.0), work(size_t(mn / 2 + s + 2), 0.0);
    for (int32_t i = 1; i <= l + 1; ++i) f[size_t(i)] = 1;
    int64_t t = l;
    for (int32_t i = 2; i <= s; ++i) {
        work[size_t(i)] = 0;
        t += l;
        int64_t r = t + 2;
        const int64_t h = 1 + t / 2;
        int64_t k = i;
        for (int64_t j = 1; j <= h; ++j) {
            ++k;
            --r;
            const double v = f[size_t(j)] + work[size_t(j)];
            f[size_t(j)] = v;
            work[size_t(k)] = v - f[size_t(r)];
            f[size_t(r)] = v;
        }
    }
    freq.assign(f.begin() + 1, f.end());
    return 0;
}

MannWhitneyCount FindMannWhitneyCriticalCount(int32_t n2, int32_t n1, double confidence) {
    MannWhitneyCount c;
    const double tail = (1 - confidence) / 2;
    {
        int32_t fault = 0;
        const double z = numeric::lib::GAUINV(&tail, &fault);
        const double N = double(n1) + n2;
        c.K = int64_t(RoundEven(z * std::sqrt(double(n1) * n2 * N / 12) +
                                RoundEven(double(n1) * (N + 1) / 2)) -
                      RoundEven(double(n1) * (n1 + 1) / 2));
        if (c.K < 0) c.K = 0;
        c.achievedTail = tail;
    }
    const int64_t mn = int64_t(n1) * n2;
    if (mn + 1 > 200000 || mn / 2 + std::min(n1, n2) + 1 > 100000) {
        c.approximate = true;
        return c;
    }
    std::vector<double> freq;
    if (GenerateMannWhitneyFrequencies(n2, n1, freq) != 0) {
        c.approximate = true;
        return c;
    }
    double total = 0;
    for (double f : freq) total += f;
    double cum = 0;
    int64_t i = 0;
    for (; i <= mn; ++i) {
        cum += freq[size_t(i)] / total;
        if (cum > tail) break;
    }
    c.K = i;
    c.approximate = false;
    // The limits given for K = 0 are those of K = 1, the extreme differences.
    double outside = 0;
    for (int64_t j = 0; j < std::max<int64_t>(c.K, 1); ++j) outside += freq[size_t(j)] / total;
    c.achievedTail = outside;
    return c;
}

ShiftInterval EstimateMannWhitneyInterval(std::vector<double> x, std::vector<double> y, int64_t K,
                                          const ProgressCallback& progress) {
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    const int64_t M = int64_t(x.size()) * int64_t(y.size());
    return OrderStatisticInterval(M, K, progress,
                                  [&](int64_t k, double& value, const ProgressCallback& stage) {
                                      return KthSmallestDifference(x, y, k, value, stage);
                                  });
}

double CountSignedRankSubsets(int64_t w, int32_t n) {
    if (w < 0 || n < 0) return 0;
    const int64_t total = int64_t(n) * (n + 1) / 2;
    if (w >= total) return std::ldexp(1.0, n);
    // counts[s]: subsets of {1..i} with sum s; exact in doubles up to 2^53.
    std::vector<double> counts(size_t(total + 1), 0.0);
    counts[0] = 1;
    int64_t top = 0;
    for (int32_t i = 1; i <= n; ++i) {
        top += i;
        for (int64_t s = top; s >= i; --s) counts[size_t(s)] += counts[size_t(s - i)];
    }
    double sum = 0;
    for (int64_t s = 0; s <= w; ++s) sum += counts[size_t(s)];
    return sum;
}

SignedRankCount FindSignedRankCriticalCount(int32_t n, double confidence) {
    // 1 + the largest t with P(T+ <= t) <= alpha/2 for n untied ranks, n = 4..29.
    static constexpr int16_t kTable[26][3] = {
        {0, 0, 0},      {0, 1, 0},       {0, 3, 1},    {0, 4, 3},     {1, 6, 4},     {2, 9, 6},
        {4, 11, 9},     {6, 14, 11},     {8, 18, 14},  {10, 22, 18},  {13, 26, 22},  {16, 31, 26},
        {20, 36, 30},   {24, 42, 35},    {28, 48, 41}, {33, 54, 47},  {38, 61, 53},  {43, 68, 59},
        {49, 76, 66},   {55, 84, 74},    {62, 92, 82}, {69, 101, 90}, {76, 111, 99}, {84, 120, 108},
        {92, 131, 117}, {101, 141, 127},
    };
    SignedRankCount c;
    const double tail = (1 - confidence) / 2;
    if (n >= 30) {
        int32_t fault = 0;
        const double z = numeric::lib::GAUINV(&tail, &fault);
        const double nn = n;
        c.K = int64_t(
                  RoundEven(nn * (nn + 1) / 4 + z * std::sqrt(nn * (nn + 1) * (2 * nn + 1) / 24))) +
              1;
        if (c.K < 0) c.K = 0;
        c.achieved = -99;
        return c;
    }
    if (n < 4) return c;
    const int column = confidence == 0.99 ? 0 : confidence == 0.9 ? 1 : 2;
    c.K = kTable[n - 4][column];
    const int64_t w0 = std::max<int64_t>(c.K - 1, 0);
    const double mu = double(n) * (n + 1) / 4;
    if (std::abs(double(w0) - mu) < 0.6) {
        c.achieved = confidence;
        return c;
    }
    const int64_t w = double(w0) <= mu ? w0 : w0 - 1;
    double P = CountSignedRankSubsets(w, n) / std::ldexp(1.0, n);
    if (P > 0.5) P = 1 - P;
    c.achieved = 1 - 2 * P;
    return c;
}

ShiftInterval EstimateSignedRankInterval(std::vector<double> d, int64_t K,
                                         const ProgressCallback& progress) {
    std::sort(d.begin(), d.end());
    const int64_t n = int64_t(d.size());
    const int64_t M = n * (n + 1) / 2;
    return OrderStatisticInterval(M, K, progress,
                                  [&](int64_t k, double& value, const ProgressCallback& stage) {
                                      return KthSmallestWalshAverage(d, k, value, stage);
                                  });
}

}  // namespace korvane::analyses::nonparametric
