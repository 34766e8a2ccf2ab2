// relative_risk_window.h: the relative risk meta-analysis command.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::meta {

void RunRelativeRiskMeta(int32_t helpContext);

}  // namespace korvane::analyses::meta
