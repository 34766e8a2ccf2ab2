// xy_series_plots.h: the Graphics menu's scatter and error bar plots: up to ten XY series read
// column by column (or split by an identifier), one marker and pen style each, with a legend
// when there are several.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvane::graphics {

// The series count typed at the prompt: a whole number from 1 to 10; none for a cancel, a
// count outside that range or a text that is no number.
std::optional<int32_t> ParseSeriesCount(const QString& answer);

// Rows of an error bar series kept in place: a row is drawn only when all four values are
// there. Returns the indices (from 0) of those rows in row order.
std::vector<int32_t> CompleteErrorBarRows(const std::vector<double>& y,
                                          const std::vector<double>& x,
                                          const std::vector<double>& upper,
                                          const std::vector<double>& lower);

// textMode false: the picture; true: the text canvas. True when drawn.
bool PlotScatter(bool textMode);
// True when the picture was drawn.
bool PlotErrorBars();

}  // namespace korvane::graphics
