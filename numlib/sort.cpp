// sort.cpp: the library's quicksorts (IQSORT, DQSORTPERM), used by the exact r x c test and
// the observation sort.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: ascending order of 32-bit integers; ascending order of absolute values of doubles
//           with a permutation carried along.
// Method:   Singleton's quicksort (R. C. Singleton, "Algorithm 347: an efficient algorithm for
//           sorting with minimal storage", Comm. ACM 12 (1969) 185-187): median of three around
//           a pivot taken at a drifting fraction of the segment, the larger part pushed, short
//           segments finished by straight insertion against the sentinel on their left.
// Accuracy: exact (comparisons only).
// Special cases: N < 1 does nothing; equal keys are never exchanged while partitioning.
#include "numlib/sort.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace korvane::numlib {
namespace {

// A segment stack of 64 bounds N far beyond 2^21 (the larger part is pushed, so the depth
// never exceeds log2 N).
constexpr int kStackDepth = 64;

// Sorts v[1..n] (1-based view) ascending; `move(to, from)` and `swap(a, b)` keep any carried
// array in step with the keys.
template <typename Key, typename Swap, typename Shift>
void SingletonSort(Key* v, int32_t n, Swap swap, Shift shift) {
    if (n < 1) return;
    int32_t lower[kStackDepth];
    int32_t upper[kStackDepth];
    int top = 0;
    int32_t i = 1;
    int32_t j = n;
    double f = 0.4140625;
    for (;;) {
        if (i == j) {
            if (top == 0) return;
            --top;
            i = lower[top];
            j = upper[top];
        } else {
            // Partition i..j around the median of V(i), V(m), V(j).
            const int32_t m = i + static_cast<int32_t>(f * static_cast<double>(j - i));
            if (v[i] > v[m]) swap(i, m);
            if (v[j] < v[m]) {
                swap(m, j);
                if (v[i] > v[m]) swap(i, m);
            }
            const Key pivot = v[m];
            int32_t k = i;
            int32_t l = j;
            for (;;) {
                // V(i) <= pivot <= V(j) act as sentinels for both scans.
                do --l;
                while (v[l] > pivot);
                do ++k;
                while (v[k] < pivot);
                if (k > l) break;
                if (v[k] != v[l]) swap(k, l);
            }
            if (top >= kStackDepth) return;  // unreachable: depth is at most log2 N
            if (l - i > j - k) {
                lower[top] = i;
                upper[top] = l;
                i = k;
            } else {
                lower[top] = k;
                upper[top] = j;
                j = l;
            }
            ++top;
        }
        if (j - i >= 11) continue;
        // The drifting pivot fraction: 0.5898436903953552 is the single-precision 0.5898437.
        if (f > 0.5898436903953552)
            f -= 0.21875;
        else
            f += 0.0390625;
        if (i == 1) continue;  // no sentinel on the left of position 1: keep partitioning
        for (int32_t pos = i; pos < j; ++pos) {
            if (v[pos + 1] < v[pos]) {
                const Key key = v[pos + 1];
                int32_t q = pos;
                // V(i - 1) <= every key of the segment, so no lower-bound test is needed.
                shift(q + 1, 0, key);
                while (key < v[q]) {
                    shift(q + 1, q, v[q]);
                    --q;
                }
                shift(q + 1, -1, key);
            }
        }
        i = j;
    }
}

}  // namespace

void IQSORT(const int32_t* n, const int32_t* a, int32_t* b) {
    const int32_t count = *n;
    if (count < 1) return;
    for (int32_t k = 0; k < count; ++k) b[k] = a[k];
    int32_t* v = b - 1;  // 1-based view
    SingletonSort(
        v, count, [v](int32_t x, int32_t y) { std::swap(v[x], v[y]); },
        [v](int32_t to, int32_t from, int32_t key) {
            if (from > 0)
                v[to] = v[from];
            else if (from < 0)
                v[to] = key;
        });
}

void DQSORTPERM(const int32_t* n, const double* a, double* b, int32_t* p) {
    const int32_t count = *n;
    if (count < 1) return;
    for (int32_t k = 0; k < count; ++k) {
        if (a[k] < 0.0) p[k] = -p[k];
        b[k] = std::fabs(a[k]);
    }
    double* v = b - 1;
    int32_t* perm = p - 1;
    int32_t held = 0;  // permutation entry of the key taken out during an insertion
    SingletonSort(
        v, count,
        [v, perm](int32_t x, int32_t y) {
            std::swap(v[x], v[y]);
            std::swap(perm[x], perm[y]);
        },
        [v, perm, &held](int32_t to, int32_t from, double key) {
            if (from == 0) {
                held = perm[to];  // the key about to be shifted over
            } else if (from > 0) {
                v[to] = v[from];
                perm[to] = perm[from];
            } else {
                v[to] = key;
                perm[to] = held;
            }
        });
}

}  // namespace korvane::numlib
