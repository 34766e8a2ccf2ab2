// pairwise_window.h: the Pairwise items: differences, means and slopes.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::worksheet::tools {

// mode 1 differences, 2 means, 3 slopes.
void RunPairwiseColumns(int16_t mode);

}  // namespace korvane::worksheet::tools
