// univariate_summary_sheet_window.h: the last step of the univariate summary: its results pasted
// into a worksheet, one row per described column and one column per chosen result.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "analyses/describe/univariate_summary_window.h"

namespace korvane::analyses::describe {

// Asks "Save results to a worksheet?", lets the user choose the results and writes them from
// the first free column of the chosen sheet. A failed cell write is noted as the run's
// pending failure.
void OfferDescriptiveWorksheet(UnivariateRun& run);

// Writes the table's column for report row `row` (0..20) when the ticks want it: column is
// advanced by one, the header goes to row 1 and summary i's value to row i + 2. On return
// column is the last column written. False when a cell could not be written.
bool WriteDescriptiveColumns(int row, const std::vector<Summary>& summaries, int32_t& column,
                             const DescriptiveTicks& ticks, double level);

}  // namespace korvane::analyses::describe
