// signed_rank_window.h: the Wilcoxon signed ranks test of two matched columns (or one column
// of differences), with the median of the Walsh averages and its interval, reported from
// "wilco.rtf".
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::nonparametric {

void RunWilcoxonSignedRanks(int32_t helpContext);

}  // namespace korvane::analyses::nonparametric
