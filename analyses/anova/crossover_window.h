// crossover_window.h: the crossover trial analysis's front end: the confidence level, then
// the drug, placebo and (optional) baseline columns of each group in turn.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::anova {

void RunCrossover(int32_t helpContext);

}  // namespace korvane::analyses::anova
