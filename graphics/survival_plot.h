// survival_plot.h: the Graphics menu's survival plot: step curves of survival proportions that
// stand in worksheet columns, group by group, with event markers, censorship tics, confidence
// bars and a left legend of the series titles.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::graphics {

// Asks for the group count, each group's times, indicators, survival proportions and
// (optionally) confidence limits, the titles and the options; true when the graph was drawn
// and closed, false on any cancel, a count below 1 or a graph that could not be opened.
bool PlotSurvivalCurves();

}  // namespace korvane::graphics
