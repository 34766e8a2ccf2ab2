// odds_ratio_window.h: the Mantel-Haenszel odds ratio meta-analysis command.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::meta {

void RunMantelHaenszelOddsRatioMeta(int32_t helpContext);

}  // namespace korvane::analyses::meta
