// kappa_computation.cpp: kappa and Maxwell kernels.
//
// Method: Cohen J (1960), and the null-hypothesis and large-sample standard errors of Fleiss
// JL, Cohen J, Everitt BS (1969) Large sample standard errors of kappa and weighted kappa, Psychol
// Bull 72:323-327; Scott WA (1955); Donner A, Eliasziw M (1992) A goodness-of-fit approach to
// inference procedures for the kappa statistic, Stat Med 11:1511-1519; Maxwell AE (1970)
// Comparing the classification of subjects by two independent judges, Br J Psychiatry
// 116:651-655, with Stuart's quadratic form.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/kappa_computation.h"

#include <algorithm>
#include <cmath>

#include "numeric/expression_evaluator.h"
#include "numeric/graph_routines.h"

namespace korvane::analyses::tables {

using platform::runtime::MissingValue;

namespace {

struct LargeSampleLimits {
    double se = MissingValue, lower = MissingValue, upper = MissingValue;
};

// Fleiss, Cohen and Everitt's large-sample variance of a (weighted) kappa kw with expected
// agreement pe:
//   [sum p(i,j) (w(i,j) - (wr(i) + wc(j))(1 - kw))^2 - (kw - pe(1 - kw))^2] / (n (1 - pe)^2),
// with wr(i) and wc(j) the weights averaged over the other rater's margin. The expected
// agreement pairs W[i][j] with c(i) r(j), so the weight of cell (a, b) here is W[b][a];
// identity weights give the variance of plain kappa. The limits are bounded to [-1, 1].
LargeSampleLimits largeSampleLimits(const AgreementTable& T, const AgreementTable& W,
                                    const std::vector<double>& r, const std::vector<double>& c,
                                    double n, double kw, double pe, double z) {
    LargeSampleLimits out;
    const size_t k = T.size();
    std::vector<double> wr(k, 0), wc(k, 0);
    for (size_t a = 0; a < k; ++a)
        for (size_t b = 0; b < k; ++b) {
            wr[a] += W[b][a] * c[b];
            wc[b] += W[b][a] * r[a];
        }
    // kw - pe (1 - kw) is the p-weighted mean of the deviations, so the bracket is their
    // variance: summed here as squares about their mean, taken in a first pass, where the sum
    // of squares less the squared mean cancels as kappa nears 1.
    const auto deviation = [&](size_t a, size_t b) { return W[b][a] - (wr[a] + wc[b]) * (1 - kw); };
    double mean = 0;
    for (size_t a = 0; a < k; ++a)
        for (size_t b = 0; b < k; ++b) mean += T[a][b] / n * deviation(a, b);
    double v = 0;
    for (size_t a = 0; a < k; ++a)
        for (size_t b = 0; b < k; ++b) {
            const double d = deviation(a, b) - mean;
            v += T[a][b] / n * d * d;
        }
    out.se = std::sqrt(v) / ((1 - pe) * std::sqrt(n));
    if (!std::isfinite(out.se)) {
        out.se = MissingValue;
        return out;
    }
    out.lower = std::clamp(kw - z * out.se, -1.0, 1.0);
    out.upper = std::clamp(kw + z * out.se, -1.0, 1.0);
    return out;
}

}  // namespace

KappaStatistics ComputeKappaStatistics(const AgreementTable& T, const AgreementTable& W, double z) {
    KappaStatistics s;
    const size_t k = T.size();
    std::vector<double> R(k, 0), C(k, 0);
    double n = 0;
    for (size_t i = 0; i < k; ++i)
        for (size_t j = 0; j < k; ++j) {
            R[i] += T[i][j];
            C[j] += T[i][j];
            n += T[i][j];
        }
    if (!(n > 0)) {
        s.fault = kKappaEmptyTable;
        return s;
    }
    std::vector<double> r(k), c(k);
    double Po = 0, Pe = 0, S0 = 0;
    for (size_t i = 0; i < k; ++i) {
        r[i] = R[i] / n;
        c[i] = C[i] / n;
        Po += T[i][i] / n;
        Pe += r[i] * c[i];
        S0 += r[i] * c[i] * (r[i] + c[i]);
    }
    s.Po = Po;
    s.Pe = Pe;
    bool ok = Pe != 1;
    if (ok) {
        s.kappa = (Po - Pe) / (1 - Pe);
        const double v = Pe + Pe * Pe - S0;
        ok = v >= 0;
        if (ok) s.se = std::sqrt(v) / ((1 - Pe) * std::sqrt(n));
    }
    double Pow = 0, Pew = 0;
    for (size_t i = 0; i < k; ++i)
        for (size_t j = 0; j < k; ++j) {
            Pow += T[i][j] / n * W[i][j];
            Pew += W[i][j] * c[i] * r[j];
        }
    s.Pow = Pow;
    s.Pew = Pew;
    if (ok && Pew != 1) {
        s.weighted = (Pow - Pew) / (1 - Pew);
        std::vector<double> u(k, 0), v(k, 0);
        for (size_t i = 0; i < k; ++i)
            for (size_t j = 0; j < k; ++j) {
                u[i] += W[i][j] * r[j];
                v[j] += W[i][j] * c[i];
            }
        double S1 = 0;
        for (size_t i = 0; i < k; ++i)
            for (size_t j = 0; j < k; ++j) {
                const double d = W[i][j] - (u[i] + v[j]);
                S1 += c[i] * r[j] * d * d;
            }
        if (S1 - Pew * Pew >= 0)
            s.seWeighted = std::sqrt(S1 - Pew * Pew) / ((1 - Pew) * std::sqrt(n));
        else
            ok = false;
    } else {
        ok = false;
    }
    // The intervals use the large-sample standard errors, which hold away from chance
    // agreement; the standard errors above are for the test of kappa = 0 only.
    if (ok) {
        AgreementTable identity(k, std::vector<double>(k, 0));
        for (size_t i = 0; i < k; ++i) identity[i][i] = 1;
        const LargeSampleLimits plain = largeSampleLimits(T, identity, r, c, n, s.kappa, Pe, z);
        const LargeSampleLimits weighted = largeSampleLimits(T, W, r, c, n, s.weighted, Pew, z);
        s.seLarge = plain.se;
        s.lower = plain.lower;
        s.upper = plain.upper;
        s.seWeightedLarge = weighted.se;
        s.lowerWeighted = weighted.lower;
        s.upperWeighted = weighted.upper;
    }
    double Ps = 0;
    for (size_t i = 0; i < k; ++i) {
        const double p = (R[i] + C[i]) / (2 * n);
        Ps += p * p;
    }
    s.Ps = Ps;
    if (Ps != 1)
        s.scottPi = (Po - Ps) / (1 - Ps);
    else
        ok = false;
    s.status = ok ? 0 : -1;
    if (!ok) s.fault = kKappaUndefined;
    return s;
}

BinaryKappaLimits ComputeBinaryKappaLimits(int32_t both, int32_t discordant, int32_t neither,
                                           double z) {
    BinaryKappaLimits b;
    const double chi2 = z * z;
    if (both + discordant == 0 || discordant + neither == 0) return b;
    const double N = double(both) + discordant + neither, dc = discordant;
    const double pi = (both + dc / 2) / N;
    const double q = pi * (1 - pi);
    const double kappa = 1 - dc / (2 * N * q);
    double lower = 0, upper = 0;
    if (discordant == 0) {
        upper = 1;
        const double t = (pi * pi + (1 - pi) * (1 - pi)) * chi2 / q;
        lower = (-t + std::sqrt(t * t - 4 * (chi2 + N) * (chi2 - N))) / (2 * (chi2 + N));
    } else {
        const double F = (chi2 + N) * q;
        const double y1 = ((1 - 2 * q) * chi2 + dc) / F - 1;
        const double G = 4 * N * q * F;
        const double y2 = (dc * dc - 4 * N * q * (1 - 4 * q) * chi2) / G - 1;
        const double y3 = ((dc - 2 * N * q) * (dc - 2 * N * q) + 4 * N * N * q * q) / G - 1;
        const double A = y1 * y1 * y1 / 27 - (y2 * y1 - 3 * y3) / 6;
        const double base = y1 * y1 / 9 - y2 / 3;
        const double B = std::pow(base, 1.5);
        // Without three real roots there are no limits, not limits from an angle of 0.
        if (!(base > 0) || !std::isfinite(A / B) || std::abs(A / B) > 1) return b;
        const double theta = numeric::ComputeArcCosine(A / B);
        const double m = std::sqrt(base);
        constexpr double pi0 = 3.14159265358979;
        lower =
            (std::sqrt(3.0) * std::sin((theta + 2 * pi0) / 3) + std::cos((theta + 2 * pi0) / 3)) *
                m -
            y1 / 3;
        upper = 2 * m * std::cos((5 * pi0 + theta) / 3) - y1 / 3;
    }
    if (!std::isfinite(kappa) || !std::isfinite(lower) || !std::isfinite(upper)) return b;
    b.kappa = kappa;
    b.lower = lower;
    b.upper = upper;
    b.status = 0;
    return b;
}

MaxwellChiSquares ComputeMaxwellChiSquares(const AgreementTable& T) {
    MaxwellChiSquares m;
    const int32_t k = int32_t(T.size());
    const size_t K = T.size();
    std::vector<double> R(K, 0), C(K, 0), d(K);
    for (int32_t i = 0; i < k; ++i)
        for (int32_t j = 0; j < k; ++j) {
            R[size_t(i)] += T[size_t(i)][size_t(j)];
            C[size_t(j)] += T[size_t(i)][size_t(j)];
        }
    for (int32_t i = 0; i < k; ++i) d[size_t(i)] = R[size_t(i)] - C[size_t(i)];
    std::vector<std::vector<double>> V(K, std::vector<double>(K));
    for (int32_t i = 0; i < k; ++i)
        for (int32_t j = 0; j < k; ++j)
            V[size_t(i)][size_t(j)] =
                i == j ? R[size_t(i)] + C[size_t(i)] - 2 * T[size_t(i)][size_t(i)]
                       : -(T[size_t(i)][size_t(j)] + T[size_t(j)][size_t(i)]);
    std::vector<std::vector<double>> rhs(K, std::vector<double>(K, 0));
    int32_t fault = 0;
    if (k >= 2) numeric::GaussJordanSolve(V, k - 1, rhs, 1, fault);
    if (fault != 0 || k < 2) {
        m.marginal = MissingValue;
    } else {
        for (int32_t i = 0; i < k - 1; ++i)
            for (int32_t j = 0; j < k - 1; ++j)
                m.marginal += V[size_t(i)][size_t(j)] * d[size_t(i)] * d[size_t(j)];
    }
    m.symmetryDf = k * (k - 1) / 2;
    for (int32_t i = 0; i < k; ++i)
        for (int32_t j = i + 1; j < k; ++j) {
            const double a = T[size_t(i)][size_t(j)], b = T[size_t(j)][size_t(i)];
            if (a + b > 0) m.symmetry += (a - b) * (a - b) / (a + b);
        }
    return m;
}

}  // namespace korvane::analyses::tables
