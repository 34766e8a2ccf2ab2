// graph_command_routines.cpp: the graph commands' menu routines.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/graph_command_routines.h"

#include "graphics/box_whisker_plot.h"
#include "graphics/control_chart.h"
#include "graphics/forest_command.h"
#include "graphics/histogram_plot.h"
#include "graphics/ladder_plot.h"
#include "graphics/normal_plot.h"
#include "graphics/population_pyramid.h"
#include "graphics/roc_plot.h"
#include "graphics/spread_plot.h"
#include "graphics/survival_plot.h"
#include "graphics/text_graph_report.h"
#include "graphics/xy_series_plots.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::graphics {

// Binds each graph command's name to a small function in the worksheet's menu table, so that the
// menu code can start a plot by name alone. The functions capture nothing and take what they need
// from the MenuCall: some read k as a yes or no, some pass on help, and the others ignore it. The
// result tells the menu handler whether a graph is waiting to be sent, so a plot that sends its
// own output has to answer false.
void RegisterGraphCommandRoutines() {
    using worksheet::MenuCall;
    worksheet::RegisterMenuRoutine(QStringLiteral("PlotSpread"),
                                   [](const MenuCall&) { return PlotSpread(); });
    worksheet::RegisterMenuRoutine(QStringLiteral("PlotSurvivalCurves"),
                                   [](const MenuCall&) { return PlotSurvivalCurves(); });
    worksheet::RegisterMenuRoutine(QStringLiteral("PlotControlChart"),
                                   [](const MenuCall&) { return PlotControlChart(); });
    // Any k other than 0 counts as true, so one routine serves two menu entries that differ only
    // in k.
    worksheet::RegisterMenuRoutine(QStringLiteral("PlotBoxAndWhisker"), [](const MenuCall& call) {
        return PlotBoxAndWhisker(call.k != 0);
    });
    worksheet::RegisterMenuRoutine(QStringLiteral("PlotNormalScores"),
                                   [](const MenuCall&) { return PlotNormalScores(); });
    worksheet::RegisterMenuRoutine(QStringLiteral("PlotHistogram"), [](const MenuCall& call) {
        PlotHistogram(call.k != 0);
        // The histograms have already been sent by now; true would tell the handler that another
        // graph is waiting.
        return false;
    });
    worksheet::RegisterMenuRoutine(QStringLiteral("PlotLadder"),
                                   [](const MenuCall&) { return PlotLadder(); });
    worksheet::RegisterMenuRoutine(QStringLiteral("PlotScatter"),
                                   [](const MenuCall& call) { return PlotScatter(call.k != 0); });
    worksheet::RegisterMenuRoutine(QStringLiteral("PlotErrorBars"),
                                   [](const MenuCall&) { return PlotErrorBars(); });
    worksheet::RegisterMenuRoutine(QStringLiteral("PlotForestFromWorksheet"),
                                   [](const MenuCall&) { return PlotForestFromWorksheet(); });
    // The name is a constant of the worksheet code, not a literal, so both sides keep the same
    // spelling.
    worksheet::RegisterMenuRoutine(worksheet::kSendTextGraphToReport, [](const MenuCall& call) {
        return SendTextGraphToReport(call.help);
    });
    worksheet::RegisterMenuRoutine(QStringLiteral("PlotPopulationPyramid"),
                                   [](const MenuCall&) { return PlotPopulationPyramid(); });
    worksheet::RegisterMenuRoutine(QStringLiteral("PlotRocCurves"), [](const MenuCall& call) {
        PlotRocCurves(call.help);
        // The graph and its report are sent inside the call, so nothing is left for the handler.
        return false;
    });
}

}  // namespace korvane::graphics
