// variance_ratio_window.h: the variance-ratio test on two worksheet columns or two groups,
// reported from "variance.rtf".
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::describe {

// The menu item's routine; everything it produces goes into the chosen report.
void RunVarianceRatioTest(int32_t helpContext);

}  // namespace korvane::analyses::describe
