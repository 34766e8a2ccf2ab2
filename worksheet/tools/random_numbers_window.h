// random_numbers_window.h: the Random Numbers items: the size of the block, the parameters
// and the seed asked in turn, the deviates written by the random-number fills.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::worksheet::tools {

// index 1 to 17 in the submenu's order (1 uniform 0 to 1 ... 17 beta).
void RunRandomNumberFill(int16_t index);

}  // namespace korvane::worksheet::tools
