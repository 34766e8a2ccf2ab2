// reference_range_window.h: the reference-range front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::describe {

void RunReferenceRange(int32_t helpContext);

}  // namespace korvane::analyses::describe
