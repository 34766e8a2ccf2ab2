// incidence_rate_window.h: the incidence rate meta-analysis command (difference or ratio).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::meta {

inline constexpr int32_t kIncidenceRateDifference = 1;
inline constexpr int32_t kIncidenceRateRatio = 2;

void RunIncidenceRateMeta(int32_t helpContext, int32_t mode);

}  // namespace korvane::analyses::meta
