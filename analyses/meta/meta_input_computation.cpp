// meta_input_computation.cpp: stratum table and study labels of the 2 x 2 meta-analyses.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/meta_input_computation.h"

namespace korvane::analyses::meta {

// Turns the raw input of a stratified 2 x 2 analysis into labels and a table: label cells are
// matched to the strata by their count, and four equally long count columns become one a, b, c, d
// row per stratum.
QString DefaultStratumLabel(int32_t i) { return QStringLiteral("stratum %1").arg(i + 1); }

std::vector<QString> StratumLabelsFromCells(const std::vector<QString>& cells, int32_t k) {
    std::vector<QString> labels;
    for (int32_t i = 0; i < k; ++i) labels.push_back(DefaultStratumLabel(i));
    int32_t n = int32_t(cells.size());
    while (n > 0 && cells[size_t(n) - 1].isEmpty()) --n;
    // With k = 3, the cells "Study", "A", "B", "C" and two blanks shrink to n = 4, so skip is 1
    // and "A" labels stratum 1.
    if (n != k && n != k + 1) return labels;
    const int32_t skip = n - k;
    for (int32_t i = 0; i < k; ++i) {
        const QString text = cells[size_t(i + skip)].trimmed();
        if (!text.isEmpty()) labels[size_t(i)] = text.left(kMaxStratumLabelLength);
    }
    return labels;
}

bool BuildStratumTable(const std::vector<double>& nT, const std::vector<double>& eT,
                       const std::vector<double>& nC, const std::vector<double>& eC,
                       numeric::MetaStratumTable& table) {
    table.clear();
    const size_t k = nT.size();
    if (eT.size() != k || nC.size() != k || eC.size() != k) return false;
    for (size_t i = 0; i < k; ++i) {
        // Written as a negated test so that a NaN, which fails every comparison, is refused too.
        if (!(eT[i] >= 0 && nT[i] >= 0 && nT[i] >= eT[i])) return false;
        if (!(eC[i] >= 0 && nC[i] >= 0 && nC[i] >= eC[i])) return false;
        table.push_back({eT[i], eC[i], nT[i] - eT[i], nC[i] - eC[i]});
    }
    return true;
}

}  // namespace korvane::analyses::meta
