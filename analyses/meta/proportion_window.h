// proportion_window.h: the proportion meta-analysis command.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::meta {

void RunProportionMeta(int32_t helpContext);

}  // namespace korvane::analyses::meta
