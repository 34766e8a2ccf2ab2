// group_order.cpp: the order of groups taken by identifier.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/group_order.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "platform/runtime/missing_value.h"
#include "platform/runtime/vb_conversions.h"

namespace korvane::worksheet {

using platform::runtime::MissingValue;

// Index 0 is a placeholder that stays 0, so an empty list of labels gives a single 0.
std::vector<int32_t> GroupOrderByValue(const std::vector<QString>& labels) {
    const size_t k = labels.empty() ? 0 : labels.size() - 1;
    std::vector<int32_t> order(k + 1, 0);
    std::iota(order.begin() + 1, order.end(), 1);
    std::vector<double> value(k + 1, 0.0);
    for (size_t g = 1; g <= k; ++g) {
        const std::optional<double> v = platform::runtime::CDbl(labels[g].trimmed());
        // One label that is not a number drops the numeric order for all groups; order still holds
        // 1..k here.
        if (!v) return order;
        value[g] = *v;
    }
    // Labels 10, 2, 5 give the order 2, 3, 1. The stable sort keeps equal values, such as "1" and
    // "1.0", as given.
    std::stable_sort(order.begin() + 1, order.end(),
                     [&](int32_t a, int32_t b) { return value[size_t(a)] < value[size_t(b)]; });
    return order;
}

void OrderCategoriesByValue(std::vector<QString>& labels, std::vector<int32_t>& counts,
                            std::vector<double>& codes) {
    const std::vector<int32_t> order = GroupOrderByValue(labels);
    const size_t k = order.size() - 1;
    // The inverse of order, from old code to new: for labels 10, 2, 5, rows coded 1 become 3, 2
    // becomes 1 and 3 becomes 2.
    std::vector<double> renumber(k + 1, 0.0);
    // Sorted into copies, because the loop still reads the old positions.
    std::vector<QString> sortedLabels(labels);
    std::vector<int32_t> sortedCounts(counts);
    bool moved = false;
    for (size_t at = 1; at <= k; ++at) {
        const size_t from = size_t(order[at]);
        moved = moved || from != at;
        renumber[from] = double(at);
        sortedLabels[at] = labels[from];
        if (from < counts.size() && at < sortedCounts.size()) sortedCounts[at] = counts[from];
    }
    if (!moved) return;
    labels = std::move(sortedLabels);
    counts = std::move(sortedCounts);
    for (size_t r = 1; r < codes.size(); ++r) {
        double& c = codes[r];
        // Codes outside 1..k are left as they are, which also keeps the index into renumber in
        // range.
        if (c != MissingValue && c >= 1 && c <= double(k)) c = renumber[size_t(c)];
    }
}

}  // namespace korvane::worksheet
