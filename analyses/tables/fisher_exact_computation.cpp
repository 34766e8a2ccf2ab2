// fisher_exact_computation.cpp: Fisher's exact test of a 2 x 2 table.
//
// Method: the point probabilities of every table with the observed margins by the ratio
// recurrence from the extreme table; the one-sided P is the tail in the direction of the
// observed association, the two-sided P the sum of the tables no more probable than the
// observed one (relative tolerance 1e-13). Fisher RA, Statistical Methods for Research Workers,
// 1934; Agresti A, Categorical Data Analysis, 2002, section 3.5.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/fisher_exact_computation.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace korvane::analyses::tables {

// Computes exact P values of a 2 x 2 table by two routes. ComputeFisherExactTest rearranges the
// table and sums the probabilities of all tables with its margins, as long as the reciprocal of
// the first one fits a double. Otherwise it calls ComputeFisherExactP, which gets both tails from
// ComputeHypergeometricCdf. That function builds one extreme probability from factors and steps to
// its neighbours by ratios. It leaves upperTail alone on its early returns, so a caller must set
// it beforehand.
double ComputeHypergeometricCdf(int32_t K, int32_t L, int32_t M, int32_t N, double& upperTail,
                                int32_t& fault) {
    fault = 0;
    if (L < 1) return fault = 1, -99;
    if (M < 0) return fault = 2, -99;
    if (N < L) return fault = 3, -99;
    if (N < M) return fault = 4, -99;
    if (K < 0) return 0;
    if (K > L) return 1;
    if (K >= M) return 1;
    // The sample would need more unmarked items than there are, so X cannot be as small as K.
    if (L - K > N - M) return 0;
    if (M == N && K == L) return 1;
    const double mn = std::min(L, M), mx = std::max(L, M), n = N, k = K;
    // Compares k with the mode, about (M + 1)(L + 1) / (N + 2), and sums from the end on the same
    // side of it as k. With L = 3, M = 4, N = 10 and K = 1, 12 is not above 20, so the sum runs
    // from the bottom.
    const bool fromTop = k * (n + 2) > (double(M) + 1) * (double(L) + 1);
    constexpr double tiny = 2.2250738585072E-308 * 10;
    // The true term is P times tiny to the power scale. While scale is above 0 the term is too
    // small to add, but it must be carried on because later terms may grow back into range.
    int32_t scale = 0;
    double P = 1, S = 0;
    auto factor = [&](double f) {
        if (f * P < tiny) {
            P /= tiny;
            ++scale;
        }
        P *= f;
    };
    auto step = [&](double ratio) {
        if (scale == 0) S += P;
        P *= ratio;
        if (P >= 1 && scale != 0) {
            P *= tiny;
            --scale;
        }
    };
    // In the example the start is 6/10 * 5/9 * 4/8 = 1/6 for X = 0; one step multiplies it by 3,
    // and 1/6 + 1/2 gives 2/3. Each step adds the term before moving on, so the last term is added
    // at the return.
    if (!fromTop) {
        const double kmin = std::max(0.0, double(L) + M - n);
        for (double i = 0; i <= mn - kmin - 1; ++i) factor((n - mx + kmin - i) / (n - i));
        for (double j = kmin; j < k; ++j)
            step(((mx - j) * (mn - j)) / ((n - mx - mn + j + 1) * (j + 1)));
        if (scale != 0) P = 0;
        upperTail = -99;
        return S + P;
    }
    // Both products give the probability of X = mn; the branch takes the one with fewer factors.
    if (mn < n - mx)
        for (double i = 0; i <= mn - 1; ++i) factor((mx - i) / (n - i));
    else
        for (double i = 0; i <= n - mx - 1; ++i) factor((n - mn - i) / (n - i));
    for (double j = mn; j > k; --j) step((j * (n - mx - mn + j)) / ((mx - j + 1) * (mn - j + 1)));
    if (scale != 0) P = 0;
    // Handed out directly, because a small tail would lose its digits if it were recovered as 1
    // minus the result.
    upperTail = S;
    return 1 - S;
}

void ComputeFisherExactP(int32_t a, int32_t b, int32_t c, int32_t d, double& oneSided,
                         double& twoSided, int32_t& fault) {
    fault = 0;
    const double cell[2][2] = {{double(a), double(b)}, {double(c), double(d)}};
    const double R[2] = {cell[0][0] + cell[0][1], cell[1][0] + cell[1][1]};
    const double C[2] = {cell[0][0] + cell[1][0], cell[0][1] + cell[1][1]};
    const double N = R[0] + R[1];
    if (std::min(std::min(R[0], R[1]), std::min(C[0], C[1])) <= 0.001) {
        fault = 10;
        return;
    }
    const int rr = R[0] >= R[1] ? 0 : 1, o = 1 - rr;
    // Picks the column in which the larger row has at least the other row's proportion, so x is at
    // or above its expectation.
    const int j = cell[o][1] / R[o] > cell[rr][1] / R[rr] ? 0 : 1;
    const int32_t x = int32_t(cell[rr][j]), Rr = int32_t(R[rr]), Cj = int32_t(C[j]), n = int32_t(N);
    double u = -99;
    const double low = ComputeHypergeometricCdf(x >= 1 ? x - 1 : 0, Rr, Cj, n, u, fault);
    oneSided = u != -99 ? u : 1 - low;
    // The mirror value is twice the expectation minus x; the small addend keeps rounding from
    // truncating a whole number to the one below. For 3 1 / 1 3, x = 3 and y = 1, and both tails
    // are 17/70. When x equals its expectation, y equals x and the two-sided P is 1.
    int32_t y = int32_t(std::trunc((2.0 * Rr * Cj - double(n) * x) / n + 0.00001));
    if (y == x) {
        twoSided = 1;
        return;
    }
    y = std::max(y, 0);
    twoSided = ComputeHypergeometricCdf(y, Rr, Cj, n, u, fault) + oneSided;
}

FisherExactResult ComputeFisherExactTest(int32_t a, int32_t b, int32_t c, int32_t d) {
    FisherExactResult f;
    // These exchanges leave the table's probability unchanged and make r1 the smallest margin, so
    // the first cell can take every value from 0 to r1.
    if (a > d) std::swap(a, d);
    if (b > c) std::swap(b, c);
    f.a = a, f.b = b, f.c = c, f.d = d;
    f.r1 = a + b, f.r2 = c + d, f.c1 = a + c, f.c2 = b + d, f.n = f.r1 + f.r2;
    if (f.r1 < 1 || f.r2 < 1 || f.c1 < 1 || f.c2 < 1) {
        f.emptyMargin = true;
        return f;
    }
    double x = 1;
    bool direct = true;
    for (int32_t s = 0; s < f.r1; ++s) {
        if (x > 1E+300 || f.c2 - s <= 0) {
            direct = false;
            break;
        }
        x = x * (double(f.n) - s) / (double(f.c2) - s);
    }
    // The last factor can carry the product past the largest double.
    if (!std::isfinite(x)) direct = false;
    f.expected = double(f.r1) * f.c1 / f.n;
    if (!direct) {
        double one = 0, two = 0;
        ComputeFisherExactP(a, b, c, d, one, two, f.fallbackFault);
        if (f.fallbackFault == 0) {
            f.P1 = one;
            f.P1doubled = std::min(2 * one, 1.0);
            f.P2 = two;
        }
        return f;
    }
    f.direct = true;
    const size_t m = size_t(f.r1) + 1;
    std::vector<double> P(m), Low(m), Up(m);
    // x is the reciprocal of the probability that the first cell is 0: 70 for 3 1 / 1 3, whose
    // five probabilities are 1, 16, 36, 16 and 1 over 70.
    P[0] = 1 / x;
    Low[0] = P[0];
    for (int32_t t = 1; t <= f.r1; ++t) {
        P[size_t(t)] = P[size_t(t - 1)] * (f.r1 - t + 1) / t * (f.c1 - t + 1) / (d - a + t);
        Low[size_t(t)] = Low[size_t(t - 1)] + P[size_t(t)];
    }
    Up[size_t(f.r1)] = P[size_t(f.r1)];
    for (int32_t t = f.r1 - 1; t >= 0; --t) Up[size_t(t)] = Up[size_t(t + 1)] + P[size_t(t)];
    Up[0] = 1;
    // The tolerance keeps equally probable tables in the opposite tail despite rounding.
    const double q = P[size_t(a)] * 1.0000000000001;
    double O = 0;
    if (double(a) > f.expected) {
        f.upper = true;
        f.P1 = Up[size_t(a)];
        // Probabilities rise to one peak and then fall, so the walk in from the far end can stop
        // at the first table more probable than the observed one.
        for (int32_t t = 0; t <= f.r1 && P[size_t(t)] <= q; ++t) O = Low[size_t(t)];
    } else {
        f.P1 = Low[size_t(a)];
        for (int32_t t = f.r1; t >= 0 && P[size_t(t)] <= q; --t) O = Up[size_t(t)];
    }
    f.P1doubled = std::min(2 * f.P1, 1.0);
    f.midP = f.P1 - P[size_t(a)] / 2;
    // When the observed table is the most probable, the opposite sum covers every table and the
    // total would pass 1.
    f.P2 = std::min(f.P1 + O, 1.0);
    f.midPdoubled = std::min(2 * f.midP, 1.0);
    return f;
}

}  // namespace korvane::analyses::tables
