// graph_command_routines.h: binds the Graphics menu's graph commands to the menu table's names.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::graphics {

// "PlotSpread", "PlotSurvivalCurves", "PlotBoxAndWhisker", "PlotNormalScores", "PlotLadder",
// "PlotScatter" and "PlotErrorBars": each returns whether a graph is ready to send.
// "PlotHistogram" sends its own graphs; "SendTextGraphToReport" sends the text canvas.
// "PlotPopulationPyramid" returns whether its graph is ready; "PlotRocCurves" sends its graph
// and report itself.
void RegisterGraphCommandRoutines();

}  // namespace korvane::graphics
