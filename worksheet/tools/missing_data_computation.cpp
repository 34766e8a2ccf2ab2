// missing_data_computation.cpp: closing the gaps of columns, by cell or by complete row.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/missing_data_computation.h"

#include <algorithm>

namespace korvane::worksheet::tools {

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
        const bool complete = std::all_of(cells.begin(), cells.end(), [j](const auto& c) {
            return j < c.size() && !c[j].isEmpty();
        });
        if (!complete) continue;
        for (size_t i = 0; i < cells.size(); ++i) out[i].push_back(cells[i][j]);
    }
    return out;
}

}  // namespace korvane::worksheet::tools
