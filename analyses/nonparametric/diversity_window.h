// diversity_window.h: richness, Simpson and Shannon indices of the class counts in each
// selected column, with asymptotic and bootstrap intervals, reported from "diversity.rtf".
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::nonparametric {

void RunDiversityIndices(int32_t helpContext);

}  // namespace korvane::analyses::nonparametric
