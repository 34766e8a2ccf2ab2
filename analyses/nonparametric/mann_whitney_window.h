// mann_whitney_window.h: the Mann-Whitney test of two columns or two groups, with the
// Hodges-Lehmann estimate and its interval, reported from "mannwhit.rtf".
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::nonparametric {

void RunMannWhitney(int32_t helpContext);

}  // namespace korvane::analyses::nonparametric
