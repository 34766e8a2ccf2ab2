// wei_lachin_computation.cpp: the Wei-Lachin statistics and the packed matrix routines.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/survival/wei_lachin_computation.h"

#include <cmath>

#include "numeric/numlib_routines.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::survival {

// Compares two groups on several event times per subject at once. ComputeWeiLachinTests scores
// each subject on each of the m variables, builds the covariance matrix V from those scores, tests
// each variable alone, then combines them through the inverse of V and through their plain sum.
// InvertPackedSymmetric makes that inverse from the triangular factor that FactorPackedSymmetric
// leaves. Vectors are used from 1, and a symmetric matrix keeps one triangle, with element (r, s),
// s <= r, at r(r - 1)/2 + s.
void FactorPackedSymmetric(const std::vector<double>& A, int32_t N, int32_t NN,
                           std::vector<double>& U, int32_t& nullity, int32_t& fault) {
    constexpr double ETA = 1E-9;
    // The code is set ahead of each check so that an early return carries it: 1 for no rows, 3 for
    // a wrong packed size, 2 for a matrix that is not positive semidefinite.
    fault = 1;
    if (N < 1) return;
    fault = 3;
    if (double(NN) != (double(N) + 1) * double(N) / 2) return;
    U.resize(size_t(NN) + 1, 0);
    fault = 2;
    nullity = 0;
    int32_t J = 1, K = 0, II = 0;
    const double ETA2 = ETA * ETA;
    for (int32_t ICOL = 1; ICOL <= N; ++ICOL) {
        II += ICOL;
        const double X = ETA2 * A[size_t(II)];
        int32_t L = 0, KK = 0;
        double W = 0;
        for (int32_t IROW = 1; IROW <= ICOL; ++IROW) {
            KK += IROW;
            ++K;
            W = A[size_t(K)];
            int32_t M = J;
            for (int32_t I = 1; I <= IROW; ++I) {
                ++L;
                if (I == IROW) break;
                // Takes off the part the earlier rows account for. Packed 4, 2, 5 gives the factor
                // 2, 2 / 2 = 1, sqrt(5 - 1 * 1) = 2.
                W -= U[size_t(L)] * U[size_t(M)];
                ++M;
            }
            if (IROW == ICOL) break;
            if (U[size_t(L)] != 0) {
                U[size_t(K)] = W / U[size_t(L)];
            } else {
                U[size_t(K)] = 0;
                // Judged against the diagonal element of row IROW.
                if (std::fabs(X * A[size_t(KK)]) < W * W) return;
            }
        }
        // A pivot within 1E-9 of its diagonal element, relatively, marks a dependent row: it
        // becomes 0 and is counted, not refused.
        if (std::fabs(W) <= std::fabs(ETA * A[size_t(K)])) {
            U[size_t(K)] = 0;
            ++nullity;
        } else {
            if (W < 0) return;
            U[size_t(K)] = std::sqrt(W);
        }
        J += ICOL;
    }
    fault = 0;
}

void InvertPackedSymmetric(const std::vector<double>& A, int32_t N, int32_t NN,
                           std::vector<double>& C, int32_t& nullity, int32_t& fault) {
    FactorPackedSymmetric(A, N, NN, C, nullity, fault);
    if (fault != 0) return;
    std::vector<double> work(size_t(N) + 1, 0);
    int32_t IROW = N, NDIAG = NN;
    // Goes from the last row up, since each row of the inverse uses the rows below it. The factor
    // 2, 1, 2 becomes 0.3125, -0.125, 0.25.
    while (IROW != 0) {
        if (C[size_t(NDIAG)] == 0) {
            // A zero pivot: row and column IROW of the inverse are zero.
            int32_t L = NDIAG;
            for (int32_t J = IROW; J <= N; ++J) {
                C[size_t(L)] = 0;
                L += J;
            }
        } else {
            int32_t L = NDIAG;
            for (int32_t I = IROW; I <= N; ++I) {
                // The factor's row is saved because its places in C are overwritten by the
                // inverse.
                work[size_t(I)] = C[size_t(L)];
                L += I;
            }
            int32_t ICOL = N, JCOL = NN, MDIAG = NN;
            for (;;) {
                L = JCOL;
                double X = ICOL == IROW ? 1 / work[size_t(IROW)] : 0;
                int32_t K = N;
                while (K != IROW) {
                    X -= work[size_t(K)] * C[size_t(L)];
                    --K;
                    --L;
                    // L follows row ICOL back to its diagonal, then goes up column ICOL, as only
                    // one triangle is stored.
                    if (L > MDIAG) L = L - K + 1;
                }
                C[size_t(L)] = X / work[size_t(IROW)];
                if (ICOL == IROW) break;
                MDIAG -= ICOL;
                --ICOL;
                --JCOL;
            }
        }
        NDIAG -= IROW;
        --IROW;
    }
}

WeiLachinResult ComputeWeiLachinTests(const WeiLachinInput& in, int32_t weighting) {
    WeiLachinResult res;
    const int32_t m = in.m, n = in.n;
    const size_t N1 = size_t(n) + 1;
    std::vector<std::vector<double>> U(size_t(m) + 1, std::vector<double>(N1, 0));
    std::vector<double> S1(size_t(m) + 1, 0), S2(size_t(m) + 1, 0);
    res.rows.assign(size_t(m) + 1, WeiLachinRow{});
    std::vector<double> a(N1), Yg(N1);
    for (int32_t r = 1; r <= m; ++r) {
        const std::vector<double>& t = in.times[size_t(r)];
        const std::vector<int32_t>& ev = in.events[size_t(r)];
        for (int32_t j = 1; j <= n; ++j) {
            a[size_t(j)] = 0;
            Yg[size_t(j)] = 0;
            if (ev[size_t(j)] != 1) continue;
            double Y1 = 0, Y2 = 0;
            for (int32_t k = 1; k <= n; ++k)
                if (t[size_t(k)] >= t[size_t(j)]) (in.group[size_t(k)] == 1 ? Y1 : Y2) += 1;
            const double Y = Y1 + Y2;
            // A subject belongs to its own risk set, so this happens only when its time is not a
            // number.
            if (Y == 0) {
                res.fault = kWeiLachinEmptyRiskSet;
                return res;
            }
            const double w = weighting == kWeiLachinGehan ? Y / n : 1;
            if (in.group[size_t(j)] == 1) {
                // With w = 1, Y1 = 5 and Y2 = 3, an event in group 1 adds 3/8 to S1 and one in
                // group 2 adds 5/8 to S2, which makes S1 - S2 the observed minus expected events
                // of group 1.
                a[size_t(j)] = w * Y2 / Y;
                S1[size_t(r)] += a[size_t(j)];
                ++res.rows[size_t(r)].D1;
                Yg[size_t(j)] = Y1;
            } else {
                a[size_t(j)] = w * Y1 / Y;
                S2[size_t(r)] += a[size_t(j)];
                ++res.rows[size_t(r)].D2;
                Yg[size_t(j)] = Y2;
            }
        }
        // The scores read a and Yg of other subjects, so the loop above must have finished. C sums
        // the terms of the subject's own group up to its time.
        for (int32_t i = 1; i <= n; ++i) {
            double C = 0;
            for (int32_t l = 1; l <= n; ++l)
                if (in.group[size_t(l)] == in.group[size_t(i)] && ev[size_t(l)] == 1 &&
                    t[size_t(l)] <= t[size_t(i)])
                    C += a[size_t(l)] / Yg[size_t(l)];
            U[size_t(r)][size_t(i)] = (ev[size_t(i)] == 1 ? a[size_t(i)] : 0) - C;
        }
    }
    const int32_t NN = m * (m + 1) / 2;
    res.V.assign(size_t(NN) + 1, 0);
    for (int32_t r = 1; r <= m; ++r)
        for (int32_t s = 1; s <= r; ++s) {
            double P[3] = {0, 0, 0};
            for (int32_t i = 1; i <= n; ++i) {
                const int32_t g = in.group[size_t(i)];
                // Must come before g indexes P and before the division by the group size.
                if ((g != 1 && g != 2) || in.groupSize[g] == 0) {
                    res.fault = kWeiLachinBadGroup;
                    return res;
                }
                P[g] += U[size_t(r)][size_t(i)] * U[size_t(s)][size_t(i)] / in.groupSize[g];
            }
            res.V[size_t(r * (r - 1) / 2 + s)] =
                (in.groupSize[1] * P[1] + in.groupSize[2] * P[2]) / n;
        }
    std::vector<double> T(size_t(m) + 1, 0);
    for (int32_t r = 1; r <= m; ++r) {
        WeiLachinRow& row = res.rows[size_t(r)];
        const double diff = S1[size_t(r)] - S2[size_t(r)];
        // A difference below about 2.2E-14 is taken as rounding and set to exactly 0, which the
        // test of row.T below relies on.
        T[size_t(r)] = std::fabs(diff) < 100 * 2.22044604925031E-16 ? 0 : diff / std::sqrt(n);
        row.T = T[size_t(r)];
        const double v = res.V[size_t(r * (r + 1) / 2)];
        if (v == 0) {
            res.fault = kWeiLachinZeroVariance;
            return res;
        }
        if (row.T != 0) {
            const double zr = row.T / std::sqrt(v);
            row.var = v;
            row.chi = zr * zr;
            row.p = numeric::ChiSquareTailP(row.chi, 1);
        }
    }
    int32_t nullity = 0, fault = 0;
    InvertPackedSymmetric(res.V, m, NN, res.Vinv, nullity, fault);
    res.Vinv.resize(size_t(NN) + 1, 0);
    double X2 = 0, sumT = 0, sumV = 0;
    for (int32_t r = 1; r <= m; ++r) {
        sumT += T[size_t(r)];
        for (int32_t s = 1; s <= r; ++s) {
            const size_t at = size_t(r * (r - 1) / 2 + s);
            // Each stored off-diagonal element stands for two of the full matrix.
            const double f = s == r ? 1 : 2;
            X2 += f * T[size_t(r)] * T[size_t(s)] * res.Vinv[at];
            sumV += f * res.V[at];
        }
    }
    res.X2 = X2;
    res.pX2 = numeric::ChiSquareTailP(X2, m);
    // sumV is the variance of the summed statistics; unless it is positive, z and its P values
    // keep their defaults. With sumT = 3 and sumV = 2.25, z is 2.
    if (sumV > 0) {
        res.z = sumT / std::sqrt(sumV);
        const double p1 = numeric::NormalTailP(std::fabs(res.z));
        res.p1 = p1;
        res.p2 = 2 * p1;
    }
    return res;
}

}  // namespace korvane::analyses::survival
