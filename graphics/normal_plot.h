// normal_plot.h: the Graphics menu's normal plot: a column's values against their normal scores.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::graphics {

// Asks the score method, one column and the title; true when the graph was drawn and closed.
bool PlotNormalScores();

}  // namespace korvane::graphics
