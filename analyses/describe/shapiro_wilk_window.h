// shapiro_wilk_window.h: the Shapiro-Wilk front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::describe {

void RunShapiroWilkTest(int32_t helpContext);

}  // namespace korvane::analyses::describe
