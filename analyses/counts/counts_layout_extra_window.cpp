// counts_layout_extra_window.cpp: the sections, layouts and dispatch rows of the proportion
// and rate sections, of the other miscellaneous tests and of the exact Poisson limits.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/counts_layout_window.h"

namespace korvane::analyses::counts {

std::vector<CountsSection> ExtraCountsSections() { return {}; }

std::vector<CountsLayout> ExtraCountsLayouts() { return {}; }

std::vector<CountsDispatch> ExtraCountsDispatches() { return {}; }

}  // namespace korvane::analyses::counts
