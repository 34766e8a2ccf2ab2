// quantile_interval_window.h: a quantile of each selected column with its distribution-free
// confidence interval, reported from "quantile.rtf".
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::nonparametric {

void RunQuantileConfidenceInterval(int32_t helpContext);

}  // namespace korvane::analyses::nonparametric
