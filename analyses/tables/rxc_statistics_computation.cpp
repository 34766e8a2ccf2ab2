// rxc_statistics_computation.cpp: the r x c table statistics.
//
// Method: one pass for the margins; the concordant and discordant sums A(i,j), D(i,j) of
// every cell come from the 2-D cumulative sums of the table, so the whole computation is
// O(rc) (the direct quadrant sums are O((rc)^2)). Gamma and its standard errors follow
// Goodman and Kruskal (1963) and Brown and Benedetti (1977); tau b's ASE1 and ASE0 follow
// Agresti, Categorical Data Analysis (2002), section 3.4.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/rxc_statistics_computation.h"

#include <algorithm>
#include <cmath>

#include "numeric/numlib_routines.h"
#include "numeric/shifted_sums.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::tables {

namespace {

using platform::runtime::MissingValue;

constinit numeric::Routine<decltype(::RCNWA)> RCNWA{"RCNWA"};

// The test of a coefficient that lies in [-1, 1]. A standard error under the null (ASE0) is the
// spread of the estimate where the coefficient is 0: it gives the test and no interval. The
// interval from ASE1 is cut at the bounds, past which the coefficient cannot lie.
OrdinalTest NormalTest(double estimate, double se, double zc, bool nullStandardError) {
    OrdinalTest t;
    t.SE = se;
    if (se == 0) return t;
    t.P = numeric::NormalTwoSidedP(estimate / se);
    if (nullStandardError) return t;
    t.lower = std::max(-1.0, estimate - zc * se);
    t.upper = std::min(1.0, estimate + zc * se);
    return t;
}

double SqrtNonNegative(double x) { return x > 0 ? std::sqrt(x) : 0; }

// The library's progress hook, on for one exact run and off again whatever happens.
constexpr int32_t kCancelledFault = 9;

int32_t PassToWatch(const double* fraction, void* context) {
    const ExactWatch& watch = *static_cast<const ExactWatch*>(context);
    return watch(*fraction) ? 1 : 0;
}

class WatchedRun {
public:
    explicit WatchedRun(const ExactWatch& watch) : on_(bool(watch)) {
        if (on_)
            numeric::lib::KVSETEXACTHOOK(&PassToWatch,
                                         const_cast<void*>(static_cast<const void*>(&watch)));
    }
    ~WatchedRun() {
        if (on_) numeric::lib::KVSETEXACTHOOK(nullptr, nullptr);
    }
    WatchedRun(const WatchedRun&) = delete;
    WatchedRun& operator=(const WatchedRun&) = delete;

private:
    bool on_;
};

}  // namespace

RxCStatistics ComputeRxCStatistics(const ContingencyTable& table, const std::vector<double>& u,
                                   const std::vector<double>& v, double conf, bool exactWanted,
                                   const ExactWatch& watch) {
    const int32_t r = table.rows, c = table.columns;
    const size_t cells = size_t(r) * size_t(c);
    auto idx = [r](int32_t i, int32_t j) { return size_t(j) * size_t(r) + size_t(i); };
    const std::vector<double>& n = table.cells;

    RxCStatistics s;
    s.R.assign(size_t(r), 0);
    s.C.assign(size_t(c), 0);
    bool exact = exactWanted;
    for (int32_t j = 0; j < c; ++j)
        for (int32_t i = 0; i < r; ++i) {
            const double x = n[idx(i, j)];
            s.R[size_t(i)] += x;
            s.C[size_t(j)] += x;
            s.N += x;
            if (x != std::trunc(x)) exact = false;
        }
    if (s.N > 100000) exact = false;
    const double N = s.N;
    int32_t rUsed = 0, cUsed = 0;
    for (double x : s.R) rUsed += x > 0;
    for (double x : s.C) cUsed += x > 0;

    s.E.resize(cells);
    s.cellChi.resize(cells);
    s.rowPct.resize(cells);
    s.colPct.resize(cells);
    for (int32_t j = 0; j < c; ++j)
        for (int32_t i = 0; i < r; ++i) {
            const size_t k = idx(i, j);
            const double e = s.R[size_t(i)] * s.C[size_t(j)] / N;
            s.E[k] = e;
            s.k1 += e < 1;
            s.k5 += e < 5;
            if (e != 0) {
                const double d = n[k] - e;
                s.cellChi[k] = d * d / e;
                s.X2 += s.cellChi[k];
            } else {
                s.cellChi[k] = MissingValue;
            }
            if (n[k] != 0 && e != 0) s.G2 += n[k] * std::log(n[k] / e);
            s.rowPct[k] = s.R[size_t(i)] != 0 ? 100 * n[k] / s.R[size_t(i)] : MissingValue;
            s.colPct[k] = s.C[size_t(j)] != 0 ? 100 * n[k] / s.C[size_t(j)] : MissingValue;
        }
    s.G2 *= 2;
    s.rowShare.resize(size_t(r));
    s.colShare.resize(size_t(c));
    for (int32_t i = 0; i < r; ++i) s.rowShare[size_t(i)] = 100 * s.R[size_t(i)] / N;
    for (int32_t j = 0; j < c; ++j) s.colShare[size_t(j)] = 100 * s.C[size_t(j)] / N;
    s.cellsUsed = double(rUsed) * double(cUsed);
    s.cellsAll = r * c;
    s.df = double(rUsed - 1) * double(cUsed - 1);
    s.pX2 = numeric::ChiSquareTailP(s.X2, s.df);
    s.pG2 = numeric::ChiSquareTailP(s.G2, s.df);

    // Score sums about the weighted means of the scores, each found against a score of its own
    // and corrected in a second pass: scores such as calendar years would lose the digits of
    // Sxx - Sx^2 / N.
    const auto centredScores = [](const std::vector<double>& scores,
                                  const std::vector<double>& weights, size_t count) {
        std::vector<double> d(count, 0.0);
        if (count == 0) return d;
        const double shift = scores[0];
        const double mean = numeric::ShiftedWeightedMean(
            [&](auto&& f) {
                for (size_t k = 0; k < count; ++k) f(scores[k], weights[k]);
            },
            shift);
        for (size_t k = 0; k < count; ++k) d[k] = (scores[k] - shift) - mean;
        return d;
    };
    const std::vector<double> du = centredScores(u, s.R, size_t(r)),
                              dv = centredScores(v, s.C, size_t(c));
    double SSx = 0, SSy = 0, SSxy = 0, between = 0;
    for (int32_t i = 0; i < r; ++i) SSx += s.R[size_t(i)] * du[size_t(i)] * du[size_t(i)];
    for (int32_t j = 0; j < c; ++j) SSy += s.C[size_t(j)] * dv[size_t(j)] * dv[size_t(j)];
    for (int32_t j = 0; j < c; ++j) {
        double T = 0;
        for (int32_t i = 0; i < r; ++i) {
            T += du[size_t(i)] * n[idx(i, j)];
            SSxy += n[idx(i, j)] * du[size_t(i)] * dv[size_t(j)];
        }
        // The column's share of the row scores' spread, B - Sx^2 / N summed column by column.
        if (s.C[size_t(j)] != 0) between += T * T / s.C[size_t(j)];
    }
    if (SSx != 0) s.X2mean = (N - 1) * between / SSx;
    s.dfMean = cUsed - 1;
    s.pMean = numeric::ChiSquareTailP(s.X2mean, s.dfMean);
    if (SSx * SSy != 0) {
        s.rScores = SSxy / std::sqrt(SSx * SSy);
        s.X2trend = (N - 1) * SSxy * SSxy / (SSx * SSy);
    } else {
        s.rScores = SSxy;
    }
    s.pTrend = numeric::ChiSquareTailP(s.X2trend, 1);

    s.phi = std::sqrt(s.X2 / N);
    s.pearsonC = std::sqrt(s.X2 / (s.X2 + N));
    if (r == 2 && c == 2) {
        s.cramerSigned = true;
        const double m = s.R[0] * s.R[1] * s.C[0] * s.C[1];
        if (m != 0)
            s.cramerV = (n[idx(0, 0)] * n[idx(1, 1)] - n[idx(0, 1)] * n[idx(1, 0)]) / std::sqrt(m);
    } else {
        const double m = std::min(double(r - 1), double(c - 1));
        if (m != 0) s.cramerV = std::sqrt(s.X2 / N / m);
    }

    // Cumulative sums S(i, j) = sum of n(k, l) over k <= i, l <= j, with a zero border.
    const size_t w = size_t(c) + 1;
    std::vector<double> S((size_t(r) + 1) * w, 0);
    for (int32_t i = 1; i <= r; ++i)
        for (int32_t j = 1; j <= c; ++j)
            S[size_t(i) * w + size_t(j)] = n[idx(i - 1, j - 1)] + S[size_t(i - 1) * w + size_t(j)] +
                                           S[size_t(i) * w + size_t(j - 1)] -
                                           S[size_t(i - 1) * w + size_t(j - 1)];
    auto at = [&](int32_t i, int32_t j) { return S[size_t(i) * w + size_t(j)]; };
    std::vector<double> A(cells), D(cells);
    double P = 0, Q = 0;
    for (int32_t i = 1; i <= r; ++i)
        for (int32_t j = 1; j <= c; ++j) {
            const size_t k = idx(i - 1, j - 1);
            const double aboveLeft = at(i - 1, j - 1);
            const double belowRight = N - at(i, c) - at(r, j) + at(i, j);
            const double belowLeft = at(r, j - 1) - at(i, j - 1);
            const double aboveRight = at(i - 1, c) - at(i - 1, j);
            A[k] = aboveLeft + belowRight;
            D[k] = belowLeft + aboveRight;
            P += n[k] * A[k];
            Q += n[k] * D[k];
        }
    double S0 = 0, S1 = 0;
    for (size_t k = 0; k < cells; ++k) {
        const double diff = A[k] - D[k];
        S0 += n[k] * diff * diff;
        const double g = Q * A[k] - P * D[k];
        S1 += n[k] * g * g;
    }
    S0 -= (P - Q) * (P - Q) / N;
    double gAse1 = 0, gAse0 = 0;
    if (P + Q != 0) {
        s.gamma = (P - Q) / (P + Q);
        gAse1 = 4 * SqrtNonNegative(S1) / ((P + Q) * (P + Q));
        gAse0 = 2 * SqrtNonNegative(S0) / (P + Q);
    }
    double Dr = N * N, Dc = N * N;
    for (double x : s.R) Dr -= x * x;
    for (double x : s.C) Dc -= x * x;
    double tAse1 = 0, tAse0 = 0;
    if (Dr * Dc != 0) {
        const double wt = std::sqrt(Dr * Dc);
        s.tauB = (P - Q) / wt;
        double sum = 0;
        for (int32_t i = 0; i < r; ++i)
            for (int32_t j = 0; j < c; ++j) {
                const size_t k = idx(i, j);
                const double h = s.R[size_t(i)] * Dc + s.C[size_t(j)] * Dr;
                const double t = 2 * wt * (A[k] - D[k]) + s.tauB * h;
                sum += n[k] * t * t;
            }
        sum -= N * N * N * s.tauB * s.tauB * (Dr + Dc) * (Dr + Dc);
        tAse1 = SqrtNonNegative(sum) / (Dr * Dc);
        tAse0 = 2 * SqrtNonNegative(S0 / (Dr * Dc));
    }
    int32_t fault = 0;
    double p = 1 - (1 - conf) / 2;
    const double zc = numeric::lib::GAUINV(&p, &fault);
    s.gammaAse1 = NormalTest(s.gamma, gAse1, zc, false);
    s.gammaAse0 = NormalTest(s.gamma, gAse0, zc, true);
    s.tauBAse1 = NormalTest(s.tauB, tAse1, zc, false);
    s.tauBAse0 = NormalTest(s.tauB, tAse0, zc, true);

    if (exact) {
        const WatchedRun watched(watch);
        double expect = 0, prt = 0, pre = 0;
        int32_t ifault = 0;
        RCNWA(&r, &c, n.data(), &expect, &prt, &pre, &ifault);
        if (ifault == kCancelledFault) {
            s.exactStopped = true;
            return s;
        }
        if (ifault != 0) {
            expect = 5.0;
            ifault = 0;
            RCNWA(&r, &c, n.data(), &expect, &prt, &pre, &ifault);
            s.hybridUsed = true;
        }
        if (ifault != 0) {
            s.exactStopped = ifault == kCancelledFault;
            s.hybridUsed = false;
        } else {
            s.exactDone = true;
            s.exactP = pre;
        }
    }
    return s;
}

}  // namespace korvane::analyses::tables
