// survival_plots_window.h: the five Kaplan-Meier graphs (survival, cumulative hazard, log
// cumulative hazard, lognormal survival, hazard rate), one step curve per group, each put at
// the end of a report.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <vector>

#include "analyses/survival/kaplan_meier_computation.h"

class QWidget;

namespace korvane::analyses::survival {

// tables[g - 1] is group g; labels[g - 1] its legend text. Each graph is inserted at the end
// of report; a graph whose metafile cannot be opened ends the plotting.
void DrawSurvivalPlots(const std::vector<ProductLimitTable>& tables,
                       const std::vector<QString>& labels, bool ticks, bool markers,
                       QWidget* report);

}  // namespace korvane::analyses::survival
