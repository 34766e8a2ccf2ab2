// column_summaries_window.h: the column summaries of every column of the analysis data the
// selection step filled.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::analyses::describe {

// Every column 0..DataLastColumn of the analysis data, over rows 1 to its record's N. The
// arrays are resized to DataLastColumn + 1 when shorter.
void SummariseColumn(std::vector<double>& means, std::vector<double>& correctedSS,
                     std::vector<double>& variances, std::vector<double>& sds,
                     std::vector<double>& ses, std::vector<int32_t>& counts);

}  // namespace korvane::analyses::describe
