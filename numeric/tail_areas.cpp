// tail_areas.cpp: upper-tail probabilities and critical values over the numeric library.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/tail_areas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "numeric/numlib_routines.h"
#include "platform/runtime/missing_value.h"

namespace korvane::numeric {

using platform::runtime::MissingValue;

double ChiSquareTailP(double chi2, double df) {
    if (chi2 == MissingValue || std::isnan(chi2) || std::isnan(df)) return MissingValue;
    // The complemented incomplete gamma ratio itself: 1 - GAMMAD would keep no digit of a tail
    // below about 1e-16 (pchisq(100, 1, lower = FALSE) is 1.5e-23, 1 - lower gives 0).
    return lib::CHIVALP(&chi2, &df);
}

double NormalTailP(double z) {
    if (z == MissingValue || std::isnan(z)) return MissingValue;
    // The lower tail of -z by symmetry: exact, and 1 - Phi(z) would be 0 from z = 8.3 on.
    const double minusZ = -z;
    return lib::ALNORM(&minusZ);
}

double NormalTwoSidedP(double z) {
    if (z == MissingValue || std::isnan(z)) return MissingValue;
    return 2.0 * NormalTailP(std::fabs(z));
}

double FTailP(double F, double df1, double df2) {
    if (F == MissingValue || std::isnan(F) || std::isnan(df1) || std::isnan(df2))
        return MissingValue;
    // I_x(df2/2, df1/2) at x = df2/(df2 + df1 F) is the upper F tail without a 1 - lower step.
    const double x = df2 / (df2 + df1 * F);
    if (std::isnan(x)) return MissingValue;
    const double a = df2 / 2.0;
    const double b = df1 / 2.0;
    int32_t fault = 0;
    const double p = lib::BETAIN(&x, &a, &b, &fault);
    if (fault != 0) return MissingValue;
    return p;
}

double TTailP(double t, double df) {
    if (t == MissingValue || std::isnan(t)) return MissingValue;
    double p = FTailP(t * t, 1.0, df);
    if (p == MissingValue) return MissingValue;
    p /= 2.0;
    return t < 0 ? 1.0 - p : p;
}

double TTwoSidedP(double t, double df) {
    if (t == MissingValue || std::isnan(t)) return MissingValue;
    // Twice the tail beyond |t|: for a negative t the upper tail is near 1, and 1 minus it
    // would lose a small P.
    const double p = TTailP(std::fabs(t), df);
    return p == MissingValue ? MissingValue : std::min(1.0, 2.0 * p);
}

void QuantileForConfidence(int32_t df, double& value, double confidence, double& alpha) {
    double h = (1.0 - confidence) / 2.0;
    alpha = 1.0 - confidence;
    if (df == 0) {
        const double p = 1.0 - h;
        int32_t fault = 0;
        value = lib::GAUINV(&p, &fault);  // 0 on its fault, by design not reported
        return;
    }
    if (1.0 - h < h) h = 1.0 - h;
    const double dfd = df;
    value = lib::TFROMP(&h, &dfd);
}

namespace {

// Null frequencies of Kendall's score for n untied pairs: entry i (from 0) counts the
// orderings whose score is -N + 2i. Empty when memory runs out.
std::vector<double> KendallFrequencies(int32_t n) {
    const std::size_t total = static_cast<std::size_t>(n) * (n - 1) / 2 + 1;
    std::vector<double> f;
    std::vector<double> work;
    try {
        f.assign(total, 0.0);
        work.assign(total, 0.0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    f[0] = 1.0;
    f[1] = 1.0;
    std::size_t size = 2;
    for (int32_t m = 3; m <= n; ++m) {
        std::copy(f.begin(), f.begin() + size, work.begin());
        const std::size_t newSize = static_cast<std::size_t>(m) * (m - 1) / 2 + 1;
        // Adding the m-th element adds 0..m-1 inversions: a window of width m over the old table.
        for (std::size_t j = 0; j < (newSize + 1) / 2; ++j) {
            const std::size_t from = j + 1 >= static_cast<std::size_t>(m) ? j + 1 - m : 0;
            const std::size_t to = std::min(j, size - 1);
            double s = 0.0;
            for (std::size_t k = from; k <= to; ++k) s += work[k];
            f[j] = s;
        }
        for (std::size_t j = 0; j < newSize / 2; ++j) f[newSize - 1 - j] = f[j];
        size = newSize;
    }
    return f;
}

double KendallSeriesTail(int32_t S, int32_t n) {
    const double dn = n;
    const double sigma = std::sqrt((6.0 + dn * (5.0 - dn * (3.0 + 2.0 * dn))) / -18.0);
    const double x = (static_cast<double>(S) - 1.0) / sigma;  // continuity correction 1
    double h[16];
    h[1] = x;
    h[2] = x * x - 1.0;
    for (int k = 3; k <= 15; ++k) h[k] = x * h[k - 1] - (k - 1) * h[k - 2];
    const double b = 1.0 / dn;
    const double r1 = (b * (b * (0.506 * b - 0.5325) + 0.045) - 0.09) * h[3];
    const double r2 = (b * (0.07787 * b - 0.023336) + 0.00405) * h[7] +
                      (b * (0.3214 * b - 0.036735) + 0.036735) * h[5];
    const double r3 = (0.0025927 * b - 0.0001215) * h[11] + (-0.0033061 - 0.0065166 * b) * h[9] +
                      b * (0.00014878 * h[13] + 2.7338E-6 * h[15]);
    const double r = b * (b * (b * r3 + r2) + r1);
    double p = r * 0.398942 * std::exp(-x * x / 2.0) + NormalTailP(x);
    if (!(p >= 0.0)) p = 0.0;
    if (p > 1.0) p = 1.0;
    return p;
}

int64_t MaxKendallScore(int32_t n) { return n < 2 ? 0 : static_cast<int64_t>(n) * (n - 1) / 2; }

}  // namespace

double KendallTailP(int32_t S, int32_t n, int32_t& fault) {
    if (n > 50) return KendallSeriesTail(S, n);
    if (n < 2) {
        fault = 1;
        return 0.0;
    }
    const int64_t N = MaxKendallScore(n);
    const std::vector<double> f = KendallFrequencies(n);
    if (f.empty()) {
        fault = 2;
        return 0.0;
    }
    if (std::llabs(S) > N) {
        fault = 3;
        return 0.0;
    }
    // A score of the other parity takes the next attainable one: P(S' >= S) = P(S' >= S + 1).
    const int64_t steps = (static_cast<int64_t>(S) + N + 1) / 2;
    double upper = 0.0;
    double all = 0.0;
    for (int64_t i = 0; i <= N; ++i) {
        all += f[i];
        if (i >= steps) upper += f[i];
    }
    return upper / all;
}

double KendallTwoSidedP(int32_t S, int32_t n, int32_t& fault) {
    // P(S' <= S) = P(S' >= -S) by symmetry; the tail of the smaller side is the accurate one.
    const double upper = KendallTailP(S, n, fault);
    if (fault != 0) return 0.0;
    const int32_t mirrored =
        S == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : -S;
    const double lower = KendallTailP(mirrored, n, fault);
    if (fault != 0) return 0.0;
    return std::min(1.0, 2.0 * std::min(upper, lower));
}

namespace {

// Upward search of the critical-value routines: steps of 10 from `start` while keepGoing(P)
// holds, and, past `stepLimit`, doubling steps up to `maxScore` with a bisection back to
// the first score that fails, so the score is not capped at a fixed value. Returns the score
// from which the downward search begins.
template <class Tail, class KeepGoing>
int64_t SearchUpward(int64_t start, int64_t stepLimit, int64_t maxScore, Tail tail,
                     KeepGoing keepGoing) {
    int64_t s = start;
    while (keepGoing(tail(s)) && s <= stepLimit) s += 10;
    if (s <= stepLimit || !keepGoing(tail(s))) return s;
    int64_t lo = s;
    int64_t step = 10;
    while (keepGoing(tail(s)) && s <= maxScore) {
        lo = s;
        step *= 2;
        s = std::min(s + step, maxScore + 1);
    }
    int64_t hi = s;
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (keepGoing(tail(mid)))
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

}  // namespace

double KendallCriticalTau(double alpha, double& P, int32_t& S, int32_t n, int32_t& fault) {
    const int64_t maxScore =
        std::min<int64_t>(MaxKendallScore(n), std::numeric_limits<int32_t>::max() - 1);
    // Faulted evaluations give P = 0, which ends the upward search like a small tail.
    auto tail = [&](int64_t s) {
        fault = 0;
        P = KendallTailP(static_cast<int32_t>(s), n, fault);
        return P;
    };
    int64_t s = SearchUpward(5, 1000, maxScore, tail, [&](double p) { return p >= alpha; });
    for (;;) {
        --s;
        tail(s);
        if (fault == 0 && (P > alpha || std::fabs(P - alpha) < 1E-14)) {
            S = static_cast<int32_t>(s);
            return static_cast<double>(s) / (static_cast<double>(n) * (n - 1) / 2.0);
        }
        if (s < 3) {
            S = static_cast<int32_t>(s);
            fault = 1;
            return 0.0;
        }
    }
}

double SpearmanCriticalRho(double alpha, double& P, int32_t& D, int32_t n, int32_t& fault) {
    const int64_t maxD =
        n < 2 ? 0
              : std::min<int64_t>(static_cast<int64_t>(n) * (static_cast<int64_t>(n) * n - 1) / 3,
                                  std::numeric_limits<int32_t>::max() - 1);
    auto tail = [&](int64_t d) {
        fault = 0;
        const int32_t nn = n;
        const int32_t dd = static_cast<int32_t>(d);
        P = 1.0 - lib::PRHO(&nn, &dd, &fault);
        return P;
    };
    int64_t d = SearchUpward(5, 50000, maxD, tail, [&](double p) { return p <= alpha; });
    for (;;) {
        --d;
        tail(d);
        if (fault == 0 && (P < alpha || std::fabs(P - alpha) < 1E-14)) {
            D = static_cast<int32_t>(d);
            const double dn = n;
            return 1.0 - static_cast<double>(d) / (dn * (dn * dn - 1.0) / 6.0);
        }
        if (d < 3) {
            D = static_cast<int32_t>(d);
            fault = 1;
            return 0.0;
        }
    }
}

}  // namespace korvane::numeric
