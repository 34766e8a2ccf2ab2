// standardisation_window.h: the rates analyses on worksheet columns: indirect standardisation
// with the SMR, direct standardisation, and the standardised comparison of two rates.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::analyses::counts {

void RunIndirectStandardization(int32_t helpContext);
void RunDirectStandardization(int32_t helpContext);
void RunStandardizedRateComparison(int32_t helpContext);
// The comparison's remembered multiplier back to 1 (program start).
void ResetStandardisationState();

// The stratum labels of a label range chosen on the current workbook.
struct StratumLabelRange {
    bool chosen = false;          // a range was chosen (not cancelled)
    bool fits = false;            // its used length is n (all labels) or n + 1 (a heading first)
    std::vector<QString> labels;  // n entries when it fits: trimmed, at most 50 characters,
                                  // "stratum " and the number for an empty cell
};
// Asks for the range with prompt; the used length drops empty cells at the bottom.
StratumLabelRange ReadStratumLabels(int32_t n, const QString& prompt);
// The labels of the cells of a range (already without the empty cells at its bottom).
StratumLabelRange StratumLabelsFromCells(const std::vector<QString>& cells, int32_t n);

}  // namespace korvane::analyses::counts
