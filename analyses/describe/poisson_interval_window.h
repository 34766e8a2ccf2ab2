// poisson_interval_window.h: the Poisson confidence-interval front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::describe {

void RunPoissonConfidenceInterval(int32_t helpContext);

}  // namespace korvane::analyses::describe
