// missing_data_computation.h: columns copied without their missing cells, either each column
// closing its own gaps or only the rows complete in every column; and text entries coded as
// numbers.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <vector>

namespace korvane::worksheet::tools {

// cells[i][j] is row j of column i, the empty text for a missing cell. wholeRows: keep only
// the rows in which every column has a value (rows past a shorter column's end are missing
// in it); otherwise each column keeps its own values, moved up.
std::vector<std::vector<QString>> ClearMissingCells(const std::vector<std::vector<QString>>& cells,
                                                    bool wholeRows);

// The distinct entries of cells[from..], in order of first appearance, compared without
// regard to case; "*" and empty cells are none.
std::vector<QString> DistinctEntries(const std::vector<QString>& cells, size_t from);

// cells with each entry from `from` on replaced by the code of its distinct entry; "*" and
// empty cells stay. codes parallel distinct.
std::vector<QString> CodeEntries(const std::vector<QString>& cells, size_t from,
                                 const std::vector<QString>& distinct,
                                 const std::vector<QString>& codes);

}  // namespace korvane::worksheet::tools
