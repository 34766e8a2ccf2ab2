// rank.cpp: mid-ranks of a sample with a tie correction sum (RANK).
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: R(i) = the mid-rank of X(i) among X(1..N); TIESUM = the sum over tie groups of
//           size t of the correction term of the chosen kind: 1 (t^3 - t)/12, 2 t(t-1)/2,
//           3 t(t-1)(2t+5), 4 t(t-1)(t-2), 5 t(t-1)(t+1), any other kind nothing.
// Method:   the rank of a value is one plus the number of smaller values; a tie group of t
//           values shares the mid-rank below + (t+1)/2. The values are ordered once
//           (O(N log N)), which gives the same ranks as comparing every pair.
// Accuracy: exact (ranks are halves of integers; terms are integers or exact quotients).
// Special cases: N < 1 does nothing but clear TIESUM. A NaN equals nothing and is below
//           nothing, so it ranks 1 and leaves the other ranks alone. Tie terms are formed in
//           64-bit integers, so groups of any size are counted without overflow.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "numlib/korvane.h"
#include "numlib/radix_sort.h"

namespace {

double TieTerm(int32_t kind, int64_t t) {
    switch (kind) {
        case 1:
            return static_cast<double>(t * t * t - t) / 12.0;
        case 2:
            return static_cast<double>(t * (t - 1) / 2);
        case 3:
            return static_cast<double>(t * (t - 1) * (2 * t + 5));
        case 4:
            return static_cast<double>(t * (t - 1) * (t - 2));
        case 5:
            return static_cast<double>(t * (t - 1) * (t + 1));
        default:
            return 0.0;
    }
}

struct Entry {
    double value;
    int32_t at;
};

// Ascending by value, a radix sort from a few thousand values on. The order within a tie group
// does not matter: its values share one rank; -0 and +0 differ in the sort's key, but nothing
// lies between them, so they still meet as one tie group.
void SortEntries(std::vector<Entry>& e) {
    korvane::numlib::SortAscendingBy(e, [](const Entry& x) { return x.value; });
}

}  // namespace

extern "C" void RANK(const double* x, double* r, const int32_t* n, const int32_t* tiekind,
                     double* tiesum) {
    *tiesum = 0.0;
    const int32_t count = *n;
    if (count < 1) return;
    std::vector<Entry> order;
    order.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        if (std::isnan(x[i]))
            r[i] = 1.0;
        else
            order.push_back({x[i], i});
    }
    SortEntries(order);
    double sum = 0.0;
    std::size_t start = 0;
    while (start < order.size()) {
        std::size_t end = start + 1;
        while (end < order.size() && order[end].value == order[start].value) ++end;
        const int64_t t = static_cast<int64_t>(end - start);
        const double below = static_cast<double>(start);
        // below + (t + 1)/2 exactly: halves are representable.
        const double midrank = below + static_cast<double>(t + 1) / 2.0;
        for (std::size_t k = start; k < end; ++k) r[order[k].at] = midrank;
        if (t > 1) sum += TieTerm(*tiekind, t);
        start = end;
    }
    *tiesum = sum;
}
