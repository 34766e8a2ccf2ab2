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
    // A key gives its value back, but for the two zeros, which share one key: they come back
    // in their own order from this list.
    std::vector<double> zeros;
    std::unique_ptr<uint64_t[]> a(new uint64_t[n]), b(new uint64_t[n]);
    const uint64_t flip = descending ? ~uint64_t(0) : 0;
    d::DigitCounts counts = d::NoDigitCounts();
    for (size_t i = 0; i < n; ++i) {
        if (values[i] == 0) zeros.push_back(values[i]);
        a[i] = d::OrderedKey(values[i]) ^ flip;
        d::CountDigits(counts, a[i]);
    }
    const uint64_t* sorted =
        d::RadixPasses(a.get(), b.get(), n, counts, [](uint64_t k) { return k; });
    size_t zero = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint64_t k = sorted[i] ^ flip;
        if (k == d::kSignBit)
            values[i] = zeros[zero++];
        else
            values[i] = std::bit_cast<double>((k & d::kSignBit) != 0 ? k & ~d::kSignBit : ~k);
    }
}

}  // namespace korvane::worksheet::tools
