// randomisation_report.h: the four randomisation methods of the calculator: each reads the
// form's boxes and seed, draws the schedule, fills its loaded template and appends the
// fragment to the result box.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::design {

class FormulaWindow;

// The seed box is the first of boxes 0 to 3 whose label names the seed; blank gives the
// default seed.
int32_t ReadSeedInput(const FormulaWindow& form);

void RandomiseSeries(FormulaWindow& form);
void RandomisePairs(FormulaWindow& form);
void RandomiseTwoGroups(FormulaWindow& form);
void RandomiseBlocks(FormulaWindow& form);

}  // namespace korvane::analyses::design
