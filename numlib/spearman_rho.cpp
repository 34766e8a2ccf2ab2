// spearman_rho.cpp: upper-tail probability of Spearman's rank statistic (PRHO).
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: P(S >= IS), S = sum of squared rank differences of N pairs under independence.
// Method:   algorithm AS 89 (Best and Roberts, Appl. Statist. 24 (1975) 377-379): for N <= 10
//           every one of the N! permutations is visited and counted; above that the Edgeworth
//           series expansion in x = (6 (S - 1) / (N^3 - N) - 1) sqrt(N - 1).
// Accuracy: exact (a ratio of integer counts) for N <= 10. The Edgeworth series is an
//           approximation: max absolute error 1.9e-4 against the exact distribution at N = 12
//           (counted by dynamic programming in R 4.2), shrinking as N grows.
// Special cases: N <= 1 is fault 1 with result 1; IS < 0 gives 1; IS above the maximum
//           N (N^2 - 1) / 3 gives 0. S is always even, so an odd IS counts as IS + 1.
#include "numlib/spearman_rho.h"

#include <cmath>
#include <cstdint>

#include "numlib/korvane.h"

namespace korvane::numlib {
namespace {

constexpr int32_t kExactMax = 10;

double Normal(double x) { return ALNORM(&x); }

double Exact(int32_t n, int32_t js) {
    int32_t factorial = 1;
    for (int32_t i = 2; i <= n; ++i) factorial *= i;
    if (js == n * (n * n - 1) / 3) return 1.0 / factorial;  // only the reversal reaches it
    int32_t l[kExactMax];
    for (int32_t i = 0; i < n; ++i) l[i] = i + 1;
    int32_t count = 0;
    for (int32_t m = 0; m < factorial; ++m) {
        int32_t s = 0;
        for (int32_t i = 0; i < n; ++i) s += (i + 1 - l[i]) * (i + 1 - l[i]);
        if (s >= js) ++count;
        // next permutation in the AS 89 order: rotate the first n1 places left by one; when the
        // element that lands last equals n1 the cycle of that length is complete, so rotate
        // the shorter list next
        for (int32_t n1 = n; n1 >= 2; --n1) {
            const int32_t first = l[0];
            for (int32_t i = 0; i + 1 < n1; ++i) l[i] = l[i + 1];
            l[n1 - 1] = first;
            if (l[n1 - 1] != n1) break;
        }
    }
    return static_cast<double>(count) / factorial;
}

double Edgeworth(int32_t n, int32_t js) {
    const double b = 1.0 / n;
    const double x =
        (6.0 * (js - 1.0) * b / (1.0 / (b * b) - 1.0) - 1.0) * std::sqrt(1.0 / b - 1.0);
    const double y = x * x;
    const double u = x * b *
                     (0.2274 + b * (0.2531 + 0.1745 * b) +
                      y * (-0.0758 + b * (0.1033 + 0.3932 * b) -
                           y * b *
                               (0.0879 + 0.0151 * b -
                                y * (0.0072 - 0.0831 * b + y * b * (0.0131 - 0.00046 * y)))));
    // the upper normal tail directly, not 1 - Phi(x), which loses it for large x
    const double p = u / std::exp(y / 2.0) + Normal(-x);
    return p < 0.0 ? 0.0 : (p > 1.0 ? 1.0 : p);
}

}  // namespace

double SpearmanUpperTail(int32_t n, int32_t is) {
    if (is < 0) return 1.0;
    // in 64 bits: N (N^2 - 1) / 3 passes the 32-bit range from N = 1291
    const int64_t n64 = n;
    if (is > n64 * (n64 * n64 - 1) / 3) return 0.0;
    const int32_t js = is % 2 != 0 ? is + 1 : is;  // S is always even
    return n <= kExactMax ? Exact(n, js) : Edgeworth(n, js);
}

}  // namespace korvane::numlib

extern "C" double PRHO(const int32_t* n, const int32_t* is, int32_t* ifault) {
    *ifault = 1;
    if (*n <= 1) return 1.0;
    *ifault = 0;
    return korvane::numlib::SpearmanUpperTail(*n, *is);
}
