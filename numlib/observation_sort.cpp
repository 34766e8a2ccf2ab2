// observation_sort.cpp: sorting the observations of a data matrix by key variables (MXSRT).
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: the permutation that orders the columns (observations) of an NVAR x NOBS matrix
//           lexicographically by the key rows, most significant first, and the sizes of the
//           groups of observations with equal keys; the matrix is left as it was found.
// Method:   the key rows are permuted to the top, the columns sorted by Singleton's quicksort
//           (R. C. Singleton, "Algorithm 347", Comm. ACM 12 (1969) 185-187: median of three at
//           a drifting fraction of the segment, the larger part stacked, straight insertion for
//           short segments) moving whole columns, then rows and columns are put back through
//           inverse permutations obtained by sorting (IQSORT, DQSORTPERM).
// Accuracy: exact (comparisons and moves only).
// Special cases: IFAULT 1 LDA < 1; 2 NVAR < 1 or LDA < NVAR; 3 NOBS < 1; 7 NKEY < 1 (the later
//           check wins); nothing is touched then. A non-zero IFAULT on entry returns at once.
//           KEYS are not verified.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "numlib/korvane.h"
#include "numlib/sort.h"

namespace {

// Compares x(ix+1 .. ix+n) with y(iy+1 .. iy+n): 0 when equal, else -1 or 1 by the first
// element that differs.
int Mxsrt3(int32_t n, const double* x, std::ptrdiff_t ix, const double* y, std::ptrdiff_t iy) {
    for (int32_t k = 0; k < n; ++k) {
        if (x[ix + k] < y[iy + k]) return -1;
        if (x[ix + k] > y[iy + k]) return 1;
    }
    return 0;
}

// Copies n elements of x to y with BLAS-style strides.
void Vyeqx(int32_t n, const double* x, int32_t incx, double* y, int32_t incy) {
    if (n < 1) return;
    std::ptrdiff_t ix = incx >= 0 ? 0 : -static_cast<std::ptrdiff_t>(n - 1) * incx;
    std::ptrdiff_t iy = incy >= 0 ? 0 : -static_cast<std::ptrdiff_t>(n - 1) * incy;
    for (int32_t i = 0; i < n; ++i, ix += incx, iy += incy) y[iy] = x[ix];
}

// y(i) = x(iperm(i)), i = 1..n (y may be x), in place by following the cycles of iperm and
// marking visited entries by their sign.
void Vprmuf(int32_t n, const double* x, int32_t* iperm, double* y, int32_t* ifault) {
    if (x != y) Vyeqx(n, x, 1, y, 1);
    if (n == 1) return;
    for (int32_t i = 0; i < n; ++i) {
        if (iperm[i] < 1 || iperm[i] > n) {
            *ifault = 4;
            return;
        }
    }
    for (int32_t start = 1; start <= n; ++start) {
        if (iperm[start - 1] < 0) continue;
        const double first = y[start - 1];
        int32_t j = start;
        for (;;) {
            const int32_t k = iperm[j - 1];
            iperm[j - 1] = -k;
            if (k == start) {
                y[j - 1] = first;
                break;
            }
            y[j - 1] = y[k - 1];
            j = k;
        }
    }
    for (int32_t i = 0; i < n; ++i) iperm[i] = -iperm[i];
}

// Permutes the rows (ipath 1: aper(i, j) = a(iperm(i), j)) or the columns (ipath 2: aper(i, j)
// = a(i, iperm(j))) of an nra x nca matrix; aper may be a.
void Pmurc(int32_t nra, int32_t nca, const double* a, int32_t lda, int32_t* iperm, int32_t ipath,
           double* aper, int32_t ldaper, double* work, int32_t* ifault) {
    if (nra < 1) *ifault = 1;
    if (nca < 1) *ifault = 2;
    if (lda < 1) *ifault = 3;
    if (lda < nra) *ifault = 4;
    if (ldaper < 1) *ifault = 5;
    if (ldaper < nra) *ifault = 6;
    if (ipath != 1 && ipath != 2) *ifault = 7;
    if (*ifault != 0) return;
    if (ipath == 1) {
        for (int32_t j = 0; j < nca; ++j)
            Vprmuf(nra, a + static_cast<std::ptrdiff_t>(j) * lda, iperm,
                   aper + static_cast<std::ptrdiff_t>(j) * ldaper, ifault);
        return;
    }
    for (int32_t i = 0; i < nra; ++i) {
        Vyeqx(nca, a + i, lda, work, 1);
        Vprmuf(nca, work, iperm, work, ifault);
        Vyeqx(nca, work, 1, aper + i, ldaper);
    }
}

// Sorts columns 1..nobs of a by rows 1..nkey, carrying iperm; t is a column of work space and
// the segment stack lives in stack_upper / stack_lower (depth entries each).
void Mxsrt2(int32_t nvar, int32_t nobs, double* a, int32_t lda, int32_t nkey, int32_t* iperm,
            double* t, int32_t* stack_upper, int32_t* stack_lower, int32_t depth) {
    auto col = [&](int32_t j) { return a + static_cast<std::ptrdiff_t>(j - 1) * lda; };
    auto cmp = [&](int32_t j1, int32_t j2) { return Mxsrt3(nkey, col(j1), 0, col(j2), 0); };
    auto cmp_t = [&](int32_t j) { return Mxsrt3(nkey, col(j), 0, t, 0); };
    auto exchange = [&](int32_t j1, int32_t j2) {
        double* c1 = col(j1);
        double* c2 = col(j2);
        for (int32_t k = 0; k < nvar; ++k) {
            const double v = c1[k];
            c1[k] = c2[k];
            c2[k] = v;
        }
        const int32_t p = iperm[j1 - 1];
        iperm[j1 - 1] = iperm[j2 - 1];
        iperm[j2 - 1] = p;
    };
    auto load_t = [&](int32_t j) { Vyeqx(nvar, col(j), 1, t, 1); };

    double r = 0.4140625;
    int32_t top = 0;
    int32_t i = 1;
    int32_t j = nobs;
    bool first_partition = true;
    for (;;) {
        const bool long_segment = j - i >= 11;
        // A full stack cannot occur (the larger part is stacked, so floor(log2 m) + 1 entries
        // suffice); should it, the segment is finished by insertion rather than overrun IWK.
        if (i < j && (long_segment || i == 1) && top < depth) {
            if (long_segment && !first_partition) {
                // Drift the pivot fraction so that no fixed input pattern defeats it; the bound
                // is the single-precision value of 0.5898437.
                r = r > 0.5898436903953552 ? r - 0.21875 : r + 0.0390625;
            }
            first_partition = false;
            const int32_t ij = i + static_cast<int32_t>((j - i) * r);
            load_t(ij);
            if (cmp_t(i) > 0) {
                exchange(i, ij);
                load_t(ij);
            }
            if (cmp_t(j) < 0) {
                exchange(ij, j);
                load_t(ij);
                if (cmp_t(i) > 0) {
                    exchange(i, ij);
                    load_t(ij);
                }
            }
            int32_t l = j;
            int32_t k = i;
            for (;;) {
                // Column i <= T <= column j act as sentinels for both scans.
                do --l;
                while (cmp_t(l) > 0);
                do ++k;
                while (cmp_t(k) < 0);
                if (k > l) break;
                if (cmp(k, l) != 0) exchange(k, l);  // equal keys keep their order
            }
            if (l - i > j - k) {
                stack_lower[top] = i;
                stack_upper[top] = l;
                i = k;
            } else {
                stack_lower[top] = k;
                stack_upper[top] = j;
                j = l;
            }
            ++top;
            continue;
        }
        if (i < j) {
            // Straight insertion: move each column down past the greater ones before it.
            for (int32_t s = i; s < j; ++s) {
                if (cmp(s, s + 1) <= 0) continue;
                load_t(s + 1);
                const int32_t moving = iperm[s];
                int32_t q = s;
                while (q >= i && cmp_t(q) > 0) {
                    Vyeqx(nvar, col(q), 1, col(q + 1), 1);
                    iperm[q] = iperm[q - 1];
                    --q;
                }
                Vyeqx(nvar, t, 1, col(q + 1), 1);
                iperm[q] = moving;
            }
        }
        if (top == 0) break;
        --top;
        i = stack_lower[top];
        j = stack_upper[top];
    }

    // Mark the groups by sign: equal neighbours share a sign, a change of key flips it.
    for (int32_t s = nobs - 1; s >= 1; --s) {
        const bool same = cmp(s, s + 1) == 0;
        const bool next_positive = iperm[s] > 0;
        const int32_t magnitude = iperm[s - 1] < 0 ? -iperm[s - 1] : iperm[s - 1];
        iperm[s - 1] = (same == next_positive) ? magnitude : -magnitude;
    }
}

}  // namespace

extern "C" void MXSRT(const int32_t* nvar_in, const int32_t* nobs_in, double* a,
                      const int32_t* lda_in, const int32_t* nkey_in, const int32_t* keys,
                      int32_t* iperm, int32_t* ngroup, int32_t* ni, double* wk, int32_t* iwk,
                      int32_t* ifault) {
    if (*ifault != 0) return;
    const int32_t nvar = *nvar_in;
    const int32_t nobs = *nobs_in;
    const int32_t lda = *lda_in;
    const int32_t nkey = *nkey_in;
    int32_t code = 0;
    if (lda < 1) {
        code = 1;
    } else if (nvar < 1 || lda < nvar) {
        code = 2;
    }
    if (nobs < 1) code = 3;
    if (nkey < 1) code = 7;
    if (code != 0) {
        *ifault = code;
        return;
    }
    const int32_t m = nvar > nobs ? nvar : nobs;
    const int32_t depth =
        static_cast<int32_t>(std::log(static_cast<double>(m)) * 1.4427000284194946 + 1);

    for (int32_t s = 0; s < nobs; ++s) iperm[s] = s + 1;

    // Row order: the keys in key order, then the other rows ascending.
    for (int32_t v = 0; v < nvar; ++v) iwk[v] = v + 1;
    for (int32_t k = 0; k < nkey; ++k) iwk[keys[k] - 1] = -(k + 1);
    korvane::numlib::IQSORT(&nvar, iwk, iwk);
    for (int32_t lo = 0, hi = nkey - 1; lo < hi; ++lo, --hi) {
        const int32_t v = iwk[lo];
        iwk[lo] = iwk[hi];
        iwk[hi] = v;
    }
    for (int32_t k = 0; k < nkey; ++k) iwk[k] = keys[-iwk[k] - 1];
    int32_t fault = 0;
    Pmurc(nvar, nobs, a, lda, iwk, 1, a, lda, wk, &fault);

    Mxsrt2(nvar, nobs, a, lda, nkey, iperm, wk, iwk + m, iwk + m + depth, depth);

    // Put the rows back: the inverse of the row order, found by sorting it with the identity.
    for (int32_t v = 0; v < nvar; ++v) {
        wk[v] = iwk[v];
        iwk[v] = v + 1;
    }
    korvane::numlib::DQSORTPERM(&nvar, wk, wk, iwk);
    Pmurc(nvar, nobs, a, lda, iwk, 1, a, lda, wk, &fault);

    // Groups: the runs of one sign.
    int32_t groups = 0;
    for (int32_t s = 0; s < nobs;) {
        const bool positive = iperm[s] > 0;
        int32_t run = 0;
        while (s < nobs && (iperm[s] > 0) == positive) {
            if (iperm[s] < 0) iperm[s] = -iperm[s];
            ++run;
            ++s;
        }
        ni[groups++] = run;
    }
    *ngroup = groups;

    // Put the columns back through the inverse of the sorting permutation.
    for (int32_t s = 0; s < nobs; ++s) {
        wk[s] = iperm[s];
        iwk[s] = s + 1;
    }
    korvane::numlib::DQSORTPERM(&nobs, wk, wk, iwk);
    Pmurc(nvar, nobs, a, lda, iwk, 2, a, lda, wk, &fault);
}
