// graph_command_routines.cpp: the graph commands' menu routines.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/graph_command_routines.h"

#include "graphics/control_chart.h"
#include "graphics/spread_plot.h"
#include "graphics/survival_plot.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::graphics {

void RegisterGraphCommandRoutines() {
    using worksheet::MenuCall;
    worksheet::RegisterMenuRoutine(QStringLiteral("PlotSpread"),
                                   [](const MenuCall&) { return PlotSpread(); });
    worksheet::RegisterMenuRoutine(QStringLiteral("PlotSurvivalCurves"),
                                   [](const MenuCall&) { return PlotSurvivalCurves(); });
    worksheet::RegisterMenuRoutine(QStringLiteral("PlotControlChart"),
                                   [](const MenuCall&) { return PlotControlChart(); });
}

}  // namespace korvane::graphics
