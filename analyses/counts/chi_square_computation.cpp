// chi_square_computation.cpp: the 2 by 2 and 2 by k chi-square statistics.
//
// Computes: Pearson's chi-square with and without Yates' correction, the contingency and
// signed phi coefficients of a 2 by 2 table; the 2 by k chi-square and Armitage's chi-square
// for trend with its departure.
// Method: closed forms (Armitage 1955, Biometrics 11:375); D = ad - bc, chi = D^2 N / M.
// Special cases: an undefined quotient (a margin or a variance of 0) gives MissingValue and
// the arithmetic-fault flag.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/chi_square_computation.h"

#include <cmath>

#include "numeric/rounding_zero.h"
#include "numeric/shifted_sums.h"

namespace korvane::analyses::counts {

TwoByTwoChiSquare ComputeTwoByTwoChiSquare(double a, double b, double c, double d) {
    TwoByTwoChiSquare t;
    t.r1 = a + b;
    t.r2 = c + d;
    t.c1 = a + c;
    t.c2 = b + d;
    t.n = t.r1 + t.r2;
    const double M = t.r1 * t.r2 * t.c1 * t.c2;
    if ((t.r1 <= 0 && t.r2 <= 0 && t.c1 <= 0 && t.c2 <= 0) || !(M > 0) || a < 0 || b < 0 || c < 0 ||
        d < 0) {
        t.fault = kInvalidTable;
        return t;
    }
    const double N = t.n;
    t.ea = t.r1 * t.c1 / N;
    t.eb = t.r1 * t.c2 / N;
    t.ec = t.r2 * t.c1 / N;
    t.ed = t.r2 * t.c2 / N;
    t.small = N < 20 || t.ea < 5 || t.eb < 5 || t.ec < 5 || t.ed < 5;
    const double D = a * d - b * c;
    t.chi = D * D * N / M;
    double dy = std::fabs(D) - N / 2;
    if (dy < 0) dy = 0;
    t.yates = dy * dy * N / M;
    t.contingency = std::sqrt(t.chi / (t.chi + N));
    t.phi = D / std::sqrt(M);
    return t;
}

OddsRatioLogit ComputeOddsRatioLogit(double a, double b, double c, double d, double z) {
    OddsRatioLogit o;
    if (!(b * c > 0 && a * d > 0)) return o;
    o.odds = a * d / (b * c);
    const double se = std::sqrt(1 / a + 1 / b + 1 / c + 1 / d);
    o.lower = std::exp(std::log(o.odds) - z * se);
    o.upper = std::exp(std::log(o.odds) + z * se);
    return o;
}

TwoByKChiSquare ComputeTwoByKChiSquare(const std::vector<TwoByKRow>& rows, bool trend) {
    TwoByKChiSquare t;
    const int32_t k = int32_t(rows.size());
    for (int32_t i = 0; i < k; ++i) {
        const TwoByKRow& row = rows[size_t(i)];
        const double n = row.r + row.f;
        t.S += row.r;
        t.F += row.f;
        if (!(n > 0) || row.r < 0 || row.f < 0) {
            t.invalidRow = i + 1;
            return t;
        }
        t.N += n;
    }
    for (const TwoByKRow& row : rows) {
        const double n = row.r + row.f;
        t.er.push_back(t.S * n / t.N);
        t.ef.push_back(t.F * n / t.N);
        if (t.er.back() < 5) ++t.smallExpected;
        if (t.ef.back() < 5) ++t.smallExpected;
    }
    auto finite = [&t](double x) {
        if (std::isfinite(x)) return x;
        t.arithmeticFault = true;
        return MissingValue;
    };
    // Sums of squared deviations from the expected counts and, for the trend, of the scores
    // about their mean (numeric/shifted_sums.h), where N Q - S^2 and Sxxn - (Sx)^2 / N of raw
    // sums cancel: scores of calendar years lost five digits of the trend's variance.
    double Q = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const double d = rows[i].r - t.er[i];
        Q += d * d / (rows[i].r + rows[i].f);
    }
    t.chi = finite(t.N * t.N * Q / (t.S * t.F));
    if (!trend) return t;
    const auto scores = [&rows](auto&& f) {
        for (const TwoByKRow& row : rows) f(row.x, row.r + row.f);
    };
    const double shift = rows.empty() ? 0 : rows[0].x;
    const double mean = numeric::ShiftedWeightedMean(scores, shift);
    double T = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        T += ((rows[i].x - shift) - mean) * (rows[i].r - t.er[i]);
    const double V = numeric::ShiftedWeightedSquares(scores, shift, mean) * t.S / t.F;
    t.z = finite(t.N / t.F * T / std::sqrt(V));
    if (t.z == MissingValue || t.chi == MissingValue) {
        t.arithmeticFault = true;
        return t;
    }
    t.chiTrend = t.z * t.z;
    // Scores in step with the proportions leave a departure within the rounding of chi-square.
    t.chiDeparture = numeric::ZeroBelowRounding(t.chi - t.chiTrend, t.chi);
    return t;
}

}  // namespace korvane::analyses::counts
