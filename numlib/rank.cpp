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
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "numlib/korvane.h"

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

// An unsigned key in the order of the values; -0 and +0 differ in it, but nothing lies
// between them, so they still meet as one tie group.
uint64_t OrderKey(double v) {
    constexpr uint64_t sign = uint64_t{1} << 63;
    const uint64_t u = std::bit_cast<uint64_t>(v);
    return (u & sign) != 0 ? ~u : u | sign;
}

// Ascending by value. From a few thousand values on, a radix sort of 11 bits a pass, the
// passes on which every key has the same digit left out: the comparison sort's branches on
// random values cost it several times the time at 1e5 values. The order within a tie group
// does not matter: its values share one rank.
void SortEntries(std::vector<Entry>& e) {
    const std::size_t n = e.size();
    if (n < 4096) {
        std::sort(e.begin(), e.end(),
                  [](const Entry& a, const Entry& b) { return a.value < b.value; });
        return;
    }
    constexpr int kBits = 11, kDigits = (64 + kBits - 1) / kBits;
    constexpr uint64_t kMask = (uint64_t{1} << kBits) - 1;
    std::vector<std::array<uint32_t, std::size_t{1} << kBits>> counts(kDigits);
    for (auto& c : counts) c.fill(0);
    for (const Entry& x : e) {
        const uint64_t k = OrderKey(x.value);
        for (int d = 0; d < kDigits; ++d) ++counts[d][(k >> (d * kBits)) & kMask];
    }
    // Every pass writes each slot before the next reads it: no need to clear the buffer.
    const std::unique_ptr<Entry[]> buffer(new Entry[n]);
    Entry* from = e.data();
    Entry* to = buffer.get();
    const uint64_t any = OrderKey(e[0].value);
    for (int d = 0; d < kDigits; ++d) {
        auto& c = counts[d];
        if (c[(any >> (d * kBits)) & kMask] == n) continue;
        uint32_t start = 0;
        for (uint32_t& v : c) {
            const uint32_t here = v;
            v = start;
            start += here;
        }
        for (std::size_t i = 0; i < n; ++i)
            to[c[(OrderKey(from[i].value) >> (d * kBits)) & kMask]++] = from[i];
        std::swap(from, to);
    }
    if (from != e.data()) std::copy(from, from + n, e.data());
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
