// exact_tests_computation.cpp: the sign test, the Fisher-Irwin distribution, matched pairs.
//
// Computes: the exact binomial sign test with its normal approximation; the hypergeometric
// distribution of the top-left cell of a 2 by 2 table with its one-sided, summed two-sided and
// mid-P values; McNemar's chi-square and the exact binomial limits of the matched-pairs odds
// ratio in their F-distribution form.
// Method: binomial terms by recurrence from one half to the power n; the distribution by
// recurrence from P(0), taken as the inverse of a running product of margins; the limits as
// in Armitage, Berry and Matthews, Statistical Methods in Medical Research (4th ed.), 4.4.
// Accuracy: recurrences in double precision, relative error a few eps per term.
// Special cases: a running product above 1e300 leaves the distribution unlaid; the caller
// falls back on the tail areas of the hypergeometric service.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/exact_tests_computation.h"

#include <algorithm>
#include <cmath>

#include "numeric/numlib_routines.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::counts {

SignTest ComputeSignTest(double n, double k) {
    SignTest s;
    if (k > n) std::swap(n, k);
    s.n = n;
    s.k = k;
    if (!(n > 0) || k < 0) {
        s.fault = 1;
        return s;
    }
    s.rare = k <= n / 2 ? k : n - k;
    const double p0 = std::pow(0.5, n);
    if (p0 > 0) {
        s.exact = true;
        double p = p0, sum = p0;
        const double m = std::nearbyint(s.rare);
        for (double i = 1; i <= m; ++i) {
            p = p * (n - i + 1) / i;
            sum += p;
        }
        s.p1 = sum;
        s.p2 = std::min(1.0, 2 * sum);
    }
    const double d = std::fabs(n / 2 - s.rare) - 0.5;
    s.z = d >= 0 ? d / std::sqrt(n / 4) : 0;
    return s;
}

ArrangedTable ArrangeTable(int32_t a, int32_t b, int32_t c, int32_t d) {
    ArrangedTable t;
    if (d < a) std::swap(a, d);
    if (c < b) std::swap(b, c);
    t.a = a;
    t.b = b;
    t.c = c;
    t.d = d;
    t.r1 = a + b;
    t.r2 = c + d;
    t.c1 = a + c;
    t.c2 = b + d;
    t.n = t.r1 + t.r2;
    return t;
}

FisherDistribution ComputeFisherDistribution(const ArrangedTable& t) {
    FisherDistribution f;
    f.expected = double(t.r1) * t.c1 / t.n;
    double G = 1, tt = t.n, u = t.c2;
    for (;;) {
        if (G > 1e300 || u <= 0) return f;
        G = G * tt / u;
        tt -= 1;
        u -= 1;
        if (tt <= t.r2) break;
    }
    if (G > 1e300) return f;
    f.laidOut = true;
    const int32_t r1 = t.r1;
    f.P.assign(size_t(r1) + 1, 0);
    f.L.assign(size_t(r1) + 1, 0);
    f.U.assign(size_t(r1) + 1, 0);
    f.P[0] = 1 / G;
    for (int32_t x = 1; x <= r1; ++x)
        f.P[size_t(x)] = f.P[size_t(x - 1)] * double(r1 - x + 1) * double(t.c1 - x + 1) /
                         (double(x) * double(t.r2 - t.c1 + x));
    f.L[0] = f.P[0];
    for (int32_t x = 1; x <= r1; ++x) f.L[size_t(x)] = f.L[size_t(x - 1)] + f.P[size_t(x)];
    f.U[size_t(r1)] = f.P[size_t(r1)];
    for (int32_t x = r1 - 1; x >= 1; --x) f.U[size_t(x)] = f.U[size_t(x + 1)] + f.P[size_t(x)];
    f.U[0] = 1;
    const size_t a = size_t(t.a);
    f.upperTail = t.a > f.expected;
    f.oneSided = f.upperTail ? f.U[a] : f.L[a];
    const double T = f.P[a] * 1.00000000000001;
    double other = 0;
    if (f.upperTail) {
        for (int32_t x = 0; x <= r1 && f.P[size_t(x)] <= T; ++x) other = f.L[size_t(x)];
    } else {
        for (int32_t x = r1; x >= 0 && f.P[size_t(x)] <= T; --x) other = f.U[size_t(x)];
    }
    f.twoSided = std::min(1.0, f.oneSided + other);
    f.midP = f.oneSided - f.P[a] / 2;
    return f;
}

MatchedPairs ComputeMatchedPairs(double e, double f, double g, double h, double level) {
    MatchedPairs m;
    if (!(f + g > 0) || e < 0 || f < 0 || g < 0 || h < 0) {
        m.fault = 1;
        return m;
    }
    m.chi = (f - g) * (f - g) / (f + g);
    // The correction takes |f - g| to 0 at the most: f = g gives 0, as the uncorrected one.
    const double dc = std::max(0.0, std::fabs(f - g) - 1);
    m.corrected = dc * dc / (f + g);
    m.odds = g > 0 ? f / g : MissingValue;
    const double x = std::max(f, g), y = std::min(f, g);
    const double alpha = (1 - level) / 2;
    auto quantile = [alpha](double dfd, double dfn) {
        return numeric::lib::FFROMP(&dfd, &dfn, &alpha);
    };
    const double L = x / ((y + 1) * quantile(2 * x, 2 * (y + 1)));
    const bool unbounded = !(y > 0);
    const double U = unbounded ? MissingValue : (x + 1) * quantile(2 * y, 2 * (x + 1)) / y;
    if (g <= f) {
        m.lower = L;
        m.upper = U;
        m.upperUnbounded = unbounded;
    } else {
        m.lower = unbounded ? 0 : 1 / U;
        m.upper = 1 / L;
    }
    m.F = x / (y + 1);
    const double one = numeric::FTailP(m.F, 2 * (y + 1), 2 * x);
    m.twoSided = std::min(1.0, 2 * one);
    return m;
}

}  // namespace korvane::analyses::counts
