// cuzick_trend_window.h: Cuzick's test for trend across ordered groups of worksheet columns,
// reported from "cuzick.rtf".
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::nonparametric {

void RunCuzickTrendTest(int32_t helpContext);

}  // namespace korvane::analyses::nonparametric
