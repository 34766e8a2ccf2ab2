// woolf_test_window.h: Woolf's test written into "woolf.rtf" (the counts calculator's Woolf
// screen calls it too), and the worksheet command.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "analyses/tables/woolf_test_computation.h"

namespace korvane::analyses::tables {

// The caller loads "woolf.rtf" first and calls CloseReportText after; it sends the fragment
// only when status is not -1. show not 0 writes the per-table calculations; z is the normal
// quantile of the confidence level, which is only displayed. A table with an empty row shows
// the invalid-input message, an undefined figure "Error in calculation, report invalid.";
// both leave status -1.
void ReportWoolfTest(const TableSeries2x2& T, int32_t show, double z, double confidence,
                     int32_t& status);

// Analysis > Chi-Square Tests > Woolf > Worksheet Data: four columns of subgroup sizes and
// outcome counts of the experimental and control groups.
void RunWoolfTestFromWorksheet(int32_t helpContext);

}  // namespace korvane::analyses::tables
