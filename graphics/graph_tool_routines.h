// graph_tool_routines.h: binds the graph tools' menu routines (function plotter, chart maker)
// and registers the function plotter window with the calculator launchers.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::graphics {

// "LaunchPlotFunction" and "LaunchChartMaker". The report window's "&Export Graphic..."
// reaches the image export through ShowImageExport (image_export_window.h).
void RegisterGraphToolRoutines();

}  // namespace korvane::graphics
