// variance_routines.h: binds the variance-ratio test and the frequency analysis to their
// menu rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::analyses::describe {

// Registers "RunVarianceRatioTest" and "RunFrequencyAnalysis" with the worksheet menus.
void RegisterFrameRoutines();

}  // namespace korvane::analyses::describe
