// column_summaries_window.h: the column summaries of every column of the analysis data the
// selection step filled, and the first column as the one-column analyses read it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane::analyses::describe {

// Every column 0..DataLastColumn of the analysis data, over rows 1 to its record's N. The
// arrays are resized to DataLastColumn + 1 when shorter.
void SummariseColumn(std::vector<double>& means, std::vector<double>& correctedSS,
                     std::vector<double>& variances, std::vector<double>& sds,
                     std::vector<double>& ses, std::vector<int32_t>& counts);

// OK and Help buttons with the exclamation icon: the style of a refused selection's message.
constexpr int32_t kCheckMessageStyle = 16432;

// Column 0 of the analysis data and its row count.
const std::vector<double>& FirstColumn();
int32_t FirstColumnRows();
// Column k's title, escaped for a template field.
QString ColumnTitle(std::size_t k);

}  // namespace korvane::analyses::describe
