// random_fill.h: the random-number fills written into worksheet columns, shared by the data
// tools' Random Numbers command and the sample-size calculator's fills.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "numeric/random_fill.h"

namespace korvane::platform::grid {
class Workbook;
}

namespace korvane::worksheet {

// Tests the parameters (or shows "The parameters are not acceptable."), then writes a header
// in row 1 and the deviates below it in columns firstColumn to firstColumn + columns - 1.
// column is the fill's own counter. The target is the current workbook unless book is given.
void FillDeviates(numeric::FillDistribution distribution, int32_t& column, int32_t firstColumn,
                  int32_t rows, int32_t columns, const numeric::FillParameters& parameters,
                  int32_t seed, platform::grid::Workbook* book = nullptr);

}  // namespace korvane::worksheet
