// standardisation_report.h: the report steps of the standardisations, one for the typed and the
// worksheet route of each, filling the template already loaded.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <vector>

#include "analyses/counts/counts_report.h"
#include "analyses/counts/standardisation_computation.h"
#include "graphics/forest_plot.h"

namespace korvane::analyses::counts {

// The reasons, below the invalid-input message, for sums that give no rate: no expected event
// in the indirect standardisation, no reference population in the direct one.
QString NoExpectedEventReason();
QString NoReferencePopulationReason();

// "stdmort.rtf"; the result has no fault.
void FillIndirectStandardisationReport(const IndirectResult& r, CountsReport& out);

// "dstdr.rtf"; labels are plain text (escaped here), empty on the typed route.
void FillDirectStandardisationReport(const DirectResult& r,
                                     const std::vector<DirectStratum>& strata,
                                     const std::vector<QString>& labels, double multiplier,
                                     CountsReport& out);

// "stdrr.rtf"; labels hold one plain text per stratum.
void FillStandardisedComparisonReport(const RateComparisonResult& r,
                                      const std::vector<RateComparisonStratum>& strata,
                                      const std::vector<QString>& labels, bool labelsGiven,
                                      double multiplier, CountsReport& out);
// The stratified rate ratio plot of the comparison: the strata, the crude and the standardised
// rows on a log axis.
graphics::ForestPlotArgs StandardisedComparisonPlot(const RateComparisonResult& r,
                                                    const std::vector<QString>& labels);

}  // namespace korvane::analyses::counts
