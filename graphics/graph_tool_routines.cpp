// graph_tool_routines.cpp: the graph tools' menu routines.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/graph_tool_routines.h"

#include "graphics/chart_maker_window.h"
#include "graphics/function_plotter_window.h"
#include "launch/calculator_launchers.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::graphics {

// Binds two menu names to their launchers and hands each command's help context on. The plotter
// window is registered first, so it is known before the menu can ask for it.
void RegisterGraphToolRoutines() {
    RegisterFunctionPlotterWindow();
    worksheet::RegisterMenuRoutine(QStringLiteral("LaunchPlotFunction"),
                                   [](const worksheet::MenuCall& call) {
                                       launch::LaunchPlotFunction(call.help);
                                       return false;
                                   });
    // The chart maker is launched directly from this namespace, so unlike the plotter it needs no
    // window registration here.
    worksheet::RegisterMenuRoutine(QStringLiteral("LaunchChartMaker"),
                                   [](const worksheet::MenuCall& call) {
                                       LaunchChartMaker(call.help);
                                       return false;
                                   });
}

}  // namespace korvane::graphics
