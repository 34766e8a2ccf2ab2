// roc_plot.h: the ROC command: receiver operating characteristic curves of one to nine series
// (feature-present and feature-absent columns) in one graph, with an optimum cut-off per series
// under a weighted sensitivity plus specificity criterion that the user may move in the cut-off
// calculator; the command sends its graph itself and then the report of areas and cut-offs.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "graphics/roc_statistics.h"

namespace korvane::graphics {

// One series as the report receives it. Without a rule the cut-off fields print "*".
struct RocReportSeries {
    QString label;  // plain text; escaped when filled
    SortedRocSeries data;
    bool hasRule = false;
    double cutoff = 0;
    RocCounts counts;
    double trapezoidArea = 0;
};

// Fills "roc.rtf" with one block per series and closes the fragment; false when the template
// could not be loaded (its message has been shown).
bool FillRocReport(const std::vector<RocReportSeries>& series, double confidence, double z);

// Runs the whole command; nothing is left to send when it returns.
void PlotRocCurves(int32_t helpContext);

}  // namespace korvane::graphics
