// sample_data_window.h: what the nonparametric front ends share: the selected columns'
// values, complete pairs, escaped titles and the progress window as a callback.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "analyses/nonparametric/rank_interval_computation.h"

namespace korvane::analyses::nonparametric {

// Rows 1..N of the selected column, MissingValue cells left out.
std::vector<double> ColumnValues(int32_t column);
// The rows of columns 0 and 1 where neither cell is MissingValue, in row order.
void CompletePairs(std::vector<double>& x, std::vector<double>& y);
// The selection of the rank correlations: two columns of equal length, or two groups.
bool SelectCorrelationPair(bool byGroups);
// The column's title as report text.
QString ColumnTitle(int32_t column);
// The number of selected columns (DataLastColumn + 1).
int32_t SelectedColumns();
// The progress window's bar and Cancel button; true once the user cancelled (the window is
// then closed).
ProgressCallback ShellProgress();
// Whole counts as plain number text.
QString CountText(double count);

}  // namespace korvane::analyses::nonparametric
