// risk_difference_window.h: the risk difference meta-analysis command.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::meta {

void RunRiskDifferenceMeta(int32_t helpContext);

}  // namespace korvane::analyses::meta
