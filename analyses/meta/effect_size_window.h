// effect_size_window.h: the effect size meta-analysis command.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::meta {

void RunEffectSizeMeta(int32_t helpContext);

}  // namespace korvane::analyses::meta
