// frequency_analysis_computation.cpp: frequency tables.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/frequency_analysis_computation.h"

#include <optional>
#include <utility>

#include "platform/runtime/vb_conversions.h"
#include "worksheet/analysis_data.h"

namespace korvane::analyses::describe {

namespace {

// A label with its numeric reading, parsed once: the sort compares each pair many times.
struct SortKey {
    bool numeric = false;
    double value = 0;
};

SortKey KeyOf(const QString& label) {
    const std::optional<double> v =
        platform::runtime::IsNumeric(label) ? platform::runtime::CDbl(label) : std::nullopt;
    return v ? SortKey{true, *v} : SortKey{};
}

bool After(const QString& a, const SortKey& ka, const QString& b, const SortKey& kb) {
    if (ka.numeric && kb.numeric) return ka.value > kb.value;
    return QString::compare(a, b, Qt::CaseInsensitive) > 0;
}

}  // namespace

bool FrequencyLabelAfter(const QString& a, const QString& b) {
    return After(a, KeyOf(a), b, KeyOf(b));
}

void SortFrequencyRows(std::vector<FrequencyRow>& rows) {
    std::vector<SortKey> keys;
    keys.reserve(rows.size());
    for (const FrequencyRow& row : rows) keys.push_back(KeyOf(row.label));
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t b = 0; b + 1 < rows.size(); ++b)
            if (After(rows[b].label, keys[b], rows[b + 1].label, keys[b + 1])) {
                std::swap(rows[b], rows[b + 1]);
                std::swap(keys[b], keys[b + 1]);
                swapped = true;
            }
    }
}

FrequencyTable ComputeFrequencyTable(const worksheet::ColumnRecord& record) {
    FrequencyTable table;
    table.title = record.Title;
    table.n = record.N;
    for (int32_t k = 1; k <= record.CategoryCount; ++k) {
        FrequencyRow row;
        if (size_t(k) < record.CategoryLabels.size()) row.label = record.CategoryLabels[size_t(k)];
        if (size_t(k) < record.CategoryCounts.size()) row.count = record.CategoryCounts[size_t(k)];
        row.missing = row.label.compare(kMissingCategoryLabel, Qt::CaseInsensitive) == 0;
        // The percentages are of the values listed: a grouped selection keeps empty cells in
        // N without listing them, and they must not count against the listed values.
        if (!row.missing) table.validTotal += row.count;
        table.rows.push_back(row);
    }
    SortFrequencyRows(table.rows);
    int32_t cumulative = 0;
    for (FrequencyRow& row : table.rows) {
        if (row.missing) continue;
        cumulative += row.count;
        row.cumulative = cumulative;
        row.percent = row.count * 100.0 / table.validTotal;
        row.cumulativePercent = cumulative * 100.0 / table.validTotal;
    }
    return table;
}

}  // namespace korvane::analyses::describe
