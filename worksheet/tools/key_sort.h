// key_sort.h: stable sorts by double keys in time linear in their number.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace korvane::worksheet::tools {

namespace key_sort_detail {

inline constexpr uint64_t kSignBit = uint64_t(1) << 63;
inline constexpr int kDigitBits = 11;
inline constexpr uint64_t kDigitMask = (uint64_t(1) << kDigitBits) - 1;
inline constexpr int kDigits = (64 + kDigitBits - 1) / kDigitBits;

// An unsigned key in the order of the doubles: the sign bit flipped for a positive number,
// every bit for a negative one, both zeros the same key.
inline uint64_t OrderedKey(double x) {
    if (x == 0) return kSignBit;  // -0.0 too
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    return (bits & kSignBit) != 0 ? ~bits : bits | kSignBit;
}

using DigitCounts = std::vector<std::array<uint32_t, size_t(1) << kDigitBits>>;

inline DigitCounts NoDigitCounts() {
    DigitCounts counts(kDigits);
    for (auto& c : counts) c.fill(0);
    return counts;
}

inline size_t DigitOf(uint64_t key, int digit) {
    return size_t((key >> (digit * kDigitBits)) & kDigitMask);
}

inline void CountDigits(DigitCounts& counts, uint64_t key) {
    for (int digit = 0; digit < kDigits; ++digit) ++counts[size_t(digit)][DigitOf(key, digit)];
}

// The digits on which the n keys counted differ (anyKey one of them), least significant first;
// their counts become the first position of each digit value.
inline std::vector<int> PassDigits(DigitCounts& counts, uint64_t anyKey, size_t n) {
    std::vector<int> digits;
    for (int digit = 0; digit < kDigits; ++digit) {
        auto& count = counts[size_t(digit)];
        if (count[DigitOf(anyKey, digit)] == n) continue;
        uint32_t start = 0;
        for (uint32_t& c : count) {
            const uint32_t here = c;
            c = start;
            start += here;
        }
        digits.push_back(digit);
    }
    return digits;
}

// Stable counting passes over the digits of keyOf(record), with counts the digits' counts over
// the n records. Returns the one of the two buffers that holds the result.
template <class Record, class KeyOf>
Record* RadixPasses(Record* from, Record* to, size_t n, DigitCounts& counts, KeyOf keyOf) {
    if (n == 0) return from;
    for (int digit : PassDigits(counts, keyOf(from[0]), n)) {
        auto& next = counts[size_t(digit)];
        for (size_t i = 0; i < n; ++i) to[next[DigitOf(keyOf(from[i]), digit)]++] = from[i];
        std::swap(from, to);
    }
    return from;
}

}  // namespace key_sort_detail

// The sorts below are least-significant-digit radix sorts of the keys' bit patterns, mapped
// to unsigned keys of the same order (complemented for a descending order), for fewer than
// 2^32 keys. Equal keys keep their order in either direction; -0.0 equals +0.0. A NaN is
// placed by its bit pattern, beyond the infinity of its sign.

// Puts items into the order of their keys (keys[i] is the key of items[i]).
template <class Item>
void StableSortByKey(std::span<const double> keys, std::vector<Item>& items, bool descending) {
    namespace d = key_sort_detail;
    struct Record {
        uint64_t key;
        Item item;
    };
    const size_t n = std::min(keys.size(), items.size());
    if (n < 2) return;
    // Left uninitialised: every pass writes each record once.
    std::unique_ptr<Record[]> a(new Record[n]), b(new Record[n]);
    const uint64_t flip = descending ? ~uint64_t(0) : 0;
    d::DigitCounts counts = d::NoDigitCounts();
    for (size_t i = 0; i < n; ++i) {
        a[i] = Record{d::OrderedKey(keys[i]) ^ flip, items[i]};
        d::CountDigits(counts, a[i].key);
    }
    const Record* sorted =
        d::RadixPasses(a.get(), b.get(), n, counts, [](const Record& r) { return r.key; });
    for (size_t i = 0; i < n; ++i) items[i] = sorted[i].item;
}

// The positions 0 .. n-1 of keys in the order that StableSortByKey gives.
std::vector<uint32_t> StableKeyOrder(std::span<const double> keys, bool descending);

// Sorts the values by themselves: StableSortByKey with each value its own key (a -0.0 stays
// where its order among the zeros puts it), moving only the keys, the first pass reading the
// values and the last writing them.
void StableSortValues(std::vector<double>& values, bool descending);

}  // namespace korvane::worksheet::tools
