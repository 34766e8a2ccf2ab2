// key_sort.cpp: the order of a stable sort of double keys, and the sort of values by
// themselves.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/key_sort.h"

#include <numeric>

namespace korvane::worksheet::tools {

namespace d = key_sort_detail;

std::vector<uint32_t> StableKeyOrder(std::span<const double> keys, bool descending) {
    std::vector<uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    StableSortByKey(keys, order, descending);
    return order;
}

void StableSortValues(std::vector<double>& values, bool descending) {
    const size_t n = values.size();
    if (n < 2) return;
    const uint64_t flip = descending ? ~uint64_t(0) : 0;
    auto keyOf = [flip](double v) { return d::OrderedKey(v) ^ flip; };
    // A key gives its value back, but for the two zeros, which share one key: they come back
    // in their own order from this list.
    std::vector<double> zeros;
    d::DigitCounts counts = d::NoDigitCounts();
    for (double v : values) {
        if (v == 0) zeros.push_back(v);
        d::CountDigits(counts, keyOf(v));
    }
    const std::vector<int> digits = d::PassDigits(counts, keyOf(values[0]), n);
    if (digits.empty()) return;  // all equal
    std::unique_ptr<uint64_t[]> a(new uint64_t[n]), b(new uint64_t[n]);
    uint64_t* from = a.get();
    uint64_t* to = b.get();
    size_t pass = 0;
    if (digits.size() > 1) {
        auto& next = counts[size_t(digits[0])];
        for (double v : values) {
            const uint64_t k = keyOf(v);
            to[next[d::DigitOf(k, digits[0])]++] = k;
        }
        std::swap(from, to);
        pass = 1;
    } else {
        for (size_t i = 0; i < n; ++i) from[i] = keyOf(values[i]);
    }
    for (; pass + 1 < digits.size(); ++pass) {
        auto& next = counts[size_t(digits[pass])];
        for (size_t i = 0; i < n; ++i) to[next[d::DigitOf(from[i], digits[pass])]++] = from[i];
        std::swap(from, to);
    }
    auto& next = counts[size_t(digits.back())];
    size_t zero = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint64_t k = from[i] ^ flip;
        values[next[d::DigitOf(from[i], digits.back())]++] =
            k == d::kSignBit
                ? zeros[zero++]
                : std::bit_cast<double>((k & d::kSignBit) != 0 ? k & ~d::kSignBit : ~k);
    }
}

}  // namespace korvane::worksheet::tools
