// missing_data_computation.cpp: closing the gaps of columns, by cell or by complete row.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/missing_data_computation.h"

#include <algorithm>

namespace korvane::worksheet::tools {

// Two separate transformations of text columns, neither touching its input. ClearMissingCells
// removes empty cells, either column by column or by complete row. DistinctEntries and CodeEntries
// work as a pair: the first lists the entries, a caller supplies a code for each position in that
// list, and the second looks each cell up in the list to put its code in place. Both rely on
// Uncoded and IndexOf, so what counts as the same entry is the same in both.
std::vector<std::vector<QString>> ClearMissingCells(const std::vector<std::vector<QString>>& cells,
                                                    bool wholeRows) {
    std::vector<std::vector<QString>> out(cells.size());
    if (!wholeRows) {
        for (size_t i = 0; i < cells.size(); ++i)
            for (const QString& t : cells[i])
                if (!t.isEmpty()) out[i].push_back(t);
        return out;
    }
    size_t rows = 0;
    for (const auto& c : cells) rows = std::max(rows, c.size());
    for (size_t j = 0; j < rows; ++j) {
        // The length test must come before c[j]. For columns {a, empty, c} and {1, 2} only row 0
        // passes, giving {a} and {1}; by cell the result would be {a, c} and {1, 2}.
        const bool complete = std::all_of(cells.begin(), cells.end(), [j](const auto& c) {
            return j < c.size() && !c[j].isEmpty();
        });
        if (!complete) continue;
        for (size_t i = 0; i < cells.size(); ++i) out[i].push_back(cells[i][j]);
    }
    return out;
}

namespace {

bool Uncoded(const QString& t) { return t.isEmpty() || t == QStringLiteral("*"); }

qsizetype IndexOf(const std::vector<QString>& list, const QString& t) {
    for (size_t v = 0; v < list.size(); ++v)
        if (list[v].compare(t, Qt::CaseInsensitive) == 0) return qsizetype(v);
    return -1;
}

}  // namespace

std::vector<QString> DistinctEntries(const std::vector<QString>& cells, size_t from) {
    std::vector<QString> out;
    // The first spelling met is the one kept: Yes, no, YES, * gives Yes, no.
    for (size_t w = from; w < cells.size(); ++w)
        if (!Uncoded(cells[w]) && IndexOf(out, cells[w]) < 0) out.push_back(cells[w]);
    return out;
}

std::vector<QString> CodeEntries(const std::vector<QString>& cells, size_t from,
                                 const std::vector<QString>& distinct,
                                 const std::vector<QString>& codes) {
    std::vector<QString> out = cells;
    for (size_t w = from; w < out.size(); ++w) {
        if (Uncoded(out[w])) continue;
        const qsizetype v = IndexOf(distinct, out[w]);
        // An entry missing from distinct, or one without a code at its position, keeps its text.
        if (v >= 0 && size_t(v) < codes.size()) out[w] = codes[size_t(v)];
    }
    return out;
}

}  // namespace korvane::worksheet::tools
