// crosstabs_window.h: Crosstabs, the records of a worksheet cross-classified by two or three
// categorical columns, each table analysed as it fits.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::tables {

void RunCrosstabs(int32_t helpContext);

}  // namespace korvane::analyses::tables
