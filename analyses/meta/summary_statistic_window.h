// summary_statistic_window.h: the meta-analysis of summary statistics command.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::meta {

void RunSummaryStatisticMeta(int32_t helpContext);

}  // namespace korvane::analyses::meta
