// graph_command_routines.h: binds the Graphics menu's graph commands to the menu table's names.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::graphics {

// "PlotSpread" and "PlotSurvivalCurves": each returns whether a graph is ready to send.
void RegisterGraphCommandRoutines();

}  // namespace korvane::graphics
