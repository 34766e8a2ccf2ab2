// univariate_summary_report.h: the descriptive table of the univariate summary, filled into the
// loaded template "describe.rtf" (one column per variable, one row per chosen result).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "analyses/describe/univariate_summary_computation.h"

namespace korvane::analyses::describe {

inline const QString kDescribeTemplate = QStringLiteral("describe.rtf");

// Writes report row `row` (0..20) for every summary, when the ticks want it.
void WriteDescriptiveRow(int row, const std::vector<Summary>& summaries,
                         const DescriptiveTicks& ticks, double level);

// The whole table into the loaded template: the header row of titles, the chosen rows, then
// the template closed (CloseReportText). The caller flushes the fragment to its report.
// weightTitle, for the weighted summary, adds the note that says which weights these are.
void WriteDescriptiveReport(const std::vector<Summary>& summaries, const DescriptiveTicks& ticks,
                            double level, const QString& weightTitle = QString());
// The note under a weighted summary: its weights are relative, rescaled to sum to the rows.
QString RelativeWeightsNote(const QString& weightTitle);

}  // namespace korvane::analyses::describe
