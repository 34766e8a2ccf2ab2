// ladder_plot.h: the Graphics menu's ladder plot: paired values of each row on two rungs,
// joined by a line.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::graphics {

// Asks two columns (or two groups) and the options; true when the graph was drawn and closed.
bool PlotLadder();

}  // namespace korvane::graphics
