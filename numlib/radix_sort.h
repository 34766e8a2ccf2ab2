// radix_sort.h: records in ascending order of a double, fast for long samples.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace korvane::numlib {

// An unsigned key in the order of the value: the sign bit flipped for a positive value, every
// bit for a negative one. -0 keys below +0, which compares equal to it: nothing lies between.
inline uint64_t AscendingKey(double v) {
    constexpr uint64_t sign = uint64_t{1} << 63;
    const uint64_t u = std::bit_cast<uint64_t>(v);
    return (u & sign) != 0 ? ~u : u | sign;
}

// Sorts v ascending by value(record) (no NaN among them). From a few thousand records on, a
// least-significant-digit radix sort of the keys, 11 bits a pass, the passes on which every key
// has the same digit left out: the comparison sort's branches on random values cost it several
// times the time at 1e5 values. Below that, a comparison sort; the order of equal values is
// not kept.
template <class T, class Value>
void SortAscendingBy(std::vector<T>& v, Value value) {
    const std::size_t n = v.size();
    if (n < 4096) {
        std::sort(v.begin(), v.end(), [&](const T& a, const T& b) { return value(a) < value(b); });
        return;
    }
    constexpr int kBits = 11, kDigits = (64 + kBits - 1) / kBits;
    constexpr uint64_t kMask = (uint64_t{1} << kBits) - 1;
    std::vector<std::array<uint32_t, std::size_t{1} << kBits>> counts(kDigits);
    for (auto& c : counts) c.fill(0);
    for (const T& x : v) {
        const uint64_t k = AscendingKey(value(x));
        for (int d = 0; d < kDigits; ++d) ++counts[std::size_t(d)][(k >> (d * kBits)) & kMask];
    }
    // Every pass writes each slot before the next reads it: the buffer needs no clearing.
    const std::unique_ptr<T[]> buffer(new T[n]);
    T* from = v.data();
    T* to = buffer.get();
    const uint64_t any = AscendingKey(value(v[0]));
    for (int d = 0; d < kDigits; ++d) {
        auto& c = counts[std::size_t(d)];
        if (c[(any >> (d * kBits)) & kMask] == n) continue;
        uint32_t start = 0;
        for (uint32_t& slot : c) {
            const uint32_t here = slot;
            slot = start;
            start += here;
        }
        for (std::size_t i = 0; i < n; ++i)
            to[c[(AscendingKey(value(from[i])) >> (d * kBits)) & kMask]++] = from[i];
        std::swap(from, to);
    }
    if (from != v.data()) std::copy(from, from + n, v.data());
}

}  // namespace korvane::numlib
